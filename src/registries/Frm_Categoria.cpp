/*
 * Runs the category screen: a grid of categories above a form that adds, renames or deletes one.
 * Clicking a row copies its code into the hidden Txt_Cod and its name into TxtDescricao; that
 * hidden code then decides whether Salva inserts or updates, and which category Exclui deletes.
 * After a successful save, and after each press of the delete button, the grid is loaded again.
 */
#include "registries/Frm_Categoria.h"
#include "ui_Frm_Categoria.h"

#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"

Frm_Categoria::Frm_Categoria(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Categoria>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Categoria"));
    // The code box holds the key of the row being edited; blank means that a new category is being
    // typed.
    ui->Txt_Cod->setVisible(false);
    No_Highlight(*ui->grid1);
    Liga_Clique(*ui->grid1, *this, [this] { Clique_Grid(); });
    Limpa_Form(this);
    Protegido(ctx_, [this] { Monta_Grid(); });
    Monta_Tela(*this, {.buttons = {.excluir = ui->BT_excluir,
                                   .novo = ui->Command2,
                                   .salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onExcluir = [this] { Exclui(); },
                                   .onNovo = [this] { Novo(); },
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }}});
}

// Defined here because destroying ui needs the complete Ui::Frm_Categoria type, which
// ui_Frm_Categoria.h provides.
Frm_Categoria::~Frm_Categoria() = default;

// Column 0 carries the code at zero width and column 1 the name. Clique_Grid reads the cells by
// these positions, so the order must change in both places.
void Frm_Categoria::Monta_Grid()
{
    Fill_List_Grid(*ui->grid1,
                   {{QString(), 0, QStringLiteral("Cod_cat")},
                    {QStringLiteral("Nome da Categoria"), 6500, QStringLiteral("descricao"),
                     Grid::AlignGeneral, true}},
                   Lista_Consulta(*ctx_.Base, QStringLiteral("SP_CONSULTA_Categoria")), 2,
                   Mostra_Erros(ctx_));
}

// Salva inserts while Txt_Cod is blank, so starting a new category depends on Limpa_Form emptying
// that hidden box too.
void Frm_Categoria::Novo()
{
    Limpa_Form(this);
    Foco_Seguro(ui->TxtDescricao);
}

void Frm_Categoria::Salva()
{
    const QString nome = ui->TxtDescricao->Text();
    // The hidden code cannot take the focus; the empty name is the field to fill.
    if (!Confere_Obrigatorios(
            ctx_, {{ui->TxtDescricao, nome.isEmpty(), QStringLiteral("Preencha a Categoria!"),
                    MessageService::Information, QStringLiteral("Mensagem de Sistema")}}))
        return;
    const QString codigo = ui->Txt_Cod->Text().trimmed();
    const bool ok = Grava(ctx_, [&] {
        if (codigo.isEmpty())
            ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                        {{QStringLiteral("Pdescricao"), nome}}, Run::Action);
        else
            ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_Atualiza_Categoria"),
                                        {{QStringLiteral("pcod_cat"), ui->Txt_Cod->Text()},
                                         {QStringLiteral("Pdescricao"), nome}},
                                        Run::Action);
    });
    // After a failed save the form is left alone, so the typed name is still there for another
    // try.
    if (ok)
        Recomeca(
            ctx_, *this, [this] { Monta_Grid(); }, ui->TxtDescricao);
}

void Frm_Categoria::Exclui()
{
    const QString codigo = ui->Txt_Cod->Text().trimmed();
    if (!codigo.isEmpty()) {
        const auto resposta =
            ctx_.MsgBox(QStringLiteral("Deseja Realmente Excluir o Registro"),
                        MessageService::NoIcon, MessageService::YesNo, QStringLiteral("Exclusão"));
        if (resposta == MessageService::AnswerYes) {
            // A category that materials still use stays: they would lose their group.
            int usada = 0;
            // The count and the delete run in the same Grava call, and a count above zero returns
            // before the delete. usada lives outside the lambda so that the refusal can be shown
            // once Grava has returned; if the count query itself fails, usada stays 0 and no
            // refusal appears.
            Grava(ctx_, [&] {
                usada = ctx_.Base
                            ->Consulta_Nomeada(QStringLiteral("SP_CONTA_PRODUTOS_CATEGORIA"),
                                               {{QStringLiteral("pcategoria"), codigo}})
                            .first()
                            .value(u"total")
                            .toInt();
                if (usada > 0)
                    return false;
                ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_EXCLUI_CAT"),
                                            {{QStringLiteral("pcategoria"), codigo}}, Run::Action);
                return true;
            });
            if (usada > 0)
                Recusa(usada);
        }
    }
    // Runs whatever happened above, even with no category selected or the answer No, so the
    // selection is always dropped.
    Protegido(ctx_, [this] { Monta_Grid(); });
    Limpa_Form(this);
}

void Frm_Categoria::Recusa(int materiais)
{
    // A count of 1 reads "1 material", and 3 reads "3 materiais".
    const QString quantos = materiais == 1 ? QStringLiteral("1 material")
                                           : QStringLiteral("%1 materiais").arg(materiais);
    ctx_.MsgBox(QStringLiteral("Esta categoria esta relacionada com o cadastro de ") + quantos +
                    u' ' + QChar(13) + QStringLiteral("Não sera possivel excluir esta categoria"),
                MessageService::Information);
}

void Frm_Categoria::Cancela()
{
    Limpa_Form(this);
}

void Frm_Categoria::Clique_Grid()
{
    const int row = ui->grid1->Row();
    // Rows below 1 hold no category, so the form keeps what it has.
    if (row < 1)
        return;
    ui->Txt_Cod->setText(ui->grid1->TextMatrix(row, 0));
    ui->TxtDescricao->setText(ui->grid1->TextMatrix(row, 1));
}
