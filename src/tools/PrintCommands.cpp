/*
 * Runs the print command: writes one report over a data file as a PDF. The arguments are checked
 * first, then the output path, and only then is the base opened, so a usage error never reaches
 * the data. The report's name selects the function that fills a PreparedReport, which moves into
 * the ReportDocument that writes the file. Labels leave early for Imprime_Etiquetas.
 */
#include "tools/Cli.h"
#include "tools/CommandBase.h"
#include "tools/Commands.h"
#include "tools/OutputPath.h"

#include "data/Database.h"
#include "data/OpenBase.h"
#include "data/Schema.h"
#include "data/Settings.h"
#include "reports/ReportDocument.h"
#include "reports/Reports.h"
#include "reports/Reposicao.h"

#include <QDate>
#include <QDir>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTextStream>

namespace {

// Callers that can name the wrong argument pass it in motivo; a wrong number of arguments passes
// none.
int printUsage(const QString& motivo = {})
{
    return Cli::usoErrado(QStringLiteral("print"), motivo);
}

} // namespace

int Comando_Print(int argc, char** argv)
{
    // Laying text out needs the fonts of a GUI application, never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt reads QT_QPA_PLATFORM while this object is built, so the variable has to be set before
    // it.
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(2);
    if (Cli::pedeAjuda(args))
        return Cli::ajuda(QStringLiteral("print"));
    Cli::setQuiet(Cli::tiraQuieto(args));
    // Labels branch off before the option loop, which refuses any option but --database.
    if (args.value(0) == u"etiquetas")
        return Imprime_Etiquetas(args.mid(1));
    QTextStream& out = Cli::out();
    QTextStream& err = Cli::err();
    QString target;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        // A --database with nothing after it has no value to take, so it falls to the next branch
        // and is refused as an option. When it is given twice, the last value counts.
        if (args[i] == u"--database" && i + 1 < args.size())
            target = args[++i];
        else if (args[i].startsWith(u"--"))
            return printUsage(QStringLiteral("opção desconhecida: %1").arg(args[i]));
        else
            positional << args[i];
    }
    if (positional.size() < 2)
        return printUsage();
    const QString report = positional.first();
    const bool pedido = report == u"pedido";
    if (!pedido && report != u"produtos" && report != u"fornecedores" &&
        report != u"funcionarios" && report != u"reposicao") {
        return printUsage(QStringLiteral("relatório desconhecido: %1 (produtos, fornecedores, "
                                         "funcionarios, reposicao, pedido NÚMERO ou etiquetas)")
                              .arg(report));
    }
    // An order takes three words, as in "pedido 12 saida.pdf", and the other reports two; the
    // output path is the last word in both forms.
    if (positional.size() != (pedido ? 3 : 2))
        return printUsage();
    const QString saida = positional.last();
    // An order number is written in digits and is never below 1 ("-1" and "+3" are not).
    static const QRegularExpression digitos(QStringLiteral("^\\s*\\d+\\s*$"));
    // The pattern alone lets "0" through. A number that Numero_Pedido gives no value for counts as
    // 0 as well, and the test against 1 refuses both.
    if (pedido &&
        (!digitos.match(positional[1]).hasMatch() || Numero_Pedido(positional[1]).value_or(0) < 1))
        return printUsage(QStringLiteral("número de pedido inválido: %1").arg(positional[1]));
    if (const QString motivo = Saida_Recusada(saida); !motivo.isEmpty()) {
        err << "print: " << motivo << "\n";
        return 1;
    }
    try {
        std::unique_ptr<Database> base = Base_Do_Comando(target);
        // Another program's file is named as such, not by the engine's missing table.
        Schema::exigeTarvo(*base);
        // The reports read this version's stored queries, as the program opens a file; one that
        // cannot be written keeps its own.
        try {
            // Only a base named with --database is aligned, and the catalogue is read again only
            // when alinhaCatalogo returns true. A DbError here is dropped, so the report goes on
            // with the queries already in the file.
            if (!target.isEmpty() && Schema::alinhaCatalogo(*base))
                base->reloadCatalogue();
        } catch (const DbError&) {
        }
        PreparedReport preparado;
        if (report == u"produtos")
            preparado = Relatorio_Produtos(*base);
        else if (report == u"fornecedores")
            preparado = Relatorio_Fornecedores(*base);
        else if (report == u"funcionarios")
            preparado = Relatorio_Funcionarios(*base);
        else if (report == u"reposicao")
            preparado = Relatorio_Reposicao(*base);
        else
            preparado = Relatorio_Pedido(*base, positional[1]);
        // Only an order without rows stops here, before a PDF is written; the other reports are
        // printed even when they have none.
        if (pedido && preparado.data->count() == 0) {
            err << "print: o pedido " << positional[1].trimmed() << " não tem itens gravados.\n";
            return 1;
        }
        if (const QString familia = ReportElement{}.family; TextFit::compatible(familia).isEmpty())
            err << "print: AVISO: não há fonte com as medidas de " << familia
                << " instalada (fonts-urw-base35); o que não couber sai condensado.\n";
        // preparado is moved from here, so the page and row counts below are taken from documento.
        ReportDocument documento(std::move(preparado), QDate::currentDate());
        QString erro;
        bool gravou = false;
        {
            // The inner block ends progresso before the result or the error is written.
            Cli::Progresso progresso(QStringLiteral("Gravando %1").arg(saida));
            gravou = documento.writePdf(saida, &erro, [&](int feitas, int total) {
                progresso.mostra(feitas, total);
                return true;
            });
        }
        if (!gravou) {
            err << "print: não foi possível gravar o arquivo " << saida << ": " << erro << "\n";
            return 1;
        }
        out << "Gravado: " << saida << " (" << documento.pageCount() << " página(s), "
            << documento.rowCount() << " linha(s))\n";
        return 0;
    } catch (const DbError& e) {
        err << "print: " << e.texto() << "\n";
        return 1;
    }
}
