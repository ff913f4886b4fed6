/*
 * A dialog that lists the sectors in a grid and lets the user add, change or delete one. The
 * hidden Txt_Matricula carries the state: blank means a new sector, and Clique_Grid fills it with
 * the id of the clicked row before Consulta_Setor loads the texts. Salva and Exclui take their
 * target from that id, do their database work inside Grava and have the list rebuilt when it
 * reports success.
 */
#include "registries/Frm_Setor.h"
#include "ui_Frm_Setor.h"

#include "data/Formats.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/ListGrid.h"
#include "toolkit/WaitCursor.h"

Frm_Setor::Frm_Setor(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Setor>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Setor"));
    // Not shown to the user, yet needed: Salva and Exclui take the id of the chosen sector from
    // this field.
    ui->Txt_Matricula->setVisible(false);
    Liga_Clique(*ui->grid1, *this, [this] { Clique_Grid(); });
    connect(ui->grid1, &Grid::MouseDown, this, [this](int botao, int x, int) { Ordena(botao, x); });
    Protegido(ctx_, [this] { Monta_Grid(); });
    Monta_Tela(*this, {.buttons = {.excluir = ui->BT_excluir,
                                   .salvar = ui->BT_salvar,
                                   .cancelar = ui->BT_cancelar,
                                   .sair = ui->BT_Sair,
                                   .onExcluir = [this] { Exclui(); },
                                   .onSalvar = [this] { Salva(); },
                                   .onCancelar = [this] { Cancela(); }}});
}

Frm_Setor::~Frm_Setor() = default;

void Frm_Setor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Asked for after the base class has handled the event, and again at each showing, not just at
    // the first.
    Foco_Seguro(ui->Txt_Empresa);
}

void Frm_Setor::Monta_Grid()
{
    WaitCursor espera;
    // The id column has width 0 but must stay first, since Clique_Grid reads the id from column 0.
    Fill_List_Grid(*ui->grid1,
                   {{QStringLiteral("COD"), 0, QStringLiteral("id_sr"), Grid::AlignCenter},
                    {QStringLiteral("Setor / Local"), 2800, QStringLiteral("descr_sr")},
                    {QStringLiteral("Responsável"), 2700, QStringLiteral("Responsavel_sr")}},
                   Lista_Consulta(*ctx_.Base, QStringLiteral("SP_LISTA_SETOR")), 2,
                   Mostra_Erros(ctx_));
}

void Frm_Setor::Consulta_Setor()
{
    const QString codigo = ui->Txt_Matricula->text();
    if (codigo.trimmed().isEmpty())
        return;
    const Rows rows = ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_TAB_Setor_P"),
                                                  {{QStringLiteral("PID_sr"), codigo}});
    // An id that finds no row leaves both texts as they were; the focus moves in either case.
    if (rows.found()) {
        ui->Txt_Empresa->setText(rows.first().text(u"descr_sr"));
        ui->Txt_Pessoa->setText(rows.first().text(u"Responsavel_sr"));
    }
    Foco_Seguro(ui->Txt_Empresa);
}

void Frm_Setor::Clique_Grid()
{
    const int row = ui->grid1->Row();
    if (row < 1)
        return;
    // The id must be in the field before the lookup, which takes it from there and not as an
    // argument.
    ui->Txt_Matricula->setText(ui->grid1->TextMatrix(row, 0));
    Protegido(ctx_, [this] { Consulta_Setor(); });
}

void Frm_Setor::Ordena(int botao, int x)
{
    if (botao != 2)
        return;
    Grid& g = *ui->grid1;
    const int coluna = g.ColumnAt(x);
    if (coluna < 0)
        return;
    // The flag lives in the context, so the direction outlasts this dialog. When it is true the
    // sort gets DESN and the flag turns false, so the next sort gets ASEN.
    const bool antes = ctx_.Dir_Ordenacao;
    Ordena_Grid(ctx_, antes ? QStringLiteral("DESN") : QStringLiteral("ASEN"), g, coluna);
    ctx_.Dir_Ordenacao = !antes;
}

void Frm_Setor::Salva()
{
    if (!Confere_Obrigatorios(ctx_, {{ui->Txt_Empresa, Vazio(ui->Txt_Empresa),
                                      QStringLiteral("Favor preencher Setor / Local")},
                                     {ui->Txt_Pessoa, Vazio(ui->Txt_Pessoa),
                                      QStringLiteral("Favor preencher a pessoa responsável")}}))
        return;
    const QString codigo = ui->Txt_Matricula->text();
    // The lookup inside Grava decides between update and insert. An id whose row is gone, like a
    // blank one, leads to an insert, which passes only the two texts.
    const bool ok = Grava(ctx_, [&] {
        bool existe = false;
        if (!codigo.trimmed().isEmpty())
            existe = ctx_.Base
                         ->Consulta_Nomeada(QStringLiteral("SP_TAB_Setor_P"),
                                            {{QStringLiteral("PID_sr"), codigo}})
                         .found();
        Params p{{QStringLiteral("pDescricao_sr"), ui->Txt_Empresa->Text()},
                 {QStringLiteral("presponsavel_sr"), ui->Txt_Pessoa->Text()}};
        if (existe) {
            p.insert(p.begin(), {QStringLiteral("PID_sr"), codigo});
            ctx_.Base->Consulta_Nomeada(QStringLiteral("sp_Atualiza_TAB_SETOR"), p, Run::Action);
        } else {
            ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_INSERT_TAB_SETOR"), p, Run::Action);
        }
    });
    if (ok)
        Recomeca(
            ctx_, *this, [this] { Monta_Grid(); }, ui->Txt_Empresa);
}

void Frm_Setor::Exclui()
{
    const QString codigo = ui->Txt_Matricula->text().trimmed();
    if (codigo.isEmpty())
        return;
    // Sectors 1 and 2 cannot be deleted. The test comes before the question, so that the user is
    // not asked in vain; a code that is no number goes on to the question.
    const auto numero = Le_Numero(codigo);
    if (numero && (*numero == 1 || *numero == 2)) {
        Recusa();
        return;
    }
    if (ctx_.MsgBox(QStringLiteral("Deseja Realmente Excluir o Registro?"),
                    MessageService::Question, MessageService::YesNo,
                    QStringLiteral("Exclusão")) != MessageService::AnswerYes)
        return;
    bool recusado = false;
    // A row from SP_LISTA_SETOR_ID stops the deletion. The refusal goes out through recusado,
    // since ok alone would not say why nothing was deleted, and its message opens once Grava has
    // returned.
    const bool ok = Grava(ctx_, [&] {
        recusado = ctx_.Base
                       ->Consulta_Nomeada(QStringLiteral("SP_LISTA_SETOR_ID"),
                                          {{QStringLiteral("PID_sr"), codigo}})
                       .found();
        if (recusado)
            return false;
        ctx_.Base->Consulta_Nomeada(QStringLiteral("SP_EXCLUI_SETOR"),
                                    {{QStringLiteral("PID_sr"), codigo}}, Run::Action);
        return true;
    });
    if (recusado) {
        Recusa();
        return;
    }
    if (ok)
        Protegido(ctx_, [this] { Monta_Grid(); });
}

void Frm_Setor::Recusa()
{
    ctx_.MsgBox(QStringLiteral("Este setor esta relacionado com seu cadastro ") + QChar(13) +
                    QStringLiteral("Não sera possivel excluir este evento"),
                MessageService::Information);
}

void Frm_Setor::Cancela()
{
    Limpa_Form(this);
    Foco_Seguro(ui->Txt_Empresa);
}
