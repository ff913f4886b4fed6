/*
 * Checks the stored balances against two separate records, the documents and the stock ledger, and
 * the ledger against its order table. The two functions that return Rows let SQL do the comparing
 * and give back just the rows that disagree; the Confere functions turn such rows into sentences.
 * Confere_Livro joins the ledger's balances and its order table in one list. A database error
 * becomes one more line in Confere_Saldos and Confere_Livro, while the other functions let it
 * through.
 */
#include "data/StockCheck.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/StockIndex.h"

#include <map>

// With a typed base of 10, receipts of 5, 3 still out and one defective record, the expected
// balance is 10 + 5 - 3 - 1 = 11. A material without documents expects just its base, since each
// missing sum counts as 0. The inner SELECT is there so that the outer WHERE can compare the two
// computed columns by name.
Rows Saldos_Divergentes(Database& base)
{
    // Quantities are exact thousandths on both engines (numeric on PostgreSQL, rounded
    // by every write on SQLite); both sides are rounded to the thousandth and compared
    // exactly, so a difference of 0,001 is a divergence.
    return base.Abre_Consulta(QStringLiteral(
        "SELECT COD_MAT, descricao, Saldo_Atual, Saldo_Esperado FROM ("
        " SELECT p.COD_MAT, p.descricao, ROUND(COALESCE(p.Saldo_Atual, 0), 3) AS Saldo_Atual,"
        "  ROUND(COALESCE(p.Saldo_Base, 0)"
        "  + COALESCE((SELECT SUM(e.quantidade) FROM estoque_entrada e WHERE e.cod_produto = "
        "p.COD_MAT), 0)"
        "  - COALESCE((SELECT SUM(m.qtd) FROM movimento m WHERE m.Cod_Mat_ID = p.COD_MAT AND "
        "m.devolvido = FALSE), 0)"
        "  - (SELECT COUNT(*) FROM defeituosos d WHERE d.Cod_Mat_ID = p.COD_MAT), 3) AS "
        "Saldo_Esperado"
        " FROM produtos p) s "
        "WHERE Saldo_Atual <> Saldo_Esperado ORDER BY COD_MAT"));
}

QStringList Confere_Saldos(Database& base)
{
    QStringList problemas;
    try {
        const Rows r = Saldos_Divergentes(base);
        for (const auto row : r)
            problemas << QStringLiteral("saldo do material %1 (%2) é %3; os documentos dão %4")
                             .arg(row.text(u"COD_MAT"), row.text(u"descricao"),
                                  row.text(u"Saldo_Atual"), row.text(u"Saldo_Esperado"));
    } catch (const DbError& e) {
        // A check that could not run adds a line, so an empty list means that it ran and found
        // nothing.
        problemas << QStringLiteral("saldos não conferidos: %1").arg(e.texto());
    }
    return problemas;
}

// The two comparisons catch different damage. With changes of +5 and +3 the last balance is 8 and
// the sum is 8; if the first row is lost, the last balance still says 8 but the sum says 3. The
// LEFT JOINs keep a material without ledger rows, which counts as 0 on both sides and so is listed
// when its balance is not zero.
Rows Livro_Divergente(Database& base)
{
    // One grouped pass over the ledger. The last row is the one with the largest id: each
    // material's rows are appended in the order its balance changed (its row is locked by the
    // change).
    return base.Abre_Consulta(QStringLiteral(
        "SELECT COD_MAT, descricao, Saldo_Atual, Ultimo_Saldo, Soma_Livro FROM ("
        " SELECT p.COD_MAT, p.descricao, ROUND(COALESCE(p.Saldo_Atual, 0), 3) AS Saldo_Atual,"
        "  COALESCE(u.saldo_apos, 0) AS Ultimo_Saldo, ROUND(COALESCE(g.soma, 0), 3) AS Soma_Livro"
        " FROM produtos p"
        " LEFT JOIN (SELECT cod_mat, MAX(id) AS ultimo, SUM(quantidade) AS soma"
        "  FROM livro_estoque GROUP BY cod_mat) g ON g.cod_mat = p.COD_MAT"
        " LEFT JOIN livro_estoque u ON u.id = g.ultimo) s "
        "WHERE Saldo_Atual <> Ultimo_Saldo OR Saldo_Atual <> Soma_Livro ORDER BY COD_MAT"));
}

QStringList Confere_Ordem_Livro(Database& base)
{
    // This is SQL text, not a number: each query below works out the mark for itself. Ledger rows
    // above it still await their merge and are not reported as missing.
    const QString marca = Marca_Do_Livro();
    // The ledger's rows up to the mark without their key in the order table, and the order's
    // rows that are no such row's key: an id in both is a key altered.
    const Rows faltam = base.Abre_Consulta(
        QStringLiteral("SELECT l.id, l.cod_mat, l.quando FROM livro_estoque l WHERE l.id <= %1 "
                       "AND NOT EXISTS (SELECT 1 FROM livro_estoque_ordem o WHERE o.cod_mat = "
                       "l.cod_mat AND o.quando = l.quando AND o.id = l.id) ORDER BY l.id")
            .arg(marca));
    // The LEFT JOIN keeps order rows whose id the ledger lacks; they come back with l.id null.
    const Rows sobram = base.Abre_Consulta(
        QStringLiteral("SELECT o.id, o.cod_mat, o.quando, %1 AS marca FROM livro_estoque_ordem o "
                       "LEFT JOIN livro_estoque l ON l.id = o.id WHERE o.id > %1 OR l.id IS NULL "
                       "OR l.cod_mat <> o.cod_mat OR l.quando <> o.quando ORDER BY o.id")
            .arg(marca));
    // Keyed by id, so that a wrong order row can be paired with the ledger row it should match. If
    // the ledger has id 7 under material 12 and the order table has it under 21, both queries
    // return id 7 and one altered line comes out instead of a missing and an extra one.
    std::map<qlonglong, std::pair<QString, QString>> falta;
    for (const auto row : faltam)
        falta[row.value(u"id").toLongLong()] = {row.text(u"cod_mat"), row.text(u"quando")};
    QStringList out;
    for (const auto row : sobram) {
        const qlonglong id = row.value(u"id").toLongLong();
        const auto achado = falta.find(id);
        if (achado == falta.end()) {
            out << QStringLiteral("índice do livro de estoque: o lançamento %1 (material %2, %3) "
                                  "está a mais; o livro não o tem até a marca %4")
                       .arg(QString::number(id), row.text(u"cod_mat"), row.text(u"quando"),
                            row.text(u"marca"));
            continue;
        }
        out << QStringLiteral("índice do livro de estoque: o lançamento %1 está com material %2 "
                              "e momento %3; o livro dá material %4 e momento %5")
                   .arg(QString::number(id), row.text(u"cod_mat"), row.text(u"quando"),
                        achado->second.first, achado->second.second);
        // Once paired, the id must not be reported again as missing below. A second wrong row with
        // the same id then finds no partner and is reported as extra.
        falta.erase(achado);
    }
    for (const auto& [id, chave] : falta)
        out << QStringLiteral("índice do livro de estoque: falta o lançamento %1 (material %2, %3)")
                   .arg(QString::number(id), chave.first, chave.second);
    return out;
}

QStringList Confere_Livro(Database& base)
{
    QStringList out;
    try {
        for (const auto row : Livro_Divergente(base)) {
            // Goes through Quantity so that the three figures are written alike; a null reads as
            // zero.
            const auto texto = [&](QStringView campo) {
                return row.quantity(campo).value_or(Quantity()).text();
            };
            out << QStringLiteral("saldo do material %1 (%2) é %3; o livro de estoque dá %4 "
                                  "(último saldo) e %5 (soma dos lançamentos)")
                       .arg(row.text(u"COD_MAT"), row.text(u"descricao"), texto(u"Saldo_Atual"),
                            texto(u"Ultimo_Saldo"), texto(u"Soma_Livro"));
        }
        // Within the same try: if this part throws, the balance lines already in out are kept and
        // the error line follows them.
        out << Confere_Ordem_Livro(base);
    } catch (const DbError& e) {
        out << QStringLiteral("livro de estoque não conferido: %1").arg(e.texto());
    }
    return out;
}
