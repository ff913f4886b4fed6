/*
 * Writes the rows that report tests need and reads finished PDFs back as text or as placed words.
 * The insert helpers take plain values with usual defaults and pass them to named queries, so a
 * test spells out just the fields it is about. The PDF readers run the external pdftotext program
 * and wait for it, and Em_Ordem then checks the order of the text they return. No state is kept
 * between calls; the database comes from the caller.
 */
#pragma once

#include "data/Database.h"

#include <QProcess>
#include <QRectF>
#include <QRegularExpression>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <tuple>
#include <vector>

// Rows for the report tests, written through the catalogue's own insert queries.
namespace ReportTest {

// The balance, category and location are QVariant so that a test can also pass a null. The minimum
// balance is fixed at 2, so the default balance of 10 lies above it and a test that needs a
// material below its minimum passes less than 2.
inline void Material(Database& db, const QString& descricao, const QVariant& saldo = 10,
                     const QString& data = QStringLiteral("22/12/2026"),
                     const QVariant& categoria = QStringLiteral("Escritório"),
                     const QVariant& localizacao = QStringLiteral("A1"))
{
    db.Consulta_Nomeada(QStringLiteral("SP_INCLUI_PRODUTO"),
                        {{QStringLiteral("pdata"), data},
                         {QStringLiteral("pfunc"), 1},
                         {QStringLiteral("Pdescricao"), descricao},
                         {QStringLiteral("pcategoria"), categoria},
                         {QStringLiteral("punidade"), QStringLiteral("UN")},
                         {QStringLiteral("pSaldo_Atual"), saldo},
                         {QStringLiteral("pSaldo_Min"), 2},
                         {QStringLiteral("plocalizacao"), localizacao}},
                        Run::Action);
}

// The same text goes in as both company name and trade name, so a report shows it whichever of the
// two it prints.
inline void Fornecedor(Database& db, const QString& razao)
{
    db.Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"),
                        {{QStringLiteral("pRazao"), razao}, {QStringLiteral("pFantasia"), razao}},
                        Run::ActionFailOnError);
}

inline void Funcionario(Database& db, int codigo, const QString& nome, const QString& profissao)
{
    db.Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                        {{QStringLiteral("Pcod"), codigo},
                         {QStringLiteral("pNome"), nome},
                         {QStringLiteral("Pprof"), profissao}},
                        Run::Action);
}

// The fields that all lines of one order share. The terms, the tax and the requester are QVariant
// so that a test can leave one null.
struct Pedido {
    int numero = 1;
    int fornecedor = 1;
    // Chooses the type written with each line: 1 for a quotation, 0 for an order.
    bool cotacao = false;
    QVariant cond = QStringLiteral("30 dias");
    QVariant prazo = QStringLiteral("15 dias");
    QVariant ipi = QStringLiteral("5%");
    QVariant solicitante = QStringLiteral("Marta");
};

// Writes one line and repeats the order's fields in it, so an order of twelve lines is twelve
// calls with the same Pedido. The prices and the note's value are fixed texts with a decimal comma
// and don't follow the quantity.
inline void Linha(Database& db, const Pedido& p, int material, const QString& quantidade)
{
    db.Consulta_Nomeada(QStringLiteral("SP_pedido_compra_INC"),
                        {{QStringLiteral("ppedido"), p.numero},
                         {QStringLiteral("pCod_Forne"), p.fornecedor},
                         {QStringLiteral("PData_pedido"), QStringLiteral("20/12/2026")},
                         {QStringLiteral("PValor_Nota"), QStringLiteral("100,00")},
                         {QStringLiteral("pCond_Pgto"), p.cond},
                         {QStringLiteral("pPrazo_Entrega"), p.prazo},
                         {QStringLiteral("Pipi"), p.ipi},
                         {QStringLiteral("PSolicitante"), p.solicitante},
                         {QStringLiteral("pTipo_pedido"), p.cotacao ? 1 : 0},
                         {QStringLiteral("PCod_produto"), material},
                         {QStringLiteral("PQUANTIDADE"), quantidade},
                         {QStringLiteral("PValor_Unitario"), QStringLiteral("1,00")},
                         {QStringLiteral("pvalor"), QStringLiteral("1,00")}},
                        Run::Action);
}

// The text of a PDF as pdftotext -layout reads it; empty when it cannot.
// (-raw: in the order the file draws it.)
inline QString Texto_Pdf(const QString& path, const QString& modo = QStringLiteral("-layout"))
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {modo, path, QStringLiteral("-")});
    // A program that can't be started, a run of more than 60 seconds and an exit code other than 0
    // all end here, so the caller can't tell them from a PDF without text.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A word as pdftotext -bbox reads it: its text and its box, in points.
struct Palavra {
    QString texto;
    QRectF caixa;
};

// The words of a PDF with their boxes, top to bottom and left to right; empty when it cannot.
inline std::vector<Palavra> Palavras_Pdf(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    // Groups 1 to 4 are the left, top, right and bottom edges and group 5 is the word. The word is
    // taken as it stands in the markup, so an ampersand stays as its entity.
    static const QRegularExpression palavra(QString::fromLatin1(
        "<word xMin=\"([^\"]+)\" yMin=\"([^\"]+)\" xMax=\"([^\"]+)\" yMax=\"([^\"]+)\">"
        "([^<]*)</word>"));
    std::vector<Palavra> out;
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (auto it = palavra.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // The box is built from two corner points, because the captured numbers are edges and not
        // a width and height.
        out.push_back(
            {m.captured(5), QRectF(QPointF(m.captured(1).toDouble(), m.captured(2).toDouble()),
                                   QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()))});
    }
    // Positions are compared as whole thousandths of a point, so tiny differences don't split a
    // line: tops of 72.0001 and 72.0004 both become 72000 and the left edge decides. The text
    // settles what is left, which keeps the order the same on each run.
    std::sort(out.begin(), out.end(), [](const Palavra& a, const Palavra& b) {
        const auto chave = [](const Palavra& p) {
            return std::make_tuple(qRound(p.caixa.top() * 1000), qRound(p.caixa.left() * 1000),
                                   p.texto);
        };
        return chave(a) < chave(b);
    });
    return out;
}

// True when every text appears, each after the one before.
inline bool Em_Ordem(const QString& texto, const QStringList& partes)
{
    qsizetype at = 0;
    for (const QString& parte : partes) {
        at = texto.indexOf(parte, at);
        if (at < 0)
            return false;
        // The next search starts behind the match, so parts can't overlap: "aba" doesn't hold "ab"
        // followed by "ba". An empty list of parts gives true.
        at += parte.size();
    }
    return true;
}

} // namespace ReportTest
