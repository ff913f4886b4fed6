/*
 * Turns a choice of sheet, copies and starting offset into a label report shown in ReportPreview.
 * What to label comes from properties set by the opener and read again at each use: "locais" goes
 * before the others, and "nota" before "materiais". Conta() and Etiquetas() follow the same
 * branches, so a change to one needs the same change in the other.
 */
#include "reports/screens/Frm_Etiquetas.h"
#include "ui_Frm_Etiquetas.h"

#include "data/Database.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"

#include <QDir>

Frm_Etiquetas::Frm_Etiquetas(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Etiquetas>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Etiquetas"));
    QStringList avisos;
    folhas_ =
        Folhas_Etiquetas(QDir(ctx_.Pasta_Programa).filePath(QStringLiteral("tarvo.conf")), &avisos);
    // The combo's index is used directly as an index into folhas_, so both must keep the same
    // order.
    for (const Folha_Etiquetas& f : folhas_)
        ui->Cbo_Folha->addItem(f.nome);
    ui->Cbo_Folha->setToolTip(avisos.join(u'\n'));
    for (QSpinBox* s : {ui->Txt_Copias, ui->Txt_Pular})
        connect(s, &QSpinBox::valueChanged, this, [this] { Conta(); });
    connect(ui->Option_Unidade, &QRadioButton::toggled, this, [this] { Conta(); });
    // With porFolha() at 24 the limit is 23. If the current value is above the new limit, QSpinBox
    // lowers it and that signal calls Conta().
    connect(ui->Cbo_Folha, &QComboBox::currentIndexChanged, this, [this] {
        ui->Txt_Pular->setMaximum(
            std::max(0, folhas_.at(size_t(ui->Cbo_Folha->currentIndex())).porFolha() - 1));
    });
    connect(ui->Bt_Visualizar, &QPushButton::clicked, this, [this] { Visualiza(); });
    Monta_Tela(*this, {.buttons = {.sair = ui->BT_Sair},
                       .keys = {{Qt::Key_F5, [this] { Visualiza(); }}},
                       .highlight = {ui->Cbo_Folha, ui->Txt_Copias, ui->Txt_Pular}});
}

Frm_Etiquetas::~Frm_Etiquetas() = default;

void Frm_Etiquetas::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The properties are set after construction, so they are first read here. Later shows skip
    // this and keep what the user has typed.
    if (preparada_)
        return;
    preparada_ = true;
    const bool nota = !property("nota").toString().isEmpty();
    const bool locais = !property("locais").toStringList().isEmpty();
    ui->Frame_Nota->setVisible(nota);
    // For a receipt the copies come from Etiquetas_Da_Nota(), not from this box.
    ui->Txt_Copias->setEnabled(!nota);
    ui->Lbl_Origem->setText(
        nota     ? QStringLiteral("Etiquetas da nota %1").arg(property("nota").toString())
        : locais ? QStringLiteral("Etiquetas de localização")
                 : QStringLiteral("Etiquetas de materiais"));
    if (property("copias").toInt() > 0)
        ui->Txt_Copias->setValue(property("copias").toInt());
    // Called outright because setValue() sends no signal when the number stays the same.
    Conta();
    Foco_Seguro(ui->Cbo_Folha);
}

std::vector<Etiqueta_Material> Frm_Etiquetas::Materiais()
{
    const QString nota = property("nota").toString();
    if (!nota.isEmpty())
        return Etiquetas_Da_Nota(*ctx_.Base, nota, ui->Option_Unidade->isChecked());
    std::vector<Etiqueta_Material> out;
    for (const QString& c : property("materiais").toStringList())
        out.push_back({c, ui->Txt_Copias->value()});
    return out;
}

PreparedReport Frm_Etiquetas::Etiquetas()
{
    // Index -1, nothing chosen, falls back to the first sheet.
    const Folha_Etiquetas& folha = folhas_.at(size_t(std::max(0, ui->Cbo_Folha->currentIndex())));
    const QStringList locais = property("locais").toStringList();
    if (!locais.isEmpty()) {
        // Copies of one location stay together: A and B with 2 copies give A, A, B, B.
        QStringList copias;
        for (const QString& l : locais)
            for (int i = 0; i < ui->Txt_Copias->value(); ++i)
                copias << l;
        return Etiquetas_Locais(copias, folha, ui->Txt_Pular->value());
    }
    return Etiquetas_Materiais(*ctx_.Base, Materiais(), folha, ui->Txt_Pular->value());
}

void Frm_Etiquetas::Conta()
{
    if (!preparada_)
        return;
    // Stays 0 if reading the materials throws, which leaves the preview button disabled. Three
    // locations with 2 copies give 6.
    int total = 0;
    Protegido(ctx_, [&] {
        const QStringList locais = property("locais").toStringList();
        if (!locais.isEmpty())
            total = int(locais.size()) * ui->Txt_Copias->value();
        else
            for (const Etiqueta_Material& m : Materiais())
                total += m.copias;
    });
    ui->Lbl_Total->setText(QStringLiteral("%1 etiqueta(s)").arg(total));
    ui->Bt_Visualizar->setEnabled(total > 0);
}

void Frm_Etiquetas::Visualiza()
{
    // F5 arrives here without passing through the button, so the button's state is checked for it
    // too.
    if (!ui->Bt_Visualizar->isEnabled())
        return;
    // The preview runs this loader when it opens and again for each export, reading the choices as
    // they stand then.
    ReportPreview previa(
        ctx_, QStringLiteral("Etiquetas"), [this](Variaveis&, QDialog&) { return Etiquetas(); },
        this);
    ctx_.screens->exec(previa);
}
