/*
 * Runs the import dialog: the user picks a register and a CSV file, checks it, then imports it.
 * Checking and importing take the same path, with Le reading the file, Importa judging the rows
 * and Mostra drawing the report, and differ in the dry-run flag. No content is kept between the
 * two, so importing reads the file again and does not require a check beforehand.
 */
#include "buying/Frm_Importa.h"
#include "ui_Frm_Importa.h"

#include "data/Database.h"
#include "shell/Fucoes.h"
#include "shell/ScreenSteps.h"
#include "shell/Variaveis.h"
#include "toolkit/FixedScreen.h"
#include "toolkit/WaitCursor.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace {

const QString Titulo = QStringLiteral("Mensagem de Sistema");

} // namespace

Frm_Importa::Frm_Importa(Variaveis& ctx, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ui(std::make_unique<Ui::Frm_Importa>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("Frm_Importa"));
    // The item data carries the ImportKind that Tipo() reads back, so captions and their order can
    // change freely.
    ui->Cbo_Cadastro->addItem(QStringLiteral("Materiais"), int(ImportKind::Materiais));
    ui->Cbo_Cadastro->addItem(QStringLiteral("Fornecedores"), int(ImportKind::Fornecedores));
    ui->Cbo_Cadastro->addItem(QStringLiteral("Funcionários"), int(ImportKind::Funcionarios));
    // Cancelling the dialog returns an empty name, and the click handler then leaves the path
    // already typed as it was.
    chooseFile = [](QWidget* pai) {
        return QFileDialog::getOpenFileName(pai, QStringLiteral("Importar cadastros"),
                                            QDir::homePath(),
                                            QStringLiteral("CSV (*.csv *.txt);;Todos (*)"));
    };
    connect(ui->Bt_Arquivo, &QToolButton::clicked, this, [this] {
        const QString f = chooseFile(this);
        if (!f.isEmpty())
            ui->Txt_Arquivo->setText(QDir::toNativeSeparators(f));
    });
    connect(ui->Bt_Conferir, &QPushButton::clicked, this, [this] { Confere(); });
    // A preview belongs to the register it was made for, so changing the register wipes it with an
    // empty report.
    connect(ui->Cbo_Cadastro, &QComboBox::currentIndexChanged, this, [this] { Mostra({}); });
    Mostra({});
    Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar,
                                   .sair = ui->BT_Sair,
                                   .onSalvar = [this] { Importa_Arquivo(); }},
                       .highlight = {ui->Cbo_Cadastro, ui->Txt_Arquivo}});
}

Frm_Importa::~Frm_Importa() = default;

ImportKind Frm_Importa::Tipo() const
{
    return ImportKind(ui->Cbo_Cadastro->currentData().toInt());
}

// On false the user has already been told why and conteudo is untouched, so callers just return.
// An empty file still gives true, with empty content.
bool Frm_Importa::Le(QByteArray& conteudo)
{
    const QString caminho = ui->Txt_Arquivo->text().trimmed();
    if (caminho.isEmpty()) {
        ctx_.MsgBox(QStringLiteral("Favor escolher o arquivo CSV."), MessageService::Information,
                    MessageService::Ok, Titulo);
        Foco_Seguro(ui->Txt_Arquivo);
        return false;
    }
    QFile f(QDir::fromNativeSeparators(caminho));
    if (!f.open(QIODevice::ReadOnly)) {
        ctx_.MsgBox(
            QStringLiteral("Não foi possível ler o arquivo %1.\n%2").arg(caminho, f.errorString()),
            MessageService::Critical, MessageService::Ok, Titulo);
        Foco_Seguro(ui->Txt_Arquivo);
        return false;
    }
    conteudo = f.readAll();
    return true;
}

// Rebuilds the grid and the summary from the report alone, so it serves the empty start, the check
// and the finished import.
void Frm_Importa::Mostra(const ImportReport& r)
{
    Grid& g = *ui->Grid_Previa;
    std::vector<QStringList> linhas;
    for (const ImportRow& row : r.rows) {
        if (row.accepted) {
            linhas.push_back({QString::number(row.line),
                              r.written ? QStringLiteral("importada") : QStringLiteral("importa"),
                              row.record, QString(), QString()});
            continue;
        }
        // A refused row takes one grid line per problem, matched by line number: a row with two
        // bad columns shows twice, with the same line number and record.
        for (const ImportProblem& p : r.problems)
            if (p.line == row.line)
                linhas.push_back({QString::number(row.line), QStringLiteral("recusada"), row.record,
                                  p.column, p.reason});
    }
    g.Clear();
    g.setCols(5);
    // One more than the data, for the header in row 0; hence linhas[i] sits in grid row i + 1
    // below.
    g.setRows(int(linhas.size()) + 1);
    const std::pair<const char*, int> colunas[] = {
        {"Linha", 700}, {"Situação", 1100}, {"Registro", 3600}, {"Coluna", 1500}, {"Motivo", 5200}};
    for (int c = 0; c < 5; ++c) {
        g.setTextMatrix(0, c, QString::fromUtf8(colunas[c].first));
        g.setColWidth(c, colunas[c].second);
    }
    g.setColAlignment(0, Grid::AlignRight);
    g.setRowsData(1, linhas);
    for (int i = 0; i < int(linhas.size()); ++i)
        if (linhas[size_t(i)][1] == u"recusada")
            g.setRowBackColor(i + 1, QColor(0xFF, 0xE0, 0xE0));
    // Counts refused rows, not grid lines: 10 rows with 8 accepted give 2, however many problems
    // those two have. The file error is tested first below, since such a report may have no rows
    // and would otherwise show the opening hint.
    const int recusadas = int(r.rows.size()) - r.accepted();
    if (!r.fileError.isEmpty())
        ui->Lbl_Resumo->setText(r.fileError);
    else if (r.rows.empty())
        ui->Lbl_Resumo->setText(QStringLiteral("Escolha o cadastro e o arquivo, depois Conferir."));
    else if (r.written)
        ui->Lbl_Resumo->setText(QStringLiteral("%1 registro(s) importado(s).").arg(r.accepted()));
    else if (recusadas > 0)
        ui->Lbl_Resumo->setText(QStringLiteral("%1 linha(s): %2 recusada(s). Corrija o arquivo; "
                                               "nada será importado enquanto houver recusas.")
                                    .arg(r.rows.size())
                                    .arg(recusadas));
    else
        ui->Lbl_Resumo->setText(
            QStringLiteral("%1 linha(s) conferida(s); todas podem ser importadas.")
                .arg(r.rows.size()));
}

void Frm_Importa::Confere()
{
    QByteArray conteudo;
    if (!Le(conteudo))
        return;
    WaitCursor espera;
    Mostra(Importa(*ctx_.Base, Tipo(), conteudo,
                   {ctx_.clock->today(), ctx_.Sessao.Cod_user, /*dryRun=*/true}));
}

void Frm_Importa::Importa_Arquivo()
{
    QByteArray conteudo;
    if (!Le(conteudo))
        return;
    // Declared outside the block because the report is needed after it; the block ends the wait
    // cursor's life before any message box opens.
    ImportReport r;
    {
        WaitCursor espera;
        r = Importa(*ctx_.Base, Tipo(), conteudo,
                    {ctx_.clock->today(), ctx_.Sessao.Cod_user, false});
    }
    Mostra(r);
    // Covers both a file that could not be used and refused rows; the grid already shows the
    // latter, so the message just points there.
    if (!r.written) {
        ctx_.MsgBox(QStringLiteral("Nenhum registro foi importado.\n%1")
                        .arg(r.fileError.isEmpty() ? QStringLiteral("Veja as linhas recusadas.")
                                                   : r.fileError),
                    MessageService::Exclamation, MessageService::Ok, Titulo);
        return;
    }
    // The type-ahead list of descriptions knows the new materials.
    if (Tipo() == ImportKind::Materiais)
        Protegido(ctx_, [this] { Carrega_Descricoes(ctx_); });
    ctx_.MsgBox(QStringLiteral("%1 registro(s) importado(s) com Sucesso !!!").arg(r.accepted()),
                MessageService::NoIcon, MessageService::Ok, QStringLiteral("Mensagem"));
}
