#include "Engines.h"

#include "data/Database.h"
#include "data/DocumentTables.h"
#include "data/Numbering.h"
#include "data/Quantity.h"
#include "data/Schema.h"
#include "data/Stock.h"

#include <QtTest>

// A data file made before the document tables: opening it brings them in, filled from
// the stored lines, and the balances become exact.
class TstDocumentTables : public QObject {
    Q_OBJECT

private slots:
    void arquivoAntigoSeAlinha_data() { addEngineRows(); }
    void arquivoAntigoSeAlinha()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        auto base = novaBase(engine, dir, true);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        QVERIFY(!Alinha_Tabelas_Documentos(*base)); // a file of this version is left alone
        const int notas =
            base->Abre_Consulta(QStringLiteral("SELECT nota_fiscal FROM nota_entrada")).count();
        QVERIFY(notas > 0);
        base->Executa(QStringLiteral("DROP TABLE nota_entrada"));
        if (engine == u"postgres")
            base->Executa(QStringLiteral("ALTER TABLE produtos ALTER COLUMN Saldo_Atual TYPE "
                                         "double precision"));
        Schema::alinhaCatalogo(*base); // as opening the file does
        QCOMPARE(
            base->Abre_Consulta(QStringLiteral("SELECT nota_fiscal FROM nota_entrada")).count(),
            notas);
        QCOMPARE(base->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_NOTA_ENTRADA")).count(), notas);
        Soma_Saldo(*base, QStringLiteral("1"), Quantity::parse(u"0,1").value(),
                   {Lancamento::Entrada});
        QVERIFY(!Alinha_Tabelas_Documentos(*base));
        QVERIFY(Schema::confere(*base).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstDocumentTables)
#include "tst_document_tables.moc"
