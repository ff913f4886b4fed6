#include "support/TestData.h"

#include "data/Database.h"
#include "data/OpenBase.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// A data file made by an older version of the program: opened, it runs this version's
// stored queries (new ones added, changed texts replaced), on both connections.
class TstCatalogueUpgrade : public QObject {
    Q_OBJECT

private slots:
    void abreComAsConsultasDoPrograma_data()
    {
        QTest::addColumn<QString>("mudanca");
        QTest::newRow("a query the old version lacked")
            << "DELETE FROM tarvo_consultas WHERE nome = 'SP_CONSULTA_UNIDADE_PAR'";
        QTest::newRow("an old text")
            << "UPDATE tarvo_consultas SET texto = 'SELECT * FROM UNIDADE WHERE 1 = 0' WHERE "
               "nome = 'SP_CONSULTA_UNIDADE_PAR'";
    }
    void abreComAsConsultasDoPrograma()
    {
        QFETCH(QString, mudanca);
        QTemporaryDir dir;
        const QString arquivo =
            Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), true); // with units
        Database::open(arquivo)->Executa(mudanca);
        const Settings settings(QDir(dir.path()).filePath(QStringLiteral("tarvo.conf")));
        BaseAberta aberta = Abre_Base_Dados(dir.path(), settings);
        for (Database* conexao : {aberta.base.get(), aberta.report.get()}) {
            const Rows r =
                conexao->Consulta_Nomeada(QStringLiteral("SP_CONSULTA_UNIDADE_PAR"),
                                          {{QStringLiteral("punidade"), QStringLiteral("un")}});
            QVERIFY(r.found());
        }
        QVERIFY(!Schema::alinhaCatalogo(*aberta.base));
    }

    // A file already in line is not written.
    void arquivoEmDiaNaoEGravado()
    {
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path());
        QVERIFY(!Schema::alinhaCatalogo(*Database::open(arquivo)));
    }
};

QTEST_GUILESS_MAIN(TstCatalogueUpgrade)
#include "tst_catalogue_upgrade.moc"
