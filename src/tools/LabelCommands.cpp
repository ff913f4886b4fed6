/*
 * Writes sheets of labels to a PDF: it reads the options and positional words, checks them against
 * the kind of label asked for, gathers the labels and writes the document. Locations are laid out
 * from the words given, without a database; the other kinds become a list of codes and copies that
 * is laid out with the database at hand. Command line checks come before the database is opened.
 */
#include "tools/Cli.h"
#include "tools/CommandBase.h"
#include "tools/Commands.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/OpenBase.h"
#include "reports/Etiquetas.h"
#include "reports/Reposicao.h"

#include <QDate>
#include <QDir>
#include <QRegularExpression>

namespace {

// Labels are reached through print, so their errors show the usage of that command.
int Uso(const QString& motivo = {})
{
    return Cli::usoErrado(QStringLiteral("print"), motivo);
}

// The codes of the materials below their minimum, in the list's order.
std::vector<Etiqueta_Material> Da_Reposicao(Database& base)
{
    std::vector<Etiqueta_Material> out;
    PreparedReport r = Relatorio_Reposicao(base);
    // The column is found by name, so the code does not depend on the order of the report's
    // fields. Each row then gives one copy.
    const int campo = int(r.data->fields().indexOf(QStringLiteral("COD_MAT")));
    for (const QVariantList& l : r.data->read(0, r.data->count()))
        out.push_back({l.value(campo).toString(), 1});
    return out;
}

} // namespace

int Imprime_Etiquetas(const QStringList& argumentos)
{
    QString alvo, nomeFolha;
    int pular = 0;
    bool porUnidade = false;
    QStringList p;
    for (int i = 0; i < argumentos.size(); ++i) {
        const QString& a = argumentos[i];
        if (a == u"--database" && i + 1 < argumentos.size()) {
            alvo = argumentos[++i];
        } else if (a == u"--folha" && i + 1 < argumentos.size()) {
            nomeFolha = argumentos[++i];
        } else if (a == u"--pular" && i + 1 < argumentos.size()) {
            bool ok = false;
            pular = argumentos[++i].toInt(&ok);
            // toInt clears ok for text and for numbers too large for an int; zero is accepted and
            // is also the default.
            if (!ok || pular < 0)
                return Uso(QStringLiteral("--pular pede um número: %1").arg(argumentos[i]));
        } else if (a == u"--por-unidade") {
            // Only the nota kind reads this.
            porUnidade = true;
        } else if (a.startsWith(u"--")) {
            return Uso(QStringLiteral("opção desconhecida: %1").arg(a));
        } else {
            p << a;
        }
    }
    QStringList avisos;
    const auto folhas =
        Folhas_Etiquetas(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")), &avisos);
    for (const QString& a : avisos)
        Cli::err() << "print: aviso: " << a << "\n";
    // The list of sheets has no output file, so it is answered before the checks that expect one.
    if (p.value(0) == u"folhas" && p.size() == 1) {
        for (const Folha_Etiquetas& f : folhas)
            Cli::out() << f.nome << " (" << f.colunas << " x " << f.linhas << ")\n";
        return Cli::Ok;
    }
    const QString tipo = p.value(0);
    if (p.size() < 2 ||
        (tipo != u"materiais" && tipo != u"locais" && tipo != u"nota" && tipo != u"reposicao"))
        return Uso(QStringLiteral("etiquetas de materiais, locais, nota NÚMERO ou reposicao"));
    // Counts include the kind and the file: "nota 120 a.pdf" is three words, "reposicao a.pdf"
    // two, "materiais 12 15x3 a.pdf" four, with no upper limit.
    if ((tipo == u"nota" && p.size() != 3) || (tipo == u"reposicao" && p.size() != 2) ||
        ((tipo == u"materiais" || tipo == u"locais") && p.size() < 3))
        return Uso();
    const QString saida = p.last();
    if (!saida.endsWith(u".pdf", Qt::CaseInsensitive))
        return Uso(QStringLiteral("a saída deve ser um arquivo .pdf: %1").arg(saida));
    // Drops the kind and the file. Of the four words "materiais 12 15x3 a.pdf", mid(1, 2) keeps
    // "12" and "15x3"; for reposicao the length is 0 and the list is empty.
    const QStringList itens = p.mid(1, p.size() - 2);
    // The first sheet is the default, so folhas must hold at least one.
    const auto folha = nomeFolha.isEmpty() ? std::optional(folhas.front())
                                           : Folha_Etiquetas_Por_Nome(folhas, nomeFolha);
    if (!folha)
        return Uso(QStringLiteral("folha de etiquetas desconhecida: %1 (veja print etiquetas "
                                  "folhas)")
                       .arg(nomeFolha));
    // "12" or "12x5": the material and its number of copies.
    static const QRegularExpression item(QStringLiteral("^(\\d+)(?:[xX](\\d+))?$"));
    std::vector<Etiqueta_Material> materiais;
    if (tipo == u"materiais") {
        for (const QString& i : itens) {
            const auto m = item.match(i);
            if (!m.hasMatch())
                return Uso(QStringLiteral("material deve ser CÓDIGO ou CÓDIGOxCÓPIAS: %1").arg(i));
            // "12" leaves the second capture empty and means one copy; "12x5" means five. The code
            // stays text, so leading zeros are kept.
            materiais.push_back(
                {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt()});
        }
    }
    try {
        PreparedReport r;
        if (tipo == u"locais") {
            r = Etiquetas_Locais(itens, *folha, pular);
        } else {
            // The database closes at the end of this branch, before r is counted and written, so r
            // must hold all it needs by then.
            std::unique_ptr<Database> base = Base_Do_Comando(alvo);
            if (tipo == u"nota")
                materiais = Etiquetas_Da_Nota(*base, itens.first(), porUnidade);
            else if (tipo == u"reposicao")
                materiais = Da_Reposicao(*base);
            r = Etiquetas_Materiais(*base, materiais, *folha, pular);
        }
        // Checked before the PDF is written, so an empty result leaves an existing output file as
        // it was.
        if (r.data->count() == 0) {
            Cli::err() << "print: nenhuma etiqueta a imprimir.\n";
            return Cli::Falha;
        }
        ReportDocument documento(std::move(r), QDate::currentDate());
        QString erro;
        if (!documento.writePdf(saida, &erro)) {
            Cli::err() << "print: não foi possível gravar o arquivo " << saida << ": " << erro
                       << "\n";
            return Cli::Falha;
        }
        Cli::out() << "Gravado: " << saida << " (" << documento.pageCount() << " folha(s) "
                   << folha->nome << ")\n";
        return Cli::Ok;
    } catch (const DbError& e) {
        Cli::err() << "print: " << e.texto() << "\n";
        return Cli::Falha;
    }
}
