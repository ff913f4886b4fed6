/*
 * Runs the export and import commands: one writes a list from the database to a spreadsheet file,
 * the other reads a CSV file into a registry. Both pass their words through one option reader,
 * then check the positions that remain, and open the database only once the command line is
 * accepted. A wrong command line ends with Uso; a DbError or a file that can't be read or written
 * ends with Falha.
 */
#include "tools/Cli.h"
#include "tools/CommandBase.h"
#include "tools/Commands.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "exchange/Exporta.h"
#include "exchange/Importa.h"
#include "reports/ReportTable.h"
#include "reports/Reports.h"
#include "reports/Reposicao.h"

#include <QDate>
#include <QFile>

namespace {

// --database ALVO taken out of args; false (with the usage shown) on an unknown option.
bool Opcoes(const QString& comando, QStringList& args, QString& alvo, bool* dryRun, int& saida)
{
    QStringList resto;
    for (int i = 0; i < args.size(); ++i) {
        // As the last word, --database has no value to take and falls through to the unknown
        // option branch.
        if (args[i] == u"--database" && i + 1 < args.size()) {
            // Stepping i over the value keeps the target out of the positional words. When the
            // option is repeated, the last value stays.
            alvo = args[++i];
        } else if (dryRun && args[i] == u"--dry-run") {
            *dryRun = true;
        } else if (args[i].startsWith(u"--")) {
            saida = Cli::usoErrado(comando, QStringLiteral("opção desconhecida: %1").arg(args[i]));
            return false;
        } else {
            resto << args[i];
        }
    }
    // Callers count positions in args afterwards, so the options must be gone from it by then.
    args = resto;
    return true;
}

} // namespace

int Comando_Export(const QStringList& argumentos)
{
    const QString comando = QStringLiteral("export");
    QStringList args = argumentos;
    QString alvo;
    int saida = Cli::Ok;
    // The null dryRun makes --dry-run an unknown option for export.
    if (!Opcoes(comando, args, alvo, nullptr, saida))
        return saida;
    if (args.isEmpty())
        return Cli::usoErrado(comando);
    const QString lista = args.first();
    const bool pedido = lista == u"pedido";
    if (!pedido && lista != u"produtos" && lista != u"fornecedores" && lista != u"funcionarios" &&
        lista != u"reposicao")
        return Cli::usoErrado(comando, QStringLiteral("lista desconhecida: %1 (produtos, "
                                                      "fornecedores, funcionarios, reposicao ou "
                                                      "pedido NÚMERO)")
                                           .arg(lista));
    // An order needs its number between the list and the file: "pedido 15 a.xlsx" is three words,
    // "produtos a.csv" is two.
    if (args.size() != (pedido ? 3 : 2))
        return Cli::usoErrado(comando);
    const QString arquivo = args.last();
    if (!Formato_Exportavel(arquivo))
        return Cli::usoErrado(
            comando, QStringLiteral("o arquivo deve terminar em .xlsx ou .csv: %1").arg(arquivo));
    if (pedido && !Numero_Pedido(args[1]))
        return Cli::usoErrado(comando,
                              QStringLiteral("número de pedido inválido: %1").arg(args[1]));
    try {
        // base is declared before the table built from it and so is destroyed after it; the
        // database stays open while the rows are counted and written.
        std::unique_ptr<Database> base = Base_Do_Comando(alvo);
        // The last branch can only be pedido, since other names were refused above, and only there
        // is args[1] the order number.
        PreparedReport r = lista == u"produtos"       ? Relatorio_Produtos(*base)
                           : lista == u"fornecedores" ? Relatorio_Fornecedores(*base)
                           : lista == u"funcionarios" ? Relatorio_Funcionarios(*base)
                           : lista == u"reposicao"    ? Relatorio_Reposicao(*base)
                                                      : Relatorio_Pedido(*base, args[1]);
        ReportTable tabela(std::move(r));
        const int linhas = tabela.count();
        QString erro;
        if (!Exporta(tabela, arquivo, &erro)) {
            Cli::err() << "export: não foi possível gravar o arquivo " << arquivo << ": " << erro
                       << "\n";
            return Cli::Falha;
        }
        Cli::out() << "Gravado: " << arquivo << " (" << linhas << " linha(s))\n";
        return Cli::Ok;
    } catch (const DbError& e) {
        Cli::err() << "export: " << e.texto() << "\n";
        return Cli::Falha;
    }
}

int Comando_Import(const QStringList& argumentos)
{
    const QString comando = QStringLiteral("import");
    QStringList args = argumentos;
    QString alvo;
    bool dryRun = false;
    int saida = Cli::Ok;
    if (!Opcoes(comando, args, alvo, &dryRun, saida))
        return saida;
    if (args.size() != 2)
        return Cli::usoErrado(comando);
    const std::optional<ImportKind> tipo = Tipo_Importacao(args[0]);
    if (!tipo)
        return Cli::usoErrado(comando, QStringLiteral("cadastro desconhecido: %1 (materiais, "
                                                      "fornecedores ou funcionarios)")
                                           .arg(args[0]));
    QFile arquivo(args[1]);
    // The file is opened before the database, so an unreadable one ends the command without a
    // connection.
    if (!arquivo.open(QIODevice::ReadOnly)) {
        Cli::err() << "import: não foi possível ler " << args[1] << ": " << arquivo.errorString()
                   << "\n";
        return Cli::Falha;
    }
    try {
        std::unique_ptr<Database> base = Base_Do_Comando(alvo);
        const ImportReport r =
            Importa(*base, *tipo, arquivo.readAll(), {QDate::currentDate(), QString(), dryRun});
        // These lines go to err() whether or not the import succeeded, so --quiet does not hide
        // them.
        for (const QString& linha : Descreve(r))
            Cli::err() << "import: " << linha << "\n";
        if (!r.ok()) {
            // The summary counts rows and problems separately. With 10 rows of which 8 were
            // accepted, it speaks of 2 of 10 rows, whatever the number of problems, and still says
            // that no record was imported. A file-level error gets no such summary.
            if (r.fileError.isEmpty())
                Cli::err() << "import: nenhum registro importado (" << r.problems.size()
                           << " problema(s) em " << (r.rows.size() - size_t(r.accepted())) << " de "
                           << r.rows.size() << " linha(s)).\n";
            return Cli::Falha;
        }
        // Reached only when the report is ok, so a dry run lists its rows only for a file without
        // refusals.
        if (dryRun)
            for (const ImportRow& row : r.rows)
                Cli::out() << "Linha " << row.line << ": " << row.record << " - importa\n";
        if (dryRun)
            Cli::out() << "Conferido: " << r.accepted()
                       << " registro(s) seriam importados; nada foi gravado (--dry-run).\n";
        else
            Cli::out() << "Importado(s): " << r.accepted() << " registro(s).\n";
        return Cli::Ok;
    } catch (const DbError& e) {
        Cli::err() << "import: " << e.texto() << "\n";
        return Cli::Falha;
    }
}
