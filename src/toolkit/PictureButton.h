#pragma once

#include <QToolButton>

// The screens' picture buttons, by role; each has its picture and its tooltip.
class PictureButton : public QToolButton {
    Q_OBJECT
public:
    enum Role { Salvar, Cancelar, Excluir, Sair, Pesquisar, Novo, Ok, Incluir, Imprimir, Outro };
    explicit PictureButton(QWidget* parent = nullptr);
    PictureButton(Role role, const QString& toolTip, QWidget* parent = nullptr);
    void setRole(Role role);
    Role role() const { return role_; }

private:
    Role role_ = Outro;
};

// Icons from the desktop theme, with bundled fallbacks ("document-save", ...).
class QIcon;
QIcon Icone(const QString& themeName);
