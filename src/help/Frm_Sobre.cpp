/*
 * Fills an about box once, when it is built: the version from compile-time numbers, the contact
 * lines from the settings. Those lines are not read again while the window lives, but the
 * configured command is read at each click. One button closes the window; the other goes through
 * candidate programs, the configured one first and then a fixed list, and stops at the first that
 * starts. The user gets a message only when none does.
 */
#include "help/Frm_Sobre.h"
#include "ui_Frm_Sobre.h"

#include "shell/Fucoes.h"
#include "shell/Startup.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

#include <QIcon>
#include <QLayout>
#include <QProcess>

Frm_Sobre::Frm_Sobre(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Sobre>())
{
    Startup::Inicia_Figuras();
    ui->setupUi(this);
    ui->Figura->setPixmap(QIcon(QStringLiteral(":/tarvo/pictures/tarvo.svg")).pixmap(64, 64));
    ui->lblVersion->setText(Versao_Compilacao());
    Mostra_Contato();

    connect(ui->cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->cmdSysInfo, &QPushButton::clicked, this, &Frm_Sobre::Abre_Informacoes_Sistema);

    // The dark background is the frame's: the message boxes keep their own colours.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    ui->cmdOK->setFocus();
    Monta_Tela(*this);
}

// Defined here, where the generated Ui class is complete: unique_ptr cannot delete a type that the
// header only declares.
Frm_Sobre::~Frm_Sobre() = default;

QString Frm_Sobre::Versao_Compilacao()
{
    return QStringLiteral("Compilação %1.%2.%3")
        .arg(TARVO_VERSAO_MAIOR)
        .arg(TARVO_VERSAO_MENOR)
        .arg(TARVO_VERSAO_REVISAO);
}

void Frm_Sobre::Mostra_Contato()
{
    // Trimmed, so a key holding only blanks counts as missing and its fallback or hiding applies.
    const auto valor = [this](const char* chave) {
        return ctx_.settings->value(QString::fromLatin1(chave)).toString().trimmed();
    };
    QString email = valor("about/email");
    if (email.isEmpty())
        email = valor("mail/recipient");
    QString empresa = valor("about/company");
    // With this default the company line is never hidden.
    if (empresa.isEmpty())
        empresa = QStringLiteral("Equipe de desenvolvimento Tarvo");
    const struct {
        QLabel* rotulo;
        QLabel* texto;
        QString valor;
    } linhas[] = {
        {ui->lblEmpresaRotulo, ui->lblEmpresa, empresa},
        {ui->lblPaginaRotulo, ui->lblPagina, valor("about/web")},
        {ui->lblAnalistaRotulo, ui->lblAnalista, valor("about/analyst")},
        {ui->lblEmailRotulo, ui->lblEmail, email},
        {ui->lblTelefoneRotulo, ui->lblTelefone, valor("about/phone")},
    };
    for (const auto& linha : linhas) {
        linha.texto->setText(linha.valor);
        linha.rotulo->setVisible(!linha.valor.isEmpty());
        linha.texto->setVisible(!linha.valor.isEmpty());
    }
}

void Frm_Sobre::Abre_Informacoes_Sistema()
{
    const QString configurado =
        ctx_.settings->value(QStringLiteral("programs/sysinfo")).toString().trimmed();
    if (!configurado.isEmpty()) {
        // Split as a command line: a path with blanks needs double quotes, so "/opt/my tool/info"
        // -a gives that path and one argument. Quotes alone give an empty list, on which takeFirst
        // must not be called.
        QStringList partes = QProcess::splitCommand(configurado);
        if (!partes.isEmpty()) {
            const QString programa = partes.takeFirst();
            // A configured program that does not start is no error: the list below is tried next.
            if (ctx_.system->Inicia_Programa(programa, partes))
                return;
        }
    }
    // The desktops' own system information tools, the usual first.
    static const QStringList usuais[] = {
        {QStringLiteral("kinfocenter")},
        {QStringLiteral("hardinfo2")},
        {QStringLiteral("hardinfo")},
        {QStringLiteral("gnome-control-center"), QStringLiteral("info-overview")},
        {QStringLiteral("gnome-system-monitor")}};
    for (const QStringList& usual : usuais)
        if (ctx_.system->Inicia_Programa(usual.first(), usual.mid(1)))
            return;
    ctx_.MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}
