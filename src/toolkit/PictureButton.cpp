/*
 * Gives a tool button its picture from its role. The role is mapped to an icon theme name, which
 * Icone looks up in the desktop's theme first and among the bundled resources second.
 */
#include "toolkit/PictureButton.h"

#include <QFile>
#include <QIcon>

namespace {

QString themeNameOf(PictureButton::Role role)
{
    switch (role) {
    case PictureButton::Salvar:
        return QStringLiteral("document-save");
    case PictureButton::Cancelar:
        return QStringLiteral("edit-clear");
    case PictureButton::Excluir:
        return QStringLiteral("edit-delete");
    case PictureButton::Sair:
        return QStringLiteral("application-exit");
    case PictureButton::Pesquisar:
        return QStringLiteral("edit-find");
    case PictureButton::Novo:
        return QStringLiteral("document-new");
    case PictureButton::Ok:
        return QStringLiteral("dialog-ok");
    case PictureButton::Incluir:
        return QStringLiteral("list-add");
    case PictureButton::Imprimir:
        return QStringLiteral("document-print");
    // A role without a name makes setRole clear the icon. With no default label, compilers can
    // warn about a role that lacks a case.
    case PictureButton::Outro:
        break;
    }
    return {};
}

} // namespace

PictureButton::PictureButton(QWidget* parent) : QToolButton(parent)
{
    // Clicking takes the focus, so that the field being left runs its leave handling.
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(false);
    setIconSize(QSize(24, 24));
}

PictureButton::PictureButton(Role role, const QString& toolTip, QWidget* parent)
    : PictureButton(parent)
{
    setRole(role);
    setToolTip(toolTip);
}

void PictureButton::setRole(Role role)
{
    role_ = role;
    const QString name = themeNameOf(role);
    setIcon(name.isEmpty() ? QIcon() : Icone(name));
}

QIcon Icone(const QString& themeName)
{
    const QString bundled = QStringLiteral(":/tarvo/icons/%1.svg").arg(themeName);
    // The theme is asked first, so a desktop's own icon wins over the bundled one of the same
    // name.
    if (QIcon::hasThemeIcon(themeName))
        return QIcon::fromTheme(themeName);
    if (QFile::exists(bundled))
        return QIcon(bundled);
    // A null icon is a valid result: the button is then drawn without a picture.
    return {};
}
