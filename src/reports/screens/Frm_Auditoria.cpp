#include "reports/screens/Frm_Auditoria.h"
#include "ui_Frm_Auditoria.h"

#include "data/Formats.h"
#include "shell/Fucoes.h"
#include "shell/Variaveis.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

namespace {

// The 8-hour working period, in minutes.
constexpr double Periodo = 480.0;

} // namespace

Frm_Auditoria::Frm_Auditoria(Variaveis& ctx, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ctx_(ctx), ui(std::make_unique<Ui::Frm_Auditoria>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Auditoria"));
    ui->BT_Localiza->setRole(PictureButton::Pesquisar);
    ui->BT_Localiza->setToolTip(QStringLiteral("Pesquisar (F1)"));
    ui->BT_Sair->setRole(PictureButton::Sair);
    ui->BT_Sair->setToolTip(QStringLiteral("Sair (ESC)"));
    connect(ui->BT_Localiza, &QToolButton::clicked, this,
            [this] { Protegido(ctx_, [this] { Localiza(); }); });
    connect(ui->BT_Sair, &QToolButton::clicked, this, &QDialog::reject);
    Fill_List_Grid(*ui->Grid1,
                   {{QStringLiteral("Material"), 1500, {}},
                    {QStringLiteral("Categoria"), 1500, {}},
                    {QStringLiteral("Saldo atual"), 1500, {}, Grid::AlignGeneral, true},
                    {QStringLiteral("Localização"), 1500, {}}},
                   Rows(), 1);
    Zera_Contadores();
    adjustSize();
    setFixedSize(size());
    Centraliza_Form(this);
}

Frm_Auditoria::~Frm_Auditoria() = default;

void Frm_Auditoria::Zera_Contadores()
{
    ui->LBL_total_cadastrado->setText(QStringLiteral("0"));
    ui->Lbl_Total_Data->setText(QStringLiteral("0"));
    ui->Lbl_Media->setText(QStringLiteral("0"));
}

void Frm_Auditoria::Localiza()
{
    WaitCursor espera;
    Zera_Contadores();
    QString data = ui->Txt_data->Text();
    if (ui->Txt_data->isEmpty()) {
        data = Formata(ctx_.clock->today());
        ui->Txt_data->setText(data);
    }
    const Rows cadastrados = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_DATA"),
                                                         {{QStringLiteral("pdata"), data}});
    Fill_List_Grid(*ui->Grid1,
                   {{QStringLiteral("Material"), 1500, QStringLiteral("descricao")},
                    {QStringLiteral("Categoria"), 1500, QStringLiteral("Categoria")},
                    {QStringLiteral("Saldo atual"), 1500, QStringLiteral("Saldo_Atual"),
                     Grid::AlignGeneral, true},
                    {QStringLiteral("Localização"), 1500, QStringLiteral("localizacao")}},
                   cadastrados, 1);
    const int total = cadastrados.count();
    if (total != 0) {
        ui->Lbl_Total_Data->setText(QString::number(total));
        ui->Lbl_Media->setText(Formata(Periodo / total, u"###.000"));
    }
    const Rows todos = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO"));
    ui->LBL_total_cadastrado->setText(QString::number(todos.count()));
}
