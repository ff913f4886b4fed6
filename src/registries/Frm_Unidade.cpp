/*
 * A dialog that lists the units of measure and adds new ones. A click on the grid copies its two
 * cells into the fields without a query; Salva then inserts the pair only if the abbreviation is
 * not yet in the database, and has the list reloaded. There is no update path, so saving a listed
 * unit with another description leaves the stored one as it was.
 */
#include "registries/Frm_Unidade.h"
#include "ui_Frm_Unidade.h"

#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"

namespace {
const QString Titulo = QStringLiteral("Mensagem de Sistema");
}

Frm_Unidade::Frm_Unidade(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Unidade>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Unidade"));
    No_Highlight(*ui->grid1);
    Liga_Clique(*ui->grid1, *this, [this] { Clique_Grid(); });
    Limpa_Form(this);
    Protegido(ctx_, [this] { Monta_Grid(); });
    // Excluir is shown without an action.
    Monta_Tela(*this, {.buttons = {.excluir = ui->BT_excluir,
                                   .novo = ui->Command2,
                                   .salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onNovo = [this] { Novo(); },
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }}});
}

Frm_Unidade::~Frm_Unidade() = default;

void Frm_Unidade::Monta_Grid()
{
    // Clique_Grid reads the abbreviation from column 0 and the description from column 1, so the
    // order of these two must hold.
    Fill_List_Grid(
        *ui->grid1,
        {{QStringLiteral("Sigla"), 1000, QStringLiteral("unidade"), Grid::AlignGeneral, true},
         {QStringLiteral("Descricao"), 5000, QStringLiteral("descricao"), Grid::AlignGeneral,
          true}},
        Lista_Consulta(*ctx_.Base, QStringLiteral("SP_CONSULTA_UNIDADE")), 2, Mostra_Erros(ctx_));
}

void Frm_Unidade::Novo()
{
    Limpa_Form(this);
    Foco_Seguro(ui->Txt_Sigla);
}

void Frm_Unidade::Salva()
{
    // Both texts are read once, so the values that were checked are the ones that are saved.
    const QString descricao = ui->TxtDescricao->Text();
    const QString sigla = ui->Txt_Sigla->Text();
    if (!Confere_Obrigatorios(
            ctx_, {{ui->TxtDescricao, descricao.isEmpty(), QStringLiteral("Preencha a descricao!"),
                    MessageService::Information, Titulo},
                   {ui->Txt_Sigla, sigla.isEmpty(), QStringLiteral("Preencha a Sigla!"),
                    MessageService::Information, Titulo}}))
        return;
    const bool ok = Grava(ctx_, [&] {
        // A known abbreviation is no error: the block ends as it does after an insert, with
        // nothing written.
        const Rows existe =
            ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_UNIDADE_PAR"),
                                        {{QStringLiteral("punidade"), sigla}}, Run::Dynaset);
        if (!existe.found())
            ctx_.Base->Consulta_Nomeada(
                QStringLiteral("SP_UNIDADE_INCLUI"),
                {{QStringLiteral("punidade"), sigla}, {QStringLiteral("Pdescricao"), descricao}},
                Run::Action);
    });
    if (ok)
        Recomeca(
            ctx_, *this, [this] { Monta_Grid(); }, ui->TxtDescricao);
}

void Frm_Unidade::Cancela()
{
    Limpa_Form(this);
}

void Frm_Unidade::Clique_Grid()
{
    // Records start at row 1; a lower number means that no record is selected.
    const int row = ui->grid1->Row();
    if (row < 1)
        return;
    ui->Txt_Sigla->setText(ui->grid1->TextMatrix(row, 0));
    ui->TxtDescricao->setText(ui->grid1->TextMatrix(row, 1));
}
