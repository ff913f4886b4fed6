/*
 * Copies whole databases between SQLite files and PostgreSQL and checks that nothing is lost,
 * changed or left half done. The central path is idaEVolta: file to server, server to a new file,
 * then both files are dumped by conteudo and compared row by row. Most cases run tarvo-admin
 * migrate as a process; valorRecusadoNoMeio and falhaNoMeioDeixaDestinoVazio call Migration
 * directly, to catch its exception or cut its connection. Each case makes its own source and a
 * randomly named database, so none depends on another's data. Without a server the whole class is
 * skipped.
 */
#include "support/TestData.h"

#include "copy/Migration.h"
#include "data/Database.h"
#include "data/Ini.h"
#include "data/Schema.h"
#include "data/StockIndex.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <tuple>

namespace {

struct Saida {
    int codigo = -1;
    QString out;
    QString err;
};

// Every row of every table of a SQLite file, values with their types, each table's rows
// sorted (tables without rowid have no order of their own).
QStringList conteudo(const QString& arquivo)
{
    auto base = Database::open(arquivo);
    QSqlQuery tabelas(base->connection());
    // The two tables left out hold the program's own queries and metadata. SQLite lists
    // sqlite_sequence as a table as well, so the counters are part of the comparison.
    tabelas.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                                "IN ('tarvo_consultas', 'tarvo_meta') ORDER BY name"));
    QStringList nomes;
    while (tabelas.next())
        nomes << tabelas.value(0).toString();
    QStringList out;
    for (const QString& t : nomes) {
        QSqlQuery q(base->connection());
        q.setForwardOnly(true);
        // On failure the error text becomes the whole result, so it takes the place of the rows in
        // the comparison.
        if (!q.exec(QStringLiteral("SELECT * FROM %1").arg(t)))
            return {q.lastError().text()};
        QStringList linhas;
        while (q.next()) {
            QString linha = t + u':';
            // The number in parentheses is the value's type, or -1 for null. A null obs gives
            // "obs=(-1);", while an empty text has the same blank value but a text type, so the
            // two never look alike.
            for (int i = 0; i < q.record().count(); ++i)
                linha += QStringLiteral("%1=%2(%3);")
                             .arg(q.record().fieldName(i), q.value(i).toString(),
                                  QString::number(q.value(i).isNull() ? -1 : q.value(i).typeId()));
            linhas << linha;
        }
        // Sorted within one table only; the tables themselves stay in name order.
        linhas.sort();
        out << linhas;
    }
    return out;
}

// Counts what a failed or rehearsed copy left behind: 0 means that not even the table definitions
// were kept. It opens a connection of its own and so sees committed work only.
int tabelasEm(const QString& url)
{
    const Rows r = Database::open(url)->Abre_Consulta(
        QStringLiteral("SELECT count(*) AS n FROM information_schema.tables WHERE table_schema = "
                       "current_schema()"));
    return r.first().value(u"n").toInt();
}

// 2 characters and 32 hexadecimal digits, 34 in all, which is within PostgreSQL's limit of 63 for
// a name. Without hyphens it needs no quoting.
QString novoNome()
{
    return QStringLiteral("m_") + QUuid::createUuid().toString(QUuid::Id128);
}

} // namespace

class TstMigrate : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

    // Puts migrate in front of the arguments and waits up to five minutes, as the large round trip
    // moves some 200000 generated rows each way.
    Saida admin(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"),
                QStringList{QStringLiteral("migrate")} + args);
        p.waitForFinished(300000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }

    // A data file of many materials with receipts and withdrawals, some codes deleted so
    // that the counters run ahead of the highest code.
    QString baseGrande(const QTemporaryDir& dir, int materiais, int linhas)
    {
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("grande.mdb"), true);
        auto base = Database::open(arquivo);
        // One transaction around all the statements, so SQLite writes to disk once at the commit.
        Transaction t(*base);
        // The recursive query counts from 1 to materiais and each column is worked out from i. For
        // i = 7 the balance is 3.5, the value 8.75, the place A7 and obs an empty text; where i is
        // not a multiple of 7 the CASE has no ELSE and obs is null.
        base->Executa(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, Saldo_Min, "
                "CODIGO_INTERNO, obs, consumo, localizacao, Valor, Data_Cadastro, "
                "Cod_User_Cadastro, Saldo_Base) SELECT 'MATERIAL ' || i || ' ação \"x\" \\ {a,b}', "
                "'GERAL', 'UN', i * 0.5, 1, NULL, CASE WHEN i % 7 = 0 THEN '' END, i % 2, "
                "'A' || (i % 40), i * 1.25, date('2026-01-01', '+' || (i % 300) || ' days'), 1, "
                "i * 0.5 FROM n")
                .arg(materiais));
        // 1 + i % materiais keeps the code between 1 and materiais: with 1000 materials, i = 999
        // gives 1000 and i = 1000 gives 1. The space after the modulus sign matters, because arg()
        // would read "%30" as a place to fill in.
        base->Executa(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, valor_nota, "
                "cod_produto, quantidade, Valor_Unitario, Valor) SELECT i / 10, 1 + i % 30, "
                "'2026-03-04', 100.5, 1 + i % %2, 2.4, 3.33, 7.99 FROM n")
                .arg(linhas)
                .arg(materiais));
        // Integer division puts five lines under one withdrawal: i from 5 to 9 all give id 1.
        // Every third line is marked as returned.
        base->Executa(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, qtd, devolvido) "
                "SELECT i / 5, 1 + i % 40, '2026-05-06', 1 + i % %2, 0.3, i % 3 = 0 FROM n")
                .arg(linhas)
                .arg(materiais));
        // Removes the three highest codes. SQLite keeps the counter where it was, which is the
        // state the round trip has to carry over.
        base->Executa(QStringLiteral(
            "DELETE FROM produtos WHERE COD_MAT > (SELECT max(COD_MAT) - 3 FROM produtos)"));
        t.commit();
        return arquivo;
    }

    // To the server and back into a new file: every table identical. url: the server's copy.
    void idaEVolta(const QString& arquivo, QString* urlDestino = nullptr)
    {
        const QString url = Base_Postgres_Vazia(novoNome());
        // Set before the first check that can fail, so the caller has the address even when this
        // function returns early.
        if (urlDestino)
            *urlDestino = url;
        QTemporaryDir dir;
        const QString volta = dir.filePath(QStringLiteral("volta.mdb"));
        const Saida ida = admin({arquivo, url});
        // A failed check leaves only this function, not the test that called it; callers that go
        // on afterwards ask QTest::currentTestFailed() first.
        QVERIFY2(ida.codigo == 0, qPrintable(ida.err + ida.out));
        // The exit status alone does not show that the comparison took place, so the report's
        // closing sentence is required too.
        QVERIFY(ida.out.contains(u"todas as tabelas conferem"));
        QVERIFY(!ida.out.contains(u"DIFERENTE"));
        const Saida v = admin({url, volta});
        QVERIFY2(v.codigo == 0, qPrintable(v.err + v.out));
        // The ledger's order by material is each file's own, made from its ledger.
        Indexa_Livro(*Database::open(arquivo));
        const QStringList antes = conteudo(arquivo);
        const QStringList depois = conteudo(volta);
        // Sizes first: the loop below uses one index for both lists and would run past the end of
        // a shorter one. Comparing row by row then shows the first one that differs.
        QCOMPARE(depois.size(), antes.size());
        for (qsizetype i = 0; i < antes.size(); ++i)
            QCOMPARE(depois[i], antes[i]);
        // The program opens the server's copy as a data file of its own.
        auto pg = Database::open(url);
        // A stored query and the schema version belong to what conteudo leaves out, so they are
        // checked here on the server's side.
        QVERIFY(pg->hasStoredQuery(QStringLiteral("SP_SENHA")));
        QCOMPARE(Schema::versao(*pg), Schema::Versao);
    }

private slots:
    void initTestCase()
    {
        // Skipping here, before the first case, skips the whole class.
        if (Servidor_Postgres().isEmpty())
            QSKIP("no PostgreSQL server in this run");
        // Read by the child processes, to which admin() gives this folder as TARVO_HOME.
        QFile conf(home_.filePath(QStringLiteral("tarvo.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        conf.write("[security]\npbkdf2_iterations=100000\n");
    }

    void demoIdaEVolta()
    {
        QTemporaryDir dir;
        idaEVolta(Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true));
    }

    void grandeIdaEVolta()
    {
        QTemporaryDir dir;
        const QString arquivo = baseGrande(dir, 100000, 100000);
        idaEVolta(arquivo);
        // The counter ran ahead of the highest code: deleted codes are not given again.
        const Rows seq = Database::open(arquivo)->Abre_Consulta(
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'produtos'"));
        // The 200 sample materials plus 100000 generated ones, although the highest code left is
        // 100197. This reads the source file; the copy's counter was already compared in the round
        // trip, through sqlite_sequence.
        QCOMPARE(seq.first().value(u"seq").toLongLong(), 100200);
    }

    // Texts with the characters the bulk load escapes, nulls beside empty and "\N" texts,
    // numbers at the edges of the columns' digits.
    void valoresDificeis()
    {
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        // The codes start at 901, above the 200 samples, so the query below can pick these rows
        // out. The doubled backslashes are C++ escapes: '\\N' reaches SQLite as the two characters
        // \N, the mark that PostgreSQL's COPY uses for null.
        Database::open(arquivo)->Executa(QStringLiteral(
            "INSERT INTO produtos (COD_MAT, descricao, obs, Saldo_Atual, Valor, Data_Cadastro, "
            "consumo) VALUES "
            "(901, 'tab' || char(9) || 'linha' || char(10) || 'volta' || char(13) || char(10), "
            "'\\N', -2.5, 0, '2026-02-28', 1), "
            "(902, 'barra \\ e \\\\ e \\N \\t', '', 0.001, 1234567890.12, NULL, 0), "
            "(903, 'aspas \"x\" {a,b} ''y'' , ; $$ \\.', NULL, 999999999999.999, -0.01, "
            "'1999-12-31', NULL), "
            "(904, 'ação 日本語 🙂', 'NULL', -0.007, 100, '2000-01-01', 1)"));
        QString url;
        idaEVolta(arquivo, &url);
        // Without this the rest would go on with a copy that has already failed its checks.
        if (QTest::currentTestFailed())
            return;
        // Cast to text on the server, so the digits are seen as the column holds them and no
        // conversion to floating point comes between.
        const Rows r = Database::open(url)->Abre_Consulta(QStringLiteral(
            "SELECT descricao, obs, CAST(saldo_atual AS text) AS s, CAST(valor AS text) AS v, "
            "CAST(data_cadastro AS text) AS d, consumo FROM produtos WHERE cod_mat > 900 "
            "ORDER BY cod_mat"));
        QCOMPARE(r.count(), 4);
        QCOMPARE(r.text(0, u"descricao"), QStringLiteral("tab\tlinha\nvolta\r\n"));
        QCOMPARE(r.text(1, u"descricao"), QStringLiteral("barra \\ e \\\\ e \\N \\t"));
        QCOMPARE(r.text(2, u"descricao"), QStringLiteral("aspas \"x\" {a,b} 'y' , ; $$ \\."));
        QCOMPARE(r.text(3, u"descricao"), QStringLiteral("ação 日本語 🙂"));
        QCOMPARE(r.value(0, u"obs").toString(), QStringLiteral("\\N"));
        // Index 1 is code 902, whose obs is an empty text; index 2 is 903, whose obs is a real
        // null. The two have to stay apart.
        QVERIFY(!r[1].isNull(u"obs") && r.text(1, u"obs").isEmpty());
        QVERIFY(r[2].isNull(u"obs"));
        QCOMPARE(r.text(3, u"obs"), QStringLiteral("NULL"));
        // The server's columns keep three decimals for balances and two for values, hence -2.5
        // reads back as "-2.500" and 0 as "0.00".
        const QStringList saldos = {"-2.500", "0.001", "999999999999.999", "-0.007"};
        const QStringList valores = {"0.00", "1234567890.12", "-0.01", "100.00"};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(r.text(i, u"s"), saldos[i]);
            QCOMPARE(r.text(i, u"v"), valores[i]);
        }
        QVERIFY(r[1].isNull(u"d") && r[2].isNull(u"consumo"));
        QCOMPARE(r.text(2, u"d"), QStringLiteral("1999-12-31"));
    }

    // More decimals than the server's column keeps: copied rounded as the column rounds
    // (half away from zero), compared as it holds them, and counted in the report.
    void arredondaComoAColuna()
    {
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        // Halfway cases for both scales and both signs. The double nearest to 2.675 lies slightly
        // below it, so rounding the binary value would give 2.67; the 2.68 expected below needs
        // rounding of the decimal digits.
        Database::open(arquivo)->Executa(
            QStringLiteral("INSERT INTO produtos (COD_MAT, descricao, Saldo_Atual, Valor) VALUES "
                           "(901, 'A', 0.0025, 3.335), (902, 'B', -0.0005, 2.675), "
                           "(903, 'C', 9.9995, -0.004)"));
        const QString url = Base_Postgres_Vazia(novoNome());
        const Saida s = admin({arquivo, url});
        QVERIFY2(s.codigo == 0, qPrintable(s.err + s.out));
        // Six: three rows with two columns each, and each of these values has one digit more than
        // its column keeps.
        QVERIFY2(s.out.contains(u"produtos: 6 valor(es) com mais casas decimais"),
                 qPrintable(s.out));
        const Rows r = Database::open(url)->Abre_Consulta(
            QStringLiteral("SELECT CAST(saldo_atual AS text) AS s, CAST(valor AS text) AS v FROM "
                           "produtos WHERE cod_mat > 900 ORDER BY cod_mat"));
        QCOMPARE(r.count(), 3);
        const QStringList saldos = {"0.003", "-0.001", "10.000"};
        // -0.004 comes back as 0.00 without a sign, since the server's numeric type has no
        // negative zero.
        const QStringList valores = {"3.34", "2.68", "0.00"};
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.text(i, u"s"), saldos[i]);
            QCOMPARE(r.text(i, u"v"), valores[i]);
        }
    }

    // The server changes rows as they arrive (a trigger that an event trigger puts on the
    // new table): the comparison finds every kind of change, and nothing is committed.
    void adulteracaoNoDestino_data()
    {
        QTest::addColumn<QString>("tabela");
        // PL/pgSQL placed in front of the trigger's RETURN NEW, so it can alter the row or, by
        // returning early, replace what is inserted.
        QTest::addColumn<QString>("corpo");
        QTest::newRow("quantidade")
            << "movimento"
            << "IF NEW.linha = 500 THEN NEW.qtd := NEW.qtd + 0.001; END IF;";
        // A trailing blank is easily lost in a comparison that trims texts.
        QTest::newRow("texto")
            << "produtos"
            << "IF NEW.cod_mat = 300 THEN NEW.descricao := NEW.descricao || ' '; "
               "END IF;";
        // Acts on the empty obs that baseGrande gives to every seventh material.
        QTest::newRow("vazio virou nulo") << "produtos"
                                          << "IF NEW.obs = '' THEN NEW.obs := NULL; END IF;";
        QTest::newRow("data") << "estoque_entrada"
                              << "IF NEW.id = 77 THEN NEW.data_nota := NEW.data_nota + 1; END IF;";
        QTest::newRow("código") << "estoque_entrada"
                                << "IF NEW.id = 78 THEN NEW.cod_produto := NEW.cod_produto + 1; "
                                   "END IF;";
        QTest::newRow("marca")
            << "movimento"
            << "IF NEW.linha = 9 THEN NEW.devolvido := NOT NEW.devolvido; END IF;";
        // A row trigger that returns null before the insert makes the server drop that row without
        // an error, so only the comparison can notice.
        QTest::newRow("linha perdida") << "movimento"
                                       << "IF NEW.linha = 600 THEN RETURN NULL; END IF;";
        // 7 - linha turns 3 into 4 and 4 into 3. The number of rows and the set of line numbers
        // stay the same; only the pairing of number and content changes.
        QTest::newRow("linhas trocadas")
            << "movimento"
            << "IF NEW.linha IN (3, 4) THEN NEW.linha := 7 - NEW.linha; END IF;";
    }
    void adulteracaoNoDestino()
    {
        QFETCH(QString, tabela);
        QFETCH(QString, corpo);
        QTemporaryDir dir;
        // A thousand lines, so that the rows named in the conditions, up to linha = 600, exist.
        const QString arquivo = baseGrande(dir, 1000, 1000);
        const QString url = Base_Postgres_Vazia(novoNome());
        {
            auto pg = Database::open(url);
            QSqlQuery q(pg->connection());
            // The function can be created ahead of the copy because its body is checked against
            // the columns only when it runs.
            QVERIFY(q.exec(QStringLiteral("CREATE FUNCTION adultera() RETURNS trigger LANGUAGE "
                                          "plpgsql AS $$ BEGIN %1 RETURN NEW; END $$")
                               .arg(corpo)));
            // The trigger cannot be made in advance, as its table does not exist until migrate
            // creates it. This function looks for the wanted table among the objects just created
            // and attaches the trigger to it.
            QVERIFY(q.exec(
                QStringLiteral("CREATE FUNCTION arma() RETURNS event_trigger LANGUAGE plpgsql AS "
                               "$$ BEGIN IF EXISTS (SELECT 1 FROM pg_event_trigger_ddl_commands() "
                               "WHERE object_identity = 'public.%1') THEN CREATE TRIGGER adultera "
                               "BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION adultera(); "
                               "END IF; END $$")
                    .arg(tabela)));
            // Fires at the end of each CREATE TABLE, in the same transaction, so the trigger is in
            // place before the first row arrives. The tag filter also keeps the CREATE TRIGGER
            // inside arma from firing it again.
            QVERIFY2(q.exec(QStringLiteral("CREATE EVENT TRIGGER arma ON ddl_command_end WHEN TAG "
                                           "IN ('CREATE TABLE') EXECUTE FUNCTION arma()")),
                     qPrintable(q.lastError().text()));
        }
        const Saida s = admin({arquivo, url});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(u"as tabelas diferem"), qPrintable(s.err + s.out));
        // The report has one line per table. The multiline option lets ^ and $ match at each of
        // them, and the captured first word is the table's name.
        const QRegularExpression diferente(QStringLiteral("^(\\w+) .*DIFERENTE$"),
                                           QRegularExpression::MultilineOption);
        QStringList diferentes;
        for (auto it = diferente.globalMatch(s.out); it.hasNext();)
            diferentes << it.next().captured(1);
        // Exactly the altered table: a comparison that also blamed an untouched one would fail
        // here.
        QCOMPARE(diferentes, QStringList{tabela});
        QCOMPARE(tabelasEm(url), 0);
    }

    // A value the server refuses in the middle of a table: the server's message, and the
    // target's connection usable and its database empty.
    void valorRecusadoNoMeio()
    {
        QTemporaryDir dir;
        const QString arquivo = baseGrande(dir, 1000, 30000);
        // SQLite accepts a text in a number column, and PostgreSQL does not. The row is ten before
        // the last, so the load is far along when the server meets it.
        Database::open(arquivo)->Executa(
            QStringLiteral("UPDATE movimento SET Cod_Mat_ID = 'doze' WHERE linha = (SELECT "
                           "max(linha) - 10 FROM movimento)"));
        auto origem = Database::open(arquivo);
        const QString url = Base_Postgres_Vazia(novoNome());
        auto destino = Database::create(url);
        Migration m(*origem);
        // Copied in this process instead of through tarvo-admin, so the exception's text and the
        // state of the target's connection can be examined.
        try {
            m.copyInto(*destino);
            QFAIL("copied a value the server refuses");
        } catch (const DbError& e) {
            QVERIFY2(e.texto().contains(u"\"doze\""), qPrintable(e.texto()));
        }
        // PostgreSQL refuses statements while a load is open or a failed transaction has not been
        // rolled back, so an answer of 2 shows that both were ended.
        QCOMPARE(
            destino->Abre_Consulta(QStringLiteral("SELECT 2 AS n")).first().value(u"n").toInt(), 2);
        // Closes the target before the count, so that what is counted is what outlives the
        // connection.
        destino.reset();
        QCOMPARE(tabelasEm(url), 0);
    }

    void contadoresNoPostgres()
    {
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        // Leaves 190 as the highest code while the file's counter stays at 200.
        Database::open(arquivo)->Executa(
            QStringLiteral("DELETE FROM produtos WHERE COD_MAT > 190"));
        const QString url = Base_Postgres_Vazia(novoNome());
        QCOMPARE(admin({arquivo, url}).codigo, 0);
        auto pg = Database::open(url);
        pg->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('NOVO')"));
        const Rows r = pg->Abre_Consulta(QStringLiteral("SELECT max(cod_mat) AS m FROM produtos"));
        // 201 follows the counter carried over; a counter set from the highest code would have
        // given 191.
        QCOMPARE(r.first().value(u"m").toLongLong(), 201);
    }

    // The stock ledger refuses updates and deletions: its rows go across and back all the
    // same, its counter with them, and the copies keep refusing changes.
    void livroDeEstoqueVaiEVolta()
    {
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        // The same statement runs on the file and on the server, so the two results can be
        // compared directly.
        const QString contagem =
            QStringLiteral("SELECT count(*) AS n, max(id) AS m FROM livro_estoque");
        Rows antes;
        {
            auto base = Database::open(arquivo);
            base->Executa(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                "INSERT INTO livro_estoque (quando, Cod_user, cod_mat, quantidade, tipo, "
                "documento, linha, saldo_apos) SELECT '2026-12-01 10:00:00', 1, 1 + i % 50, "
                "i * 0.25, 'ENTRADA', 'NF ' || i, 1, i FROM n"));
            antes = base->Abre_Consulta(contagem);
        }
        // At least 500, not exactly: the sample base may bring ledger rows of its own.
        QVERIFY(antes.first().value(u"n").toInt() >= 500);
        QString url;
        idaEVolta(arquivo, &url);
        if (QTest::currentTestFailed())
            return;
        auto pg = Database::open(url);
        const Rows depois = pg->Abre_Consulta(contagem);
        QCOMPARE(depois.first().value(u"n").toInt(), antes.first().value(u"n").toInt());
        const qlonglong maior = antes.first().value(u"m").toLongLong();
        QCOMPARE(depois.first().value(u"m").toLongLong(), maior);
        // No id is given, so the server's counter has to supply it, and the check below expects
        // the one after the highest copied.
        pg->Executa(
            QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                           "saldo_apos) VALUES ('2026-12-02 10:00:00', 1, 1, 'ENTRADA', 1)"));
        QCOMPARE(pg->Abre_Consulta(QStringLiteral("SELECT max(id) AS m FROM livro_estoque"))
                     .first()
                     .value(u"m")
                     .toLongLong(),
                 maior + 1);
        QVERIFY_THROWS_EXCEPTION(DbError, pg->Executa(QStringLiteral("DELETE FROM livro_estoque")));
    }

    // A counter behind the largest code (a file edited by hand, an older version's): new
    // records get codes never used, whichever way the data went.
    void contadorAtrasado_data()
    {
        QTest::addColumn<bool>("aoServidor");
        QTest::newRow("file to server") << true;
        QTest::newRow("server to file") << false;
    }
    void contadorAtrasado()
    {
        QFETCH(bool, aoServidor);
        QTemporaryDir dir;
        QString origem, destino;
        // Both branches push the counters of the same three tables back to 3 and leave the
        // addresses in origem and destino; what follows does not depend on the direction.
        if (aoServidor) {
            origem = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
            auto base = Database::open(origem);
            for (const char* sql :
                 {"UPDATE sqlite_sequence SET seq = 3 WHERE name IN ('produtos', 'fornecedor', "
                  "'categoria')"})
                base->Executa(QString::fromLatin1(sql));
            destino = Base_Postgres_Vazia(novoNome());
        } else {
            origem = Cria_Base_Postgres(novoNome(), true);
            auto base = Database::open(origem);
            // After setval to 3 the next code would be 4, one already in use. setval is called
            // through a SELECT, hence Abre_Consulta and not Executa.
            for (const char* sql : {"SELECT setval(pg_get_serial_sequence('produtos', 'cod_mat'), "
                                    "3) AS s",
                                    "SELECT setval(pg_get_serial_sequence('fornecedor', "
                                    "'cod_forne'), 3) AS s",
                                    "SELECT setval(pg_get_serial_sequence('categoria', "
                                    "'cod_cat'), 3) AS s"})
                base->Abre_Consulta(QString::fromLatin1(sql));
            // migrate refuses a server source that another connection has open, as the "aberto"
            // case of recusa shows, so this one is closed first.
            base.reset();
            destino = dir.filePath(QStringLiteral("volta.mdb"));
        }
        const Saida m = admin({origem, destino});
        QVERIFY2(m.codigo == 0, qPrintable(m.err + m.out));
        auto alvo = Database::open(destino);
        // Table, code column and the one text column that the insert below fills.
        for (const auto& [tabela, codigo, campo] :
             {std::tuple{"produtos", "COD_MAT", "descricao"},
              std::tuple{"fornecedor", "cod_forne", "razao"},
              std::tuple{"categoria", "Cod_cat", "descricao"}}) {
            const QString t = QString::fromLatin1(tabela);
            const QString c = QString::fromLatin1(codigo);
            const qlonglong maior =
                alvo->Abre_Consulta(QStringLiteral("SELECT max(%1) AS m FROM %2").arg(c, t))
                    .first()
                    .value(u"m")
                    .toLongLong();
            // If the highest code were 3 or less, the counter would not have been behind and the
            // case would prove nothing.
            QVERIFY(maior > 3);
            alvo->Executa(QStringLiteral("INSERT INTO %1 (%2) VALUES ('NOVO')")
                              .arg(t, QString::fromLatin1(campo)));
            const qlonglong novo =
                alvo->Abre_Consulta(QStringLiteral("SELECT max(%1) AS m FROM %2").arg(c, t))
                    .first()
                    .value(u"m")
                    .toLongLong();
            // A counter copied as it stood would have tried 4, a code already taken.
            QCOMPARE(novo, maior + 1);
        }
    }

    // The connection is cut halfway: nothing of the copy stays in the target.
    void falhaNoMeioDeixaDestinoVazio()
    {
        QTemporaryDir dir;
        auto origem = Database::open(Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true));
        const QString url = Base_Postgres_Vazia(novoNome());
        auto destino = Database::create(url);
        // The address's path is a slash and the database name; mid(1) drops the slash.
        const QString nome = QUrl(url).path().mid(1);
        Migration m(*origem);
        int tabelas = 0;
        // On its third call the callback ends the server processes connected to this database, the
        // copy's among them, from a connection to another database. The copy then fails at its
        // next use of the connection and has to raise DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, m.copyInto(*destino, [&](const QString&) {
            // The name is one of this test's own; the server is stopped for this database.
            if (++tabelas == 3)
                Database::open(Servidor_Postgres())
                    ->Abre_Consulta(QStringLiteral("SELECT count(pg_terminate_backend(pid)) AS n "
                                                   "FROM pg_stat_activity WHERE datname = '%1'")
                                        .arg(nome));
        }));
        destino.reset();
        QCOMPARE(tabelasEm(url), 0);
    }

    void recusa_data()
    {
        // Chooses the branch in recusa that prepares the obstacle; mensagem is the part of the
        // error text that has to name it.
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("destino com tabelas") << "cheio"
                                             << "já tem tabelas";
        QTest::newRow("versão desconhecida") << "versao"
                                             << "versão 99 do esquema";
        QTest::newRow("não é base do Tarvo") << "estranho"
                                             << "não é uma base de dados do Tarvo";
        QTest::newRow("arquivo sendo gravado") << "gravando"
                                               << "sendo gravada por outra estação";
        QTest::newRow("postgres aberto noutra estação") << "aberto"
                                                        << "aberta em outra estação";
        QTest::newRow("arquivo de destino existe") << "existe"
                                                   << "já existe";
        QTest::newRow("destino é um link para onde nada há") << "link"
                                                             << "já existe";
    }
    void recusa()
    {
        QFETCH(QString, caso);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        QString origem = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        QString destino = Base_Postgres_Vazia(novoNome());
        // Declared out here so that the other station's connection, and any transaction it has
        // begun, stays open while migrate runs.
        std::unique_ptr<Database> outra;
        if (caso == u"cheio") {
            destino = Cria_Base_Postgres(novoNome());
        } else if (caso == u"versao") {
            // A version number the program does not know: the copy has to stop and not guess at
            // the layout.
            Database::open(origem)->Executa(
                QStringLiteral("UPDATE tarvo_meta SET valor = '99' WHERE chave = 'versao'"));
        } else if (caso == u"estranho") {
            auto b = Database::open(origem);
            // Without this table the file is still a valid SQLite database, but no longer
            // recognised as one of the program's.
            b->Executa(QStringLiteral("DROP TABLE tarvo_meta"));
        } else if (caso == u"gravando") {
            outra = Database::open(origem);
            outra->begin(); // BEGIN IMMEDIATE: a save in progress
        } else if (caso == u"aberto") {
            origem = Cria_Base_Postgres(novoNome(), true);
            outra = Database::open(origem);
            destino = dir.filePath(QStringLiteral("nova.mdb"));
        } else if (caso == u"existe") {
            destino = dir.filePath(QStringLiteral("ja.mdb"));
            QFile f(destino);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("meu");
        } else if (caso == u"link") {
            // The link points to a file that is never created. QFile::exists follows links and
            // answers false here, so a plain test for existence would take the name as free.
            destino = dir.filePath(QStringLiteral("atalho.mdb"));
            QVERIFY(QFile::link(dir.filePath(QStringLiteral("longe.mdb")), destino));
        }
        const Saida s = admin({origem, destino});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        // What must hold after a refusal depends on the target: an existing file keeps its bytes,
        // an empty server database stays empty, and a file target does not come into being.
        // "cheio" is left out because its tables were there before.
        if (caso == u"existe") {
            QFile f(destino);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("meu"));
        } else if (destino.contains(u"://") && caso != u"cheio") {
            QCOMPARE(tabelasEm(destino), 0);
        } else if (!destino.contains(u"://")) {
            QVERIFY(!QFile::exists(destino));
            // Writing through the link would have created the file at its far end.
            QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("longe.mdb"))));
        }
        // Hidden files are listed too, so a leftover temporary file whose name begins with a dot
        // is also found.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(u".tmp").size(), 0);
    }

    void ensaioNaoGrava()
    {
        QTemporaryDir dir;
        const QString origem = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        const QString url = Base_Postgres_Vazia(novoNome());
        const Saida s = admin({origem, url, QStringLiteral("--dry-run")});
        QCOMPARE(s.codigo, 0);
        // The rehearsal still reads the source and reports the rows per table; 200 is the number
        // of sample materials.
        QVERIFY(s.out.contains(QRegularExpression(QStringLiteral("produtos\\s+200"))));
        QCOMPARE(tabelasEm(url), 0);
        const QString arquivo = dir.filePath(QStringLiteral("nova.mdb"));
        // The same for a file target, which must not even be created empty.
        QCOMPARE(admin({origem, arquivo, QStringLiteral("--dry-run")}).codigo, 0);
        QVERIFY(!QFile::exists(arquivo));
    }

    void gravaRedeIni()
    {
        QTemporaryDir dir;
        const QString origem = Cria_Base_Teste(dir.path(), QStringLiteral("demo.mdb"), true);
        QUrl url(Base_Postgres_Vazia(novoNome()));
        // A password put into the address on purpose, so that the checks below can look for it
        // where it must not appear.
        url.setPassword(QStringLiteral("segredo"));
        const Saida s = admin({origem, url.toString(), QStringLiteral("--write-rede-ini")});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        const QString rede = QDir(home_.path()).filePath(QStringLiteral("rede.ini"));
        const QString caminho = Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), rede);
        // The address is stored as given, less the password.
        QCOMPARE(caminho, url.toString(QUrl::RemovePassword));
        QVERIFY(!s.out.contains(u"segredo"));
        // home_ is shared by the whole class, so the file is taken away again.
        QFile::remove(rede);
    }
};

QTEST_GUILESS_MAIN(TstMigrate)
#include "tst_migrate.moc"
