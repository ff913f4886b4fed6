// The stock ledger: one row per change of a balance, written by the save that makes it, in its
// transaction; rows never change; older files get an opening row per material; the check finds a
// balance that differs from it.
#include "../data/Engines.h"
#include "StockFixture.h"

#include "data/LedgerTables.h"
#include "data/Schema.h"
#include "data/StockCheck.h"
#include "data/StockIndex.h"
#include "movements/DefectSave.h"
#include "movements/ReceiptSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

#include <QtTest>

namespace {

// One ledger row as a test expects it. The two amounts are decimal-comma text that Q parses, and
// linha is 0 for a change tied to no line of its document.
struct Esperado {
    const char* tipo;
    QString documento;
    int linha;
    const char* quantidade;
    const char* saldo;
};

// Compares one material's ledger rows from index desde to the end with the expected ones, in
// order, so a row too many fails as surely as a missing one. Callers pass the number of rows
// already checked as desde. A failed QCOMPARE returns from this helper only, so the calling test
// goes on, already marked as failed.
void Confere_Linhas(Database& base, const QString& cod, int desde,
                    const std::vector<Esperado>& esperado)
{
    const Rows r = Livro(base, cod);
    // The count comes first because a mismatch returns here, which keeps r[desde + i] inside the
    // rows read below.
    QCOMPARE(r.count() - desde, int(esperado.size()));
    for (size_t i = 0; i < esperado.size(); ++i) {
        const auto l = r[desde + int(i)];
        const Esperado& e = esperado[i];
        QCOMPARE(l.text(u"tipo"), QString::fromLatin1(e.tipo));
        QCOMPARE(l.text(u"documento"), e.documento);
        QCOMPARE(l.value(u"linha").toInt(), e.linha);
        QCOMPARE(l.quantity(u"quantidade"), Q(e.quantidade));
        QCOMPARE(l.quantity(u"saldo_apos"), Q(e.saldo));
    }
}

} // namespace

class TstLivroEstoque : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> base_;
    QTemporaryDir dir_;

    // Opens a new data file on the engine of the current data row, so each test that calls it
    // needs an "engine" column. False means the engine is not available. The caller then does the
    // QSKIP itself, since a QSKIP in here would leave only this helper.
    bool abre()
    {
        QFETCH(QString, engine);
        base_ = novaBase(engine, dir_);
        if (!base_)
            return false;
        // Author and clock are fixed so that the ledger's Cod_user and quando can be compared with
        // exact text.
        base_->Define_Autor(QStringLiteral("7"));
        base_->Define_Relogio([] { return QDateTime(QDate(2026, 12, 20), QTime(9, 30, 5)); });
        // Employee 1 is the one the withdrawals and defective records below name by the code "1".
        base_->Consulta_Nomeada(
            QStringLiteral("SP_Insert_Func"),
            {{QStringLiteral("Pcod"), 1}, {QStringLiteral("pNome"), QStringLiteral("Ana")}},
            Run::Action);
        return true;
    }
    // Runs both checks, the ledger against the balances and the documents against the balances.
    // When the first fails, the lines of Confere_Livro become the failure message.
    void semDivergencia()
    {
        const Rows d = Livro_Divergente(*base_);
        QVERIFY2(d.isEmpty(), d.isEmpty() ? "" : qPrintable(Confere_Livro(*base_).join(u'\n')));
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
    }

private slots:
    void cadaMudancaUmaLinha_data() { addEngineRows(); }
    // Takes two materials through the kinds of change one after another, checking the new rows
    // after each. Material a runs 10, 12,5, 10, 7, 5,75, 10, 5,75, 4,75, 5,75, 20, which is ten
    // rows, indexes 0 to 9. A step added in the middle shifts the index and the balance expected
    // by the steps after it.
    void cadaMudancaUmaLinha()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("10"));
        const QString b = Novo_Material(*base_, QStringLiteral("Bota"), Q("0"));
        Confere_Linhas(*base_, a, 0, {{"CADASTRO", a, 0, "10", "10"}});
        QCOMPARE(Livro(*base_, b).count(), 0); // a zero balance typed changes nothing
        const Rows primeira = Livro(*base_, a);
        const auto l = primeira.first();
        // The moment is stored as text, to the second, and comes from the clock set in abre().
        QCOMPARE(l.text(u"quando"), QStringLiteral("2026-12-20 09:30:05"));
        QCOMPARE(l.text(u"Cod_user"), QStringLiteral("7"));

        // A receipt, then the same invoice saved again with other lines.
        Receipt nota{QString(),
                     QString(),
                     QStringLiteral("20/12/2026"),
                     std::nullopt,
                     {{a, Q("2,5"), std::nullopt, Money()}, {b, Q("4"), std::nullopt, Money()}}};
        // With no number given, the save assigns one and returns it. That number is the ledger
        // row's documento.
        const QString n = Grava_Entrada(*base_, nota).numero;
        Confere_Linhas(*base_, a, 1, {{"ENTRADA", n, 1, "2,5", "12,5"}});
        Confere_Linhas(*base_, b, 0, {{"ENTRADA", n, 2, "4", "4"}});
        // Carrying the number back in is what makes the next call a re-save of this invoice
        // instead of a new receipt.
        nota.numero = n;
        nota.linhas = {{b, Q("1"), std::nullopt, Money()}};
        Grava_Entrada(*base_, nota);
        Confere_Linhas(*base_, a, 2, {{"ESTORNO_ENTRADA", n, 1, "-2,5", "10"}});
        // Re-saving a receipt takes back what was stored and then writes the new lines, so b goes
        // 4, 0, 1 in two rows instead of one row of -3. Material a, no longer on the invoice, gets
        // the reversal alone.
        Confere_Linhas(*base_, b, 1,
                       {{"ESTORNO_ENTRADA", n, 2, "-4", "0"}, {"ENTRADA", n, 1, "1", "1"}});
        semDivergencia();

        // A withdrawal, re-saved with a larger quantity and a line removed; a return; a reopen.
        Withdrawal r{
            QString(), QStringLiteral("1"), QDate(2026, 12, 20), {{a, Q("3")}, {b, Q("1")}}};
        const QString w = Grava_Retirada(*base_, r, false).numero;
        Confere_Linhas(*base_, a, 3, {{"RETIRADA", w, 1, "-3", "7"}});
        r.numero = w;
        r.linhas = {{a, Q("4,25")}};
        Grava_Retirada(*base_, r, true);
        // A withdrawal's re-save works differently from a receipt's: only the difference is
        // written. Going from 3 to 4,25 gives one row of -1,25, and 7 becomes 5,75.
        Confere_Linhas(*base_, a, 4, {{"RETIRADA", w, 1, "-1,25", "5,75"}});
        Confere_Linhas(*base_, b, 3, {{"RETIRADA", w, 2, "-1", "0"}, {"RETIRADA", w, 0, "1", "1"}});
        // The return gives back the whole quantity of the re-saved line, 4,25, and the reopen
        // takes the same amount out again, so a ends where it was.
        QVERIFY(Devolve_Material(*base_, w, a));
        QVERIFY(Reabre_Material(*base_, w, a));
        Confere_Linhas(*base_, a, 5,
                       {{"DEVOLUCAO", w, 0, "4,25", "10"}, {"REABERTURA", w, 0, "-4,25", "5,75"}});
        semDivergencia();

        // A defective record, then its material changed.
        Defect d{QString(), QStringLiteral("1"), QStringLiteral("20/12/2026"),
                 a,         Defect::Conserto,    QString()};
        Grava_Defeito(*base_, d, false);
        // The record's id is read back from the table. MAX(id) is enough because this file is new
        // and holds a single defective record.
        const QString id =
            base_->Abre_Consulta(QStringLiteral("SELECT MAX(id) AS id FROM defeituosos"))
                .first()
                .text(u"id");
        Confere_Linhas(*base_, a, 7, {{"DEFEITO", id, 0, "-1", "4,75"}});
        d.id = id;
        d.codigo = b;
        Grava_Defeito(*base_, d, true);
        // Changing the record's material gives 1 back to a and takes 1 from b, both rows under the
        // same record id. Here b reaches exactly 0, which is still allowed.
        Confere_Linhas(*base_, a, 8, {{"DEFEITO", id, 0, "1", "5,75"}});
        Confere_Linhas(*base_, b, 5, {{"DEFEITO", id, 0, "-1", "0"}});

        // A balance typed on the registry: the difference, and the documents' check follows.
        QCOMPARE(Define_Saldo(*base_, a, Q("20"), {Lancamento::Cadastro, a}), Q("14,25"));
        Confere_Linhas(*base_, a, 9, {{"CADASTRO", a, 0, "14,25", "20"}});
        semDivergencia();
    }

    void gravacaoFalhaSemLinha_data() { addEngineRows(); }
    // A save that fails, whether refused by the stock rule or by the engine, must leave neither a
    // ledger row nor a changed balance from the steps it had already done.
    void gravacaoFalhaSemLinha()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("5"));
        const QString b = Novo_Material(*base_, QStringLiteral("Bota"), Q("1"));
        const int antes = Linhas_Livro(*base_);
        // The first line lowers a's balance and writes its row; the second goes below zero.
        const Withdrawal r{
            QString(), QStringLiteral("1"), QDate(2026, 12, 20), {{a, Q("2")}, {b, Q("3")}}};
        // Material a would go from 5 to 3, but b would go from 1 to -2 and is refused. The
        // rollback has to undo a's part as well, hence the check that its balance is 5 again.
        QVERIFY_THROWS_EXCEPTION(StockRefusal, Grava_Retirada(*base_, r, false));
        QCOMPARE(Linhas_Livro(*base_), antes);
        QCOMPARE(Saldo(*base_, a), Q("5"));
        // A receipt that fails on its last statement (an invalid supplier code) leaves nothing.
        const Receipt nota{QString(),
                           QStringLiteral("x"),
                           QStringLiteral("20/12/2026"),
                           std::nullopt,
                           {{a, Q("2"), std::nullopt, Money()}}};
        QVERIFY_THROWS_EXCEPTION(DbError, Grava_Entrada(*base_, nota));
        QCOMPARE(Linhas_Livro(*base_), antes);
        semDivergencia();
    }

    // A document's lines go in one statement per kind and its balances in one door call; the
    // statement that fails is the last one (the ledger's, refused by a trigger for material b).
    void loteQueFalhaNaoGrava_data()
    {
        // Each engine is crossed with both kinds of document, so the rows are built here: the
        // second column is one that addEngineRows is not asked for.
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("entrada");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s receipt", e) << e << true;
            QTest::addRow("%s withdrawal", e) << e << false;
        }
    }
    void loteQueFalhaNaoGrava()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        QFETCH(bool, entrada);
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("50"));
        const QString b = Novo_Material(*base_, QStringLiteral("Bota"), Q("50"));
        // The two registrations have written their rows by now. The trigger below must come after
        // them, or b's own opening balance of 50 would be refused and the test would never reach
        // the save.
        const int antes = Linhas_Livro(*base_);
        if (base_->engine() == Engine::PostgreSQL) {
            // PostgreSQL triggers call a function, so one that just raises is created first. It
            // needs no RETURN because it never gets to its end.
            base_->Executa(QStringLiteral(
                "CREATE FUNCTION recusa() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "RAISE EXCEPTION 'recusado'; END $$"));
            // The material's code is put into the text because a trigger definition takes no bound
            // parameters. Going through toLongLong keeps it a plain number.
            base_->Executa(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON livro_estoque "
                                          "FOR EACH ROW WHEN (NEW.cod_mat = %1) EXECUTE FUNCTION "
                                          "recusa()")
                               .arg(b.toLongLong()));
        } else {
            // In SQLite the trigger carries its body itself, and RAISE(ABORT) makes the insert
            // fail with an error.
            base_->Executa(QStringLiteral("CREATE TRIGGER recusa BEFORE INSERT ON livro_estoque "
                                          "WHEN NEW.cod_mat = %1 BEGIN SELECT RAISE(ABORT, "
                                          "'recusado'); END")
                               .arg(b.toLongLong()));
        }
        QString tabela;
        if (entrada) {
            // Material a is on two lines with b between them, so the batch has to add up a
            // repeated material. Had the save gone through, a would stand at 56 and b at 53.
            const Receipt nota{QStringLiteral("777"),
                               QStringLiteral("1"),
                               QStringLiteral("20/12/2026"),
                               std::nullopt,
                               {{a, Q("2"), std::nullopt, Money()},
                                {b, Q("3"), std::nullopt, Money()},
                                {a, Q("4"), std::nullopt, Money()}}};
            QVERIFY_THROWS_EXCEPTION(DbError, Grava_Entrada(*base_, nota));
            tabela = QStringLiteral("estoque_entrada");
        } else {
            const Withdrawal r{QString(),
                               QStringLiteral("1"),
                               QDate(2026, 12, 20),
                               {{a, Q("2")}, {b, Q("3")}, {a, Q("4")}}};
            // The same shape as the receipt, going down: without the trigger a would end at 44 and
            // b at 47, so the refusal can only come from the ledger insert and not from a lack of
            // stock.
            QVERIFY_THROWS_EXCEPTION(DbError, Grava_Retirada(*base_, r, false));
            tabela = QStringLiteral("movimento");
        }
        const Rows linhas =
            base_->Abre_Consulta(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(tabela));
        // The document's own lines were sent before the ledger's, so zero rows here shows that the
        // rollback reached them too.
        QCOMPARE(linhas.first().value(u"n").toInt(), 0);
        // The receipt's header must be gone as well. In the withdrawal case nothing writes this
        // table, so the count is 0 either way.
        QCOMPARE(base_->Abre_Consulta(QStringLiteral("SELECT COUNT(*) AS n FROM nota_entrada"))
                     .first()
                     .value(u"n")
                     .toInt(),
                 0);
        QCOMPARE(Linhas_Livro(*base_), antes);
        QCOMPARE(Saldo(*base_, a), Q("50"));
        QCOMPARE(Saldo(*base_, b), Q("50"));
        semDivergencia();
    }

    // A material on several lines of one document: each ledger row holds the balance after its
    // own line; texts in the lines reach the engine as typed (quotes, commas, braces, backslashes).
    void loteGuardaCadaLinha_data() { addEngineRows(); }
    void loteGuardaCadaLinha()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("10"));
        const QString b = Novo_Material(*base_, QStringLiteral("Bota"), Q("0"));
        const QString numero = QStringLiteral("NF \"1\", {2}\\3 'ç' [x] \\u0041");
        Receipt nota{numero,
                     QStringLiteral("1"),
                     QStringLiteral("20/12/2026"),
                     std::nullopt,
                     {{a, Q("1"), std::nullopt, Money()},
                      {b, Q("0,001"), std::nullopt, Money()},
                      {a, Q("2,5"), Money::fromCents(199), Money::fromCents(498)}}};
        QCOMPARE(Grava_Entrada(*base_, nota).numero, numero);
        // Stored last line first.
        Confere_Linhas(
            *base_, a, 1,
            {{"ENTRADA", numero, 3, "2,5", "12,5"}, {"ENTRADA", numero, 1, "1", "13,5"}});
        Confere_Linhas(*base_, b, 0, {{"ENTRADA", numero, 2, "0,001", "0,001"}});
        // Finding the three lines by the same number shows that the text stored equals the text
        // typed, not just the one returned by the save.
        const Rows guardadas = base_->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA"),
                                                       {{QStringLiteral("pnota_fiscal"), numero}});
        QCOMPARE(guardadas.count(), 3);
        // Saved again with one line: the three stored lines go back, in the order they were stored.
        nota.linhas = {{a, Q("1"), std::nullopt, Money()}};
        Grava_Entrada(*base_, nota);
        // The reversals start from 13,5: less 2,5 is 11, less 1 is 10, and the new line brings it
        // to 11 again.
        Confere_Linhas(*base_, a, 3,
                       {{"ESTORNO_ENTRADA", numero, 3, "-2,5", "11"},
                        {"ESTORNO_ENTRADA", numero, 1, "-1", "10"},
                        {"ENTRADA", numero, 1, "1", "11"}});
        Confere_Linhas(*base_, b, 1, {{"ESTORNO_ENTRADA", numero, 2, "-0,001", "0"}});
        semDivergencia();
    }

    // The statements cover updates and deletes, on the whole table and on one row. Row id 1 exists
    // because the test registers a material first.
    void linhasNaoSeAlteram_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s update", e) << e << "UPDATE livro_estoque SET quantidade = 99";
            QTest::addRow("%s update balance", e)
                << e << "UPDATE livro_estoque SET saldo_apos = 0 WHERE id = 1";
            QTest::addRow("%s delete", e) << e << "DELETE FROM livro_estoque";
            QTest::addRow("%s delete one", e) << e << "DELETE FROM livro_estoque WHERE id = 1";
        }
    }
    void linhasNaoSeAlteram()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        QFETCH(QString, sql);
        // This writes the one ledger row the statements then aim at. SQLite fires its triggers per
        // row, so on an empty ledger the same statements would succeed.
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("5"));
        try {
            base_->Executa(sql);
            QFAIL("the ledger took the statement");
        } catch (const DbError& e) {
            // The trigger's own message is required, since a DbError alone could also come from a
            // mistake in the SQL.
            QVERIFY2(e.texto().contains(QStringLiteral("livro de estoque não se altera")),
                     qPrintable(e.texto()));
        }
        Confere_Linhas(*base_, a, 0, {{"CADASTRO", a, 0, "5", "5"}});
    }

    void arquivoAntigoGanhaAbertura_data() { addEngineRows(); }
    // Strips a new file down to one without the ledger, fills in balances directly, and checks
    // what the upgrade writes.
    void arquivoAntigoGanhaAbertura()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        // A file of the version before the ledger: no ledger tables, balances written directly.
        for (const char* t : {"livro_estoque", "inventario_item", "inventario",
                              "livro_estoque_ordem", "livro_estoque_indexado"})
            base_->Executa(QStringLiteral("DROP TABLE %1").arg(QLatin1String(t)));
        // Dropping a table takes its triggers along, but PostgreSQL keeps the functions they
        // called. They are dropped apart so that nothing of the ledger is left for the upgrade to
        // find.
        if (base_->engine() == Engine::PostgreSQL)
            for (const char* f : {"livro_estoque_imutavel", "livro_estoque_ordem_imutavel",
                                  "livro_estoque_indexado_sobe"})
                base_->Executa(QStringLiteral("DROP FUNCTION %1()").arg(QLatin1String(f)));
        // Direct SQL goes around the ledger on purpose. The NULL balance stands for a material
        // that never had one typed and has to open with 0.
        base_->Executa(QStringLiteral(
            "INSERT INTO produtos (descricao, Saldo_Atual) VALUES ('Luva', 12.5), ('Bota', NULL), "
            "('Capa', 3)"));
        QVERIFY(Alinha_Livro_Estoque(*base_));
        const Rows r =
            base_->Abre_Consulta(QStringLiteral("SELECT cod_mat, tipo, quantidade, saldo_apos, "
                                                "documento FROM livro_estoque ORDER BY id"));
        // One opening row per material, the NULL one included, so each material's running balance
        // has a start. The quantity equals the balance after it, as though it had moved up from 0.
        QCOMPARE(r.count(), 3);
        const char* saldos[] = {"12,5", "0", "3"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.text(i, u"tipo"), QStringLiteral("ABERTURA"));
            QCOMPARE(r[i].quantity(u"quantidade"), Q(saldos[i]));
            QCOMPARE(r[i].quantity(u"saldo_apos"), Q(saldos[i]));
            QVERIFY(r[i].isNull(u"documento"));
        }
        QVERIFY(Livro_Divergente(*base_).isEmpty());
        // On SQLite the rows' order by material is there at once; PostgreSQL keeps its index.
        QCOMPARE(Indexa_Livro(*base_), 0);
        // The tail is the ledger rows not yet merged into the order table. The upgrade merges them
        // on SQLite, while on PostgreSQL no merge takes place, so the three rows still count.
        QCOMPARE(Cauda_Do_Livro(*base_), base_->engine() == Engine::SQLite ? 0 : 3);
        QVERIFY(!Alinha_Livro_Estoque(*base_)); // once
        QCOMPARE(Linhas_Livro(*base_), 3);
        // The file is then complete for the check, and the triggers are there.
        QVERIFY2(Schema::confereConteudo(*base_).isEmpty(),
                 qPrintable(Schema::confereConteudo(*base_).join(u'\n')));
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 base_->Executa(QStringLiteral("DELETE FROM livro_estoque")));
    }

    void conferenciaAchaSaldoAdulterado_data() { addEngineRows(); }
    // The smallest change of a balance, 2 to 2,001, must be reported for that material and for no
    // other.
    void conferenciaAchaSaldoAdulterado()
    {
        if (!abre())
            QSKIP("no PostgreSQL server in this run");
        const QString a = Novo_Material(*base_, QStringLiteral("Luva"), Q("5"));
        const QString b = Novo_Material(*base_, QStringLiteral("Bota"), Q("2"));
        QVERIFY(Confere_Livro(*base_).isEmpty());
        // A balance changed behind the program's back, by a thousandth.
        base_->Executa(QStringLiteral("UPDATE produtos SET Saldo_Atual = 2.001 WHERE COD_MAT = :c"),
                       {{QStringLiteral("c"), b.toLongLong()}});
        const QStringList achados = Confere_Livro(*base_);
        QCOMPARE(achados.size(), 1);
        // The message gives the registry's figure with a decimal comma although the SQL was
        // written with a point.
        QVERIFY2(achados.first().contains(QStringLiteral("material %1 (Bota) é 2,001").arg(b)),
                 qPrintable(achados.first()));
        // The finding names both ledger figures, the last balance and the sum of quantities,
        // because either could disagree on its own.
        QVERIFY(achados.first().contains(QStringLiteral("dá 2 (último saldo) e 2 (soma")));
        // The blank after the code matters: without it, material 1 would also match a message
        // about material 10.
        QVERIFY(!achados.first().contains(QStringLiteral("material %1 ").arg(a)));
    }
};

// Runs the tests on a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstLivroEstoque)
#include "tst_livro_estoque.moc"
