/*
 * Finds the materials registered on one date and shows them in a grid, with their count, the
 * average minutes each took out of a working day, and the size of the whole registry. Localiza()
 * drives this: it clears the counters and the grid, settles the date, then runs two named queries
 * on ctx_.Base. The constructor sends no query of its own.
 */
#include "reports/screens/Frm_Auditoria.h"
#include "ui_Frm_Auditoria.h"

#include "data/Formats.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/DateBox.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

namespace {

// The 8-hour working period, in minutes.
constexpr double Periodo = 480.0;

} // namespace

Frm_Auditoria::Frm_Auditoria(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Auditoria>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Auditoria"));
    ui->BT_Localiza->setToolTip(QStringLiteral("Pesquisar (F1)"));
    ui->BT_Sair->setToolTip(QStringLiteral("Sair (ESC)"));
    // An empty result sets up the grid with the same columns a search will fill.
    Mostra_Cadastrados(Rows());
    Zera_Contadores();
    auto* left = new FieldLeft(this);
    left->watch(ui->Txt_data, [this](QWidget* para) {
        // A bad date must not hold up someone who is leaving, so the two buttons are exempt from
        // the check.
        if (para != ui->BT_Localiza && para != ui->BT_Sair)
            Confere_Data(ctx_, ui->Txt_data); // the search refuses it by itself
    });
    // The tooltips name F1 and Esc, but on this screen only the buttons act.
    Monta_Tela(*this,
               {.buttons = {.sair = ui->BT_Sair,
                            .pesquisar = ui->BT_Localiza,
                            .onPesquisar = [this] { Protegido(ctx_, [this] { Localiza(); }); }},
                .keys = {{Qt::Key_Escape, {}}},
                .enterAsTab = false});
}

Frm_Auditoria::~Frm_Auditoria() = default;

void Frm_Auditoria::Zera_Contadores()
{
    ui->LBL_total_cadastrado->setText(QStringLiteral("0"));
    ui->Lbl_Total_Data->setText(QStringLiteral("0"));
    ui->Lbl_Media->setText(QStringLiteral("0"));
}

void Frm_Auditoria::Mostra_Cadastrados(const Rows& cadastrados)
{
    Fill_List_Grid(*ui->Grid1,
                   {{QStringLiteral("Material"), 1500, QStringLiteral("descricao")},
                    {QStringLiteral("Categoria"), 1500, QStringLiteral("Categoria")},
                    {QStringLiteral("Saldo atual"), 1500, QStringLiteral("Saldo_Atual"),
                     Grid::AlignGeneral, true},
                    {QStringLiteral("Localização"), 1500, QStringLiteral("localizacao")}},
                   cadastrados, 1);
}

void Frm_Auditoria::Localiza()
{
    WaitCursor espera;
    Zera_Contadores();
    // A read that fails (or a date refused) leaves no rows of an earlier search behind.
    Mostra_Cadastrados(Rows());
    QString data = ui->Txt_data->Text();
    // An empty field means today. The date is also written back, because Confere_Data() checks the
    // field and not the local copy sent to the query.
    if (ui->Txt_data->isEmpty()) {
        data = Formata(ctx_.clock->today());
        ui->Txt_data->setText(data);
    }
    if (!Confere_Data(ctx_, ui->Txt_data))
        return;
    const Rows cadastrados = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_DATA"),
                                                         {{QStringLiteral("pdata"), data}});
    Mostra_Cadastrados(cadastrados);
    const int total = cadastrados.count();
    // With no rows the labels keep the "0" from Zera_Contadores() and nothing is divided by zero.
    // With 32 rows the average is 480 / 32 = 15 minutes.
    if (total != 0) {
        ui->Lbl_Total_Data->setText(QString::number(total));
        ui->Lbl_Media->setText(Formata(Periodo / total, u"###.000"));
    }
    // The registry is counted by reading its rows. This comes last, so if it throws, the day's
    // figures are already on screen.
    const Rows todos = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO"));
    ui->LBL_total_cadastrado->setText(QString::number(todos.count()));
}
