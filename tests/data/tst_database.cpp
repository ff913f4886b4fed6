/*
 * Checks the data layer on SQLite and PostgreSQL: stored queries run by name with converted
 * parameters, rows read by field name, text search, transactions, document numbers and stock
 * balances. A case with an engine column opens a new base through ABRE, writes to it by stored
 * queries and reads the outcome back through the same connection; without a PostgreSQL server its
 * postgres rows are skipped. The base lives in one shared member, which is closed after each row.
 * The cases about query plans, the page cache, file locks and work after a commit use SQLite alone
 * and keep their connections in local variables.
 */
#include "Engines.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Formats.h"
#include "data/Lookups.h"
#include "data/Numbering.h"
#include "data/Stock.h"

#include <QSqlQuery>
#include <QtTest>
#include <stdexcept>

namespace {

const QString Inclui = QStringLiteral("SP_INCLUI_PRODUTO");

// An invalid saldo, the default, leaves pSaldo_Atual out altogether, which is not the same as
// passing an empty text. The order of the list matters: saldoDigitadoVazioMantem removes the first
// two entries and replaces the balance by its position, so pdata and pfunc must stay in front and
// pSaldo_Atual at the end.
Params produto(const QString& descricao, const QVariant& saldo = {},
               const QString& valor = QStringLiteral("1,00"))
{
    Params p = {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
                {QStringLiteral("pfunc"), QStringLiteral("1")},
                {QStringLiteral("Pdescricao"), descricao},
                {QStringLiteral("pcategoria"), QStringLiteral("Limpeza")},
                {QStringLiteral("punidade"), QStringLiteral("UN")},
                {QStringLiteral("pSaldo_Min"), QStringLiteral("2")},
                {QStringLiteral("pconsumo"), true},
                {QStringLiteral("pvalor"), valor}};
    if (saldo.isValid())
        p.push_back({QStringLiteral("pSaldo_Atual"), saldo});
    return p;
}

// The code of the material last inserted.
QString ultimoMaterial(Database& base)
{
    // The highest code is the last insert only while codes grow and nobody else writes to the
    // base. On an empty table MAX still gives one row, with a null.
    const Rows r = base.Abre_Consulta(QStringLiteral("SELECT MAX(COD_MAT) AS m FROM produtos"));
    return r.first().text(u"m");
}

} // namespace

// At most one base is held at a time, in base_. ABRE fills it at the start of a case and cleanup
// empties it, so no case sees the connection of the one before.
class TstDatabase : public QObject {
    Q_OBJECT

private:
    // Declared before base_ and so destroyed after it: the connection is closed before the folder
    // and its files are deleted.
    QTemporaryDir dir_;
    std::unique_ptr<Database> base_;

    // Valid only after ABRE has succeeded; before that base_ is null.
    Database& base() { return *base_; }
    // Needs an engine column, so each case that uses ABRE must have a _data function that adds
    // one. A null base means that the engine is not available, not that the test failed.
    bool abre()
    {
        QFETCH(QString, engine);
        base_ = novaBase(engine, dir_);
        return base_ != nullptr;
    }

// A macro and not a function, because QSKIP has to leave the test itself; inside a helper it would
// leave only the helper.
#define ABRE()                                                                                     \
    if (!abre())                                                                                   \
        QSKIP("no PostgreSQL server in this run");

private slots:
    // Qt Test calls this after each data row, also when the row failed.
    void cleanup()
    {
        base_.reset();
    }

    // Rows is built by hand here, so the rules for names, nulls and formats are checked without an
    // engine.
    void linhasLidasPorNome()
    {
        const Rows r(
            {QStringLiteral("COD_MAT"), QStringLiteral("Saldo_Atual"), QStringLiteral("Data"),
             QStringLiteral("obs")},
            {{7, 12.5, QDate(2026, 1, 5), QVariant()}, {8, 3.0, QVariant(), QStringLiteral("x")}});
        QCOMPARE(r.count(), 2);
        QCOMPARE(r.first().value(u"cod_mat").toInt(), 7);
        // Text uses a decimal comma and drops a fraction that is zero: 12.5 gives 12,5 and 3.0
        // gives 3.
        QCOMPARE(r.text(0, u"SALDO_ATUAL"), QStringLiteral("12,5"));
        QCOMPARE(r.text(1, u"saldo_atual"), QStringLiteral("3"));
        QCOMPARE(r.text(0, u"data"), QStringLiteral("05/01/2026"));
        QCOMPARE(r.text(0, u"obs"), QString());
        // As text a null looks like an empty string; only isNull tells them apart.
        QVERIFY(r[0].isNull(u"obs"));
        try {
            // An unknown field throws and does not read as null, so a misspelt name cannot pass
            // for an empty value.
            r.first().value(u"descricao");
            QFAIL("a field the query did not return was read");
        } catch (const DbError& e) {
            QCOMPARE(e.numero(), QStringLiteral("3265"));
        }
        // Two rows have the indexes 0 and 1, so 2 is the first one out of range.
        QVERIFY_THROWS_EXCEPTION(DbError, r.value(2, u"obs"));
    }

    // Three spellings of the same query and parameter on each engine, six rows in all. PostgreSQL
    // folds only unquoted identifiers and SQLite compares text exactly by default, so neither
    // gives this for names held as data.
    void nomeSemCaixa_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("parametro");
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s SP_SENHA", qPrintable(e)) << e << "SP_SENHA"
                                                        << "Pusuario";
            QTest::addRow("%s SP_senha", qPrintable(e)) << e << "SP_senha"
                                                        << "pusuario";
            QTest::addRow("%s sp_SENHA", qPrintable(e)) << e << "sp_SENHA"
                                                        << "PUSUARIO";
        }
    }
    void nomeSemCaixa()
    {
        ABRE();
        QFETCH(QString, nome);
        QFETCH(QString, parametro);
        const Rows r = base().Consulta_Nomeada(nome, {{parametro, QStringLiteral("ADMIN")}});
        QCOMPARE(r.count(), 1);
        // The ADMIN account, with its level and code 1, is already in a new base; nothing here
        // inserts it.
        QCOMPARE(r.first().text(u"nivel"), QStringLiteral("Administrador"));
        QCOMPARE(r.first().value(u"COD_USER").toInt(), 1);
    }

    void parametroAusenteENulo_data()
    {
        addEngineRows();
    }
    void parametroAusenteENulo()
    {
        ABRE();
        // Without a balance argument pSaldo_Atual is missing from the call. That is no error: the
        // column is stored as null.
        base().Consulta_Nomeada(Inclui, produto(QStringLiteral("Sem saldo")), Run::Action);
        const QString cod = ultimoMaterial(base());
        Rows r = base().Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                         {{QStringLiteral("Pcod"), cod}});
        QVERIFY(r.first().isNull(u"Saldo_Atual"));
        // The price was passed, so it is not null: leaving one parameter out does not touch the
        // others.
        QVERIFY(r.first().isNull(u"Valor") == false);
        // Null counts as zero for the balance pair.
        Soma_Saldo(base(), cod, Quantity::parse(u"5").value(), {Lancamento::Entrada});
        r = base().Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                    {{QStringLiteral("Pcod"), cod}});
        // In plain SQL null + 5 stays null, so 5 shows that the null was turned into zero before
        // the sum.
        QCOMPARE(r.first().value(u"Saldo_Atual").toDouble(), 5.0);
    }

    // One row for each kind of parameter that has its own conversion, plus two for forms that
    // nearly fit.
    void textoQueNaoConverte_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("consulta");
        QTest::addColumn<QString>("parametro");
        QTest::addColumn<QString>("texto");
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s whole number", qPrintable(e)) << e << "SP_SELECT_SENHA_P"
                                                            << "Pcod"
                                                            << "abc";
            // The comma is the decimal sign, so this is a valid number, but a code is neither
            // rounded nor cut to 1.
            QTest::addRow("%s fraction for a code", qPrintable(e)) << e << "SP_SELECT_SENHA_P"
                                                                   << "Pcod"
                                                                   << "1,5";
            // The form is right but February has no day 31; the date must not roll over into
            // March.
            QTest::addRow("%s date", qPrintable(e)) << e << "SP_Mov_Em_retirados"
                                                    << "pdata"
                                                    << "31/02/2026";
            // A typed date is day/month/year. The year-first order is refused, not guessed at.
            QTest::addRow("%s date order", qPrintable(e)) << e << "SP_Mov_Em_retirados"
                                                          << "pdata"
                                                          << "2026-12-22";
            // With two decimal commas the text is no number, and it must not be read as 1,2.
            QTest::addRow("%s quantity", qPrintable(e)) << e << "SP_ATUALIZA_SALDO_ESTOQUE_+"
                                                        << "pqtd"
                                                        << "1,2,3";
            QTest::addRow("%s flag", qPrintable(e)) << e << "SP_ATUALIZA_LOGIN"
                                                    << "Pcod"
                                                    << "talvez";
            // The whole text has to convert; stopping at the x and saving 12,3 would store a wrong
            // price in silence.
            QTest::addRow("%s money", qPrintable(e)) << e << "SP_INCLUI_PRODUTO"
                                                     << "pvalor"
                                                     << "12,3x";
        }
    }
    void textoQueNaoConverte()
    {
        ABRE();
        QFETCH(QString, consulta);
        QFETCH(QString, parametro);
        QFETCH(QString, texto);
        try {
            base().Consulta_Nomeada(consulta, {{parametro, texto}}, Run::Action);
            QFAIL("no error for a text that does not convert");
        } catch (const DbError& e) {
            // The number is the same for every type, so the message has to name the parameter for
            // the user to find the field.
            QCOMPARE(e.numero(), QStringLiteral("3464"));
            QVERIFY(e.mensagem().contains(parametro));
        }
        // Nothing was written on the way.
        QCOMPARE(base().Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos")).count(), 0);
    }

    // A name the base does not know is an error both for a query and for a parameter, on both
    // engines.
    void consultaOuParametroDesconhecido_data()
    {
        addEngineRows();
    }
    void consultaOuParametroDesconhecido()
    {
        ABRE();
        try {
            base().Consulta_Nomeada(QStringLiteral("SP_QUE_NAO_EXISTE"));
            QFAIL("a missing stored query ran");
        } catch (const DbError& e) {
            QCOMPARE(e.numero(), QStringLiteral("3265"));
            // The text of an error is its number, a hyphen between spaces and then the message.
            QVERIFY(e.texto().startsWith(QStringLiteral("3265 - ")));
        }
        // A parameter left out becomes null, so a misspelt one must throw; otherwise the typing
        // error would run the query with a null and nobody would notice.
        QVERIFY_THROWS_EXCEPTION(DbError, base().Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                                                  {{QStringLiteral("Pusuraio"),
                                                                    QStringLiteral("ADMIN")}}));
    }

    void apostrofoEDado_data()
    {
        addEngineRows();
    }
    void apostrofoEDado()
    {
        ABRE();
        const QString razao = QStringLiteral("D'Avila & Filhos Ltda");
        base().Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"),
                                {{QStringLiteral("pRazao"), razao},
                                 {QStringLiteral("pFantasia"), QStringLiteral("D'Avila")}},
                                Run::ActionFailOnError);
        // The prefix is typed in lower case and still finds the name, with the apostrophe treated
        // as an ordinary letter.
        Rows r = Fornecedor_Prefixo(base(), QStringLiteral("d'av"));
        QCOMPARE(r.count(), 1);
        QCOMPARE(r.first().text(u"razao"), razao);
        r = base().Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Consulta_Parametro"),
                                    {{QStringLiteral("pCod_Forne"), r.first().text(u"cod_forne")}});
        QCOMPARE(r.first().text(u"FANTASIA"), QStringLiteral("D'Avila"));
        // An injection attempt is only a description that matches nothing.
        base().Consulta_Nomeada(Inclui, produto(QStringLiteral("Cola")), Run::Action);
        // Cola is in the table so that a condition that came out true for each row would be seen:
        // the count would be 1, not 0.
        QCOMPARE(Produto_Por_Descricao(base(), QStringLiteral("x' OR '1'='1")).count(), 0);
        QCOMPARE(Produto_Prefixo(base(), QStringLiteral("' OR 1=1 --"), true).count(), 0);
        // The password change writes an account whose name has an apostrophe.
        base().Consulta_Nomeada(QStringLiteral("SP_SENHA_INC"),
                                {{QStringLiteral("Pusuario"), QStringLiteral("O'NEIL")},
                                 {QStringLiteral("pSenha"), QStringLiteral("velha")}},
                                Run::Action);
        Grava_Senha(base(), QStringLiteral("O'NEIL"), QStringLiteral("nova"));
        // Reading back under the same name shows that the update found exactly that account.
        QCOMPARE(Senha_Por_Usuario(base(), QStringLiteral("O'NEIL")).first().text(u"Senha"),
                 QStringLiteral("nova"));
        QCOMPARE(Senha_Por_Usuario(base(), QStringLiteral("ADMIN")).count(), 1);
    }

    // The prefixo column picks the function under test: true runs Produto_Prefixo, which lets any
    // text follow the pattern, and false runs Produto_Por_Descricao, which must match the whole
    // description.
    void likeSemCaixaNemAcento_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("padrao");
        QTest::addColumn<bool>("prefixo");
        QTest::addColumn<QStringList>("esperados");
        const QStringList acucar = {QStringLiteral("AÇÚCAR REFINADO")};
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s accented lower case", qPrintable(e))
                << e << "açúcar" << true << acucar;
            // Accents are ignored on both sides: the stored Ç and Ú match a typed c and u.
            QTest::addRow("%s no accents", qPrintable(e)) << e << "acucar r" << true << acucar;
            // A typed % stays a wildcard, so the search also finds REFINADO in the middle of the
            // description.
            QTest::addRow("%s user wildcard %%", qPrintable(e)) << e << "%refin" << true << acucar;
            // The underscore stands for exactly one character, here the á, which must count as one
            // although UTF-8 stores it in two bytes.
            QTest::addRow("%s user wildcard _", qPrintable(e))
                << e << "p_" << true << QStringList{"Pá de lixo"};
            // The star stands for any run of characters, so the description has to end in lixo.
            QTest::addRow("%s like, star", qPrintable(e))
                << e << "*LIXO" << false << QStringList{"Pá de lixo"};
            QTest::addRow("%s like, exact", qPrintable(e))
                << e << "pá de lixo" << false << QStringList{"Pá de lixo"};
            // The description goes on after these letters, so the exact search finds nothing.
            QTest::addRow("%s like, no wildcard added", qPrintable(e))
                << e << "pá de" << false << QStringList{};
            QTest::addRow("%s backslash is a letter", qPrintable(e))
                << e << "c:\\" << true << QStringList{"C:\\TEMP"};
        }
    }
    void likeSemCaixaNemAcento()
    {
        ABRE();
        QFETCH(QString, padrao);
        QFETCH(bool, prefixo);
        QFETCH(QStringList, esperados);
        // Cera fits none of the patterns; it is there to show up if a search returns too much.
        for (const QString& d : {QStringLiteral("AÇÚCAR REFINADO"), QStringLiteral("Pá de lixo"),
                                 QStringLiteral("C:\\TEMP"), QStringLiteral("Cera")})
            base().Consulta_Nomeada(Inclui, produto(d), Run::Action);
        const Rows r =
            prefixo ? Produto_Prefixo(base(), padrao, true) : Produto_Por_Descricao(base(), padrao);
        QStringList achados;
        for (const auto row : r)
            achados << row.text(u"descricao");
        QCOMPARE(achados, esperados);
    }

    // A full scan would return the same rows, only more slowly, so no other case would notice a
    // lost index. SQLite can use one for LIKE only when the pattern starts with fixed letters and
    // the collation of the index suits the comparison.
    void prefixoUsaIndice()
    {
        QTemporaryDir dir;
        auto base = Abre_Base_Teste(Cria_Base_Teste(dir.path()));
        for (const QString& sql :
             {QStringLiteral("EXPLAIN QUERY PLAN SELECT descricao, COD_MAT FROM produtos "
                             "WHERE descricao_chave LIKE :c ORDER BY descricao_chave"),
              QStringLiteral("EXPLAIN QUERY PLAN SELECT razao FROM fornecedor "
                             "WHERE razao_chave LIKE :c")}) {
            const Rows plano =
                base->Abre_Consulta(sql, {{QStringLiteral("c"), QStringLiteral("CAF%")}});
            QStringList passos;
            for (const auto row : plano)
                passos << row.text(u"detail");
            // SQLite writes COVERING when the index alone holds every column the query needs, so
            // either wording will do.
            QVERIFY2(passos.join(u' ').contains(QStringLiteral("USING INDEX")) ||
                         passos.join(u' ').contains(QStringLiteral("USING COVERING INDEX")),
                     qPrintable(passos.join(u'|')));
        }
    }

    void nomesEmOrdemDeLeitura_data()
    {
        addEngineRows();
    }
    // Lists must sort as a reader expects, with case and accents set aside. Plain byte order would
    // give Abacate, Acido, abacaxi, banana, zinco, Ácido: capitals first and the accented letter
    // last.
    void nomesEmOrdemDeLeitura()
    {
        ABRE();
        for (const QString& d :
             {QStringLiteral("banana"), QStringLiteral("Ácido"), QStringLiteral("zinco"),
              QStringLiteral("Abacate"), QStringLiteral("abacaxi"), QStringLiteral("Acido")})
            base().Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                    {{QStringLiteral("Pdescricao"), d}}, Run::Action);
        QStringList ordem;
        for (const auto row :
             base().Abre_Consulta(QStringLiteral("SELECT * fROM categoria order by descricao")))
            ordem << row.text(u"descricao");
        // The two names part only at the sixth letter, t before x, so a sort that looked at case
        // first would separate them.
        QCOMPARE(ordem.mid(0, 2), (QStringList{"Abacate", "abacaxi"}));
        // Acido and Ácido differ by the accent alone and their order is left open, so the pair is
        // compared as a set.
        QCOMPARE(QSet<QString>(ordem.begin() + 2, ordem.begin() + 4),
                 (QSet<QString>{"Acido", "Ácido"}));
        QCOMPARE(ordem.mid(4), (QStringList{"banana", "zinco"}));
        // Equality stays exact.
        QCOMPARE(
            base()
                .Abre_Consulta(QStringLiteral("SELECT Cod_cat FROM categoria WHERE descricao = :d"),
                               {{QStringLiteral("d"), QStringLiteral("acido")}})
                .count(),
            0);
    }

    void transacaoDesfeita_data()
    {
        addEngineRows();
    }
    void transacaoDesfeita()
    {
        ABRE();
        // Counts on the same connection, which would also see rows not yet committed, so a zero
        // means that the insert was really undone.
        auto categorias = [&] {
            return base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_Categoria")).count();
        };
        try {
            Transaction t(base());
            base().Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                    {{QStringLiteral("Pdescricao"), QStringLiteral("A")}},
                                    Run::Action);
            // The x does not convert to a code and throws here, after a good insert and before the
            // commit. The destructor of t then has to roll the insert back.
            base().Consulta_Nomeada(QStringLiteral("SP_SELECT_SENHA_P"),
                                    {{QStringLiteral("Pcod"), QStringLiteral("x")}});
            t.commit();
        } catch (const DbError&) {
        }
        QCOMPARE(categorias(), 0);
        QVERIFY(!base().inTransaction());

        // An inner failure undoes the outer work too, and the outer commit says so.
        Transaction fora(base());
        base().Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                {{QStringLiteral("Pdescricao"), QStringLiteral("B")}}, Run::Action);
        {
            // Ends at once without a commit, which counts as a failure of the inner work. Both
            // objects share one transaction of the database, so the outer one cannot be kept
            // either.
            Transaction dentro(base());
        }
        QVERIFY_THROWS_EXCEPTION(DbError, fora.commit());
        QCOMPARE(categorias(), 0);

        // fora is still in scope here. Its failed commit must have ended the transaction already,
        // or this one would only nest inside it and could not be committed.
        Transaction ok(base());
        base().Consulta_Nomeada(QStringLiteral("SP_Inclui_Categoria"),
                                {{QStringLiteral("Pdescricao"), QStringLiteral("C")}}, Run::Action);
        ok.commit();
        QCOMPARE(categorias(), 1);
    }

    void numeracao_data()
    {
        addEngineRows();
    }
    void numeracao()
    {
        ABRE();
        // Each kind of document has a counter of its own that starts at zero, so the draws for
        // Movimento do not move the one for Solicitacao.
        QCOMPARE(Proximo_Numero(base(), Documento::Movimento), 1);
        QCOMPARE(Proximo_Numero(base(), Documento::Movimento), 2);
        QCOMPARE(Proximo_Numero(base(), Documento::Solicitacao), 1);
        Rows r =
            base().Consulta_Nomeada(QStringLiteral("SP_PROX_Numero_CONSULTA"), {}, Run::Dynaset);
        // The field holds the last number handed out, not the next one: after two draws it is 2,
        // and for a kind not yet drawn it is 0.
        QCOMPARE(r.first().value(u"ProximoNumeroMovimento").toInt(), 2);
        QCOMPARE(r.first().value(u"ProximoNumeroPedido").toInt(), 0);

        // Drawn inside a save that fails: the number goes back with everything else.
        {
            // t is never committed, so its end rolls the counter back and the draw after the block
            // gives 1 again, leaving no gap.
            Transaction t(base());
            QCOMPARE(Proximo_Numero(base(), Documento::Pedido), 1);
        }
        QCOMPARE(Proximo_Numero(base(), Documento::Pedido), 1);

        // A typed invoice number is never drawn again.
        base().Consulta_Nomeada(QStringLiteral("SP_Estoque_Entrada_INC"),
                                {{QStringLiteral("pnota_fiscal"), QStringLiteral("41")},
                                 {QStringLiteral("PCod_produto"), QStringLiteral("1")}},
                                Run::Action);
        // No invoice number was drawn in this case before, so a plain step of the counter would
        // give 1. The saved 41 has to be taken into account to reach 42.
        QCOMPARE(Proximo_Numero(base(), Documento::NotaFiscal), 42);
    }

    void saldo_data()
    {
        QTest::addColumn<QString>("engine");
        // An invalid variant leaves the balance out of the insert, so the row starts with a null.
        QTest::addColumn<QVariant>("inicial");
        QTest::addColumn<QString>("entra");
        QTest::addColumn<QString>("sai");
        QTest::addColumn<double>("esperado");
        for (const QString& e : {QStringLiteral("sqlite"), QStringLiteral("postgres")}) {
            QTest::addRow("%s null plus 5", qPrintable(e)) << e << QVariant() << "5"
                                                           << "" << 5.0;
            // A withdrawal larger than the stock is not refused: 10 - 12,5 = -2,5.
            QTest::addRow("%s more out than in goes negative", qPrintable(e))
                << e << QVariant("10") << ""
                << "12,5" << -2.5;
            // Both movements apply, the entry first: 3 + 0,25 - 1 = 2,25.
            QTest::addRow("%s fractions", qPrintable(e)) << e << QVariant("3") << "0,25"
                                                         << "1" << 2.25;
            // The dot groups thousands and is no decimal sign: 1000 + 1234,5 = 2234,5. Read as a
            // decimal point, the opening balance would be 1.
            QTest::addRow("%s thousands", qPrintable(e)) << e << QVariant("1.000") << "1.234,5"
                                                         << "" << 2234.5;
        }
    }
    void saldo()
    {
        ABRE();
        QFETCH(QVariant, inicial);
        QFETCH(QString, entra);
        QFETCH(QString, sai);
        QFETCH(double, esperado);
        base().Consulta_Nomeada(Inclui, produto(QStringLiteral("Item"), inicial), Run::Action);
        const QString cod = ultimoMaterial(base());
        // An empty text in the table means that this movement does not take place; it is never
        // parsed.
        if (!entra.isEmpty())
            Soma_Saldo(base(), cod, Quantity::parse(entra).value(), {Lancamento::Entrada});
        if (!sai.isEmpty())
            Subtrai_Saldo(base(), cod, Quantity::parse(sai).value(), {Lancamento::Retirada});
        const Rows r = base().Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                               {{QStringLiteral("Pcod"), cod}});
        QCOMPARE(r.first().value(u"Saldo_Atual").toDouble(), esperado);
    }

    void saldoDigitadoVazioMantem_data()
    {
        addEngineRows();
    }
    // An update with an empty balance keeps the stored one, and an update with a number replaces
    // it.
    void saldoDigitadoVazioMantem()
    {
        ABRE();
        base().Consulta_Nomeada(Inclui, produto(QStringLiteral("Item"), QStringLiteral("7")),
                                Run::Action);
        const QString cod = ultimoMaterial(base());
        // A variant that holds an empty string is still valid, so here produto() does pass
        // pSaldo_Atual, with no text in it.
        Params p = produto(QStringLiteral("Item novo"), QStringLiteral(""));
        p.erase(p.begin(), p.begin() + 2); // no pdata, pfunc on update
        p.push_back({QStringLiteral("pcod_mat"), cod});
        base().Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_PRODUTO"), p, Run::Action);
        Rows r = base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_PAR"),
                                         {{QStringLiteral("pcod_mat"), cod}});
        QCOMPARE(r.first().text(u"descricao"), QStringLiteral("Item novo"));
        // The description changed in the same update, so the 7 was kept on purpose and not because
        // the update found no row.
        QCOMPARE(r.first().value(u"Saldo_Atual").toDouble(), 7.0);
        p.back() = {QStringLiteral("pcod_mat"), cod};
        // Positions count from the end: of the nine entries two were removed and the code was
        // added, so pcod_mat is the last of eight and pSaldo_Atual the one before it.
        p[p.size() - 2] = {QStringLiteral("pSaldo_Atual"), QStringLiteral("3,5")};
        base().Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_PRODUTO"), p, Run::Action);
        r = base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_PAR"),
                                    {{QStringLiteral("pcod_mat"), cod}});
        QCOMPARE(r.first().value(u"Saldo_Atual").toDouble(), 3.5);
    }

    void valoresETipos_data()
    {
        addEngineRows();
    }
    // Takes values of each type through the base and back, and checks both the type that returns
    // and the text shown for it.
    void valoresETipos()
    {
        ABRE();
        base().Consulta_Nomeada(Inclui,
                                produto(QStringLiteral("Caro"), {}, QStringLiteral("R$ 1.234,56")),
                                Run::Action);
        const QString cod = ultimoMaterial(base());
        Rows r = base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_PAR"),
                                         {{QStringLiteral("pcod_mat"), cod}});
        // The currency sign and the dot were taken off on the way in: the field reads as a number,
        // 1234.56, and the format puts them back.
        QCOMPARE(Formata(r.first().value(u"Valor").toDouble(), u"R$ ###,###,##0.00"),
                 QStringLiteral("R$ 1.234,56"));
        // SQLite has no boolean type and stores flags as integers, so the layer must convert them.
        // The check of the type is what tells true from a plain 1.
        QCOMPARE(r.first().value(u"consumo").typeId(), QMetaType::Bool);
        QVERIFY(r.first().value(u"consumo").toBool());
        // Dates come back as dates, shown day/month/year.
        r = base().Consulta_Nomeada(QStringLiteral("SP_CONSULTA_PRODUTO_DATA"),
                                    {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")}});
        // This is the date that produto() passes as pdata, so exactly the one material is found.
        QCOMPARE(r.count(), 1);
        // The input is loose on purpose: spaces around a code and a day and month of one digit are
        // accepted.
        base().Consulta_Nomeada(QStringLiteral("SP_Movimento_inc"),
                                {{QStringLiteral("PID"), 1},
                                 {QStringLiteral("pRetirado_por_ID"), QStringLiteral(" 7 ")},
                                 {QStringLiteral("pdata"), QStringLiteral("5/1/2027")},
                                 {QStringLiteral("pCod_Mat_ID"), cod},
                                 {QStringLiteral("pqtd"), QStringLiteral("2")}},
                                Run::Action);
        r = base().Consulta_Nomeada(QStringLiteral("SP_Mov_Em_Aberto"));
        // Day first: 5/1/2027 is the 5th of January, not the 1st of May.
        QCOMPARE(r.first().value(u"Data").toDate(), QDate(2027, 1, 5));
        QCOMPARE(r.first().text(u"Data"), QStringLiteral("05/01/2027"));
        // Return and reopen are each other's inverse.
        base().Consulta_Nomeada(
            QStringLiteral("SP_DEVOLUCAO_MATERIAL"),
            {{QStringLiteral("PID"), 1}, {QStringLiteral("pCod_Mat_ID"), cod.toInt()}},
            Run::Action);
        QCOMPARE(base().Consulta_Nomeada(QStringLiteral("SP_Mov_Em_Aberto")).count(), 0);
        // The returned movement is now listed here instead, under its own date.
        QCOMPARE(base()
                     .Consulta_Nomeada(QStringLiteral("SP_Mov_Em_retirados"),
                                       {{QStringLiteral("pdata"), QStringLiteral("05/01/2027")}})
                     .count(),
                 1);
        // The codes go in as text here and went in as integers for the return; both forms must
        // reach the same row.
        base().Consulta_Nomeada(
            QStringLiteral("SP_MATERIAL_em_Aberto"),
            {{QStringLiteral("PID"), QStringLiteral("1")}, {QStringLiteral("pCod_Mat_ID"), cod}},
            Run::Action);
        QCOMPARE(base().Consulta_Nomeada(QStringLiteral("SP_Mov_Em_Aberto")).count(), 1);
        // Flags.
        base().Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                                {{QStringLiteral("Pcod"), true}}, Run::Action);
        QCOMPARE(base()
                     .Abre_Consulta(QStringLiteral("SELECT * FROM tab_config"))
                     .first()
                     .value(u"login"),
                 QVariant(true));
        // Nothing in this case writes to tab_dicas; the flag is the one a new base starts with.
        QCOMPARE(base()
                     .Abre_Consulta(QStringLiteral("SELECT * FROM tab_dicas"))
                     .first()
                     .value(u"proxima"),
                 QVariant(true));
    }

    // Every connection gets a page cache that holds the file: a save into a long history would
    // otherwise spill dirty index pages to the file in the middle of its transaction.
    void cacheDoTamanhoDoArquivo()
    {
        const QString alvo = novoAlvo(QStringLiteral("sqlite"), dir_);
        // Opened while the file is still small and kept open, to see later whether it follows the
        // growth.
        std::unique_ptr<Database> antiga = Database::open(alvo);
        {
            std::unique_ptr<Database> b = Database::open(alvo);
            // SQLite reads a negative cache_size as KiB and a positive one as a number of pages,
            // hence the minus sign here and below.
            QCOMPARE(b->Abre_Consulta(QStringLiteral("PRAGMA cache_size"))
                         .first()
                         .value(u"cache_size")
                         .toLongLong(),
                     -Dialect::sqliteCacheKiB(QFileInfo(alvo).size()));
            b->Executa(QStringLiteral("CREATE TABLE enchimento (b BLOB)"));
            // 3000 blobs of 8000 bytes make 24,000,000 bytes, more than the 20 MiB (20,971,520
            // bytes) checked below.
            b->Executa(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < 3000) INSERT INTO enchimento "
                                      "SELECT randomblob(8000) FROM n"));
        }
        const qint64 tamanho = QFileInfo(alvo).size();
        QVERIFY(tamanho > 20 << 20);
        // A connection opened before the file grew follows it at its next transaction.
        antiga->begin();
        QCOMPARE(antiga->Abre_Consulta(QStringLiteral("PRAGMA cache_size"))
                     .first()
                     .value(u"cache_size")
                     .toLongLong(),
                 -Dialect::sqliteCacheKiB(tamanho));
        antiga->rollback();
        antiga.reset();
        std::unique_ptr<Database> grande = Database::open(alvo);
        const qint64 kib = -grande->Abre_Consulta(QStringLiteral("PRAGMA cache_size"))
                                .first()
                                .value(u"cache_size")
                                .toLongLong();
        QVERIFY2(kib * 1024 > tamanho, qPrintable(QString::number(kib)));
        QCOMPARE(kib, Dialect::sqliteCacheKiB(tamanho));
        // Bounded for a very large file, never below the engine's own default.
        QCOMPARE(Dialect::sqliteCacheKiB(qint64(64) << 30), 512 * 1024);
        // An empty file still gets 2048 KiB, just above the 2000 KiB that SQLite normally takes by
        // itself.
        QCOMPARE(Dialect::sqliteCacheKiB(0), 2048);
    }
    // A failed write that names the file (here its journal cannot be made: its name leads
    // into a missing folder) is explained without
    // opening the file: closing a descriptor of it would let go of the locks this program's other
    // connections hold, and another workstation could commit under their reads.
    void mensagemDoArquivoMantemAsTravas()
    {
        const QString alvo = novoAlvo(QStringLiteral("sqlite"), dir_);
        std::unique_ptr<Database> leitor = Database::open(alvo);
        std::unique_ptr<Database> escritor = Database::open(alvo);
        QSqlQuery leitura(leitor->connection());
        QVERIFY(leitura.exec(QStringLiteral("BEGIN")));
        // BEGIN alone takes no lock in SQLite. Fetching the first row takes the shared lock, which
        // then lasts until the transaction ends.
        QVERIFY(leitura.exec(QStringLiteral("SELECT count(*) FROM categoria")) && leitura.next());
        // SQLite names its rollback journal after the data file with this ending, so a link of
        // that name that leads nowhere makes the write fail when the journal is created.
        const QString diario = alvo + QStringLiteral("-journal");
        QVERIFY(QFile::link(dir_.filePath(QStringLiteral("falta/diario")), diario));
        QString erro;
        try {
            escritor->Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES ('A')"));
        } catch (const DbError& e) {
            erro = e.texto();
        }
        QVERIFY2(!erro.isEmpty(), "the write should have failed");
        // Removes the link, not its target. Left in place, it would stop the other process as
        // well, and the refusal below would no longer prove that the lock is held.
        QVERIFY(QFile::remove(diario));
        // Another process's save, which does not wait for the file.
        const auto grava = [&] {
            return Grava_Em_Outro_Processo(
                alvo, QStringLiteral("INSERT INTO categoria (descricao) VALUES ('B')"));
        };
        const QString recusa = grava();
        QVERIFY2(recusa.contains(u"locked"), qPrintable(recusa));
        leitura.finish();
        // Ends the read and lets go of the shared lock. The same save then succeeds, so it was
        // this lock alone that refused it before.
        QVERIFY(leitura.exec(QStringLiteral("ROLLBACK")));
        QCOMPARE(grava(), QString());
    }
    // Work that follows a commit cannot make the kept transaction look failed (a caller would
    // retry it and save twice); a rolled-back transaction runs none of it.
    void depoisDoCommitNaoFalhaOCommit()
    {
        const QString alvo = novoAlvo(QStringLiteral("sqlite"), dir_);
        std::unique_ptr<Database> base = Database::open(alvo);
        int feitas = 0;
        base->begin();
        base->Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES ('DESFEITA')"));
        // Belongs to the transaction that is rolled back next, so it must be dropped and not be
        // left waiting for the commit further down.
        base->afterCommit([&] { ++feitas; });
        base->rollback();
        base->begin();
        base->Executa(QStringLiteral("INSERT INTO categoria (descricao) VALUES ('GUARDADA')"));
        // Throws something other than a DbError. commit() must not let it out, and the work
        // registered after it must still run.
        base->afterCommit([] { throw std::runtime_error("falhou depois"); });
        base->afterCommit([&] { ++feitas; });
        base->commit();
        // Only the last piece of work counts. 2 would mean that the rolled-back one ran too, and 0
        // that the exception stopped the rest.
        QCOMPARE(feitas, 1);
        QCOMPARE(base->Abre_Consulta(QStringLiteral("SELECT descricao FROM categoria WHERE "
                                                    "descricao IN ('DESFEITA', 'GUARDADA')"))
                     .first()
                     .text(u"descricao"),
                 QStringLiteral("GUARDADA"));
        // The transaction is over although work after its commit threw, so the connection is ready
        // for the next one.
        QVERIFY(!base->inTransaction());
    }
};

QTEST_GUILESS_MAIN(TstDatabase)
#include "tst_database.moc"
