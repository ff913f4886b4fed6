/*
 * Checks the choice of the program folder in two halves. escolhe() fills a ProgramFolderFacts with
 * invented paths and compares the folder Escolhe_Pasta_Programa() picks, while processoDeTeste()
 * looks at the facts gathered from the running process. In the rows an explicit home wins over the
 * shared folder, an absolute shared folder wins over the user's data folder, and the executable's
 * own folder is taken when it is writable and not installed.
 */
#include "data/ProgramFolder.h"

#include <QtTest>

// Where rede.ini, tarvo.conf and the default data file live, for each way the program
// may have been started.
class TstProgramFolder : public QObject {
    Q_OBJECT

private slots:
    void escolhe_data()
    {
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<bool>("gravavel");
        QTest::addColumn<bool>("instalado");
        QTest::addColumn<QString>("compartilhada");
        QTest::addColumn<QString>("esperada");
        const QString usuario = QStringLiteral("/home/ana/.local/share/Tarvo");
        QTest::newRow("pasta de compilação") << ""
                                             << "/src/tarvo/build/bin" << true << false << ""
                                             << "/src/tarvo/build/bin";
        QTest::newRow("instalado em /usr/bin") << ""
                                               << "/usr/bin" << false << true << "" << usuario;
        // Root can write to /usr/bin, so being writable is not enough to choose it; the installed
        // flag sends the data to the user's folder.
        QTest::newRow("instalado, como root") << ""
                                              << "/usr/bin" << true << true << "" << usuario;
        // The opposite case: not installed, yet unusable because nothing can be written there.
        QTest::newRow("pasta copiada sem escrita")
            << ""
            << "/mnt/cd/tarvo" << false << false << "" << usuario;
        // The closing slash is dropped from the result, as it is for an absolute TARVO_HOME.
        QTest::newRow("pasta da máquina") << ""
                                          << "/usr/bin" << false << true << "/srv/tarvo/"
                                          << "/srv/tarvo";
        // A relative shared folder is skipped, not resolved against the working folder as a
        // relative TARVO_HOME is.
        QTest::newRow("pasta da máquina relativa é ignorada")
            << ""
            << "/usr/bin" << false << true << "tarvo" << usuario;
        QTest::newRow("TARVO_HOME absoluto") << "/dados/tarvo/"
                                             << "/usr/bin" << false << true << "/srv/tarvo"
                                             << "/dados/tarvo";
        // The name is joined to the working folder that escolhe() sets, so h becomes /trabalho/h,
        // ahead of a writable executable folder.
        QTest::newRow("TARVO_HOME relativo, lido uma vez")
            << "h"
            << "/src/tarvo/build/bin" << true << false << ""
            << "/trabalho/h";
        // /trabalho/../h is reduced to /h, so no .. remains in the chosen path.
        QTest::newRow("TARVO_HOME com ..") << "../h"
                                           << "/usr/bin" << false << true << ""
                                           << "/h";
    }
    void escolhe()
    {
        QFETCH(QString, home);
        QFETCH(QString, exe);
        QFETCH(bool, gravavel);
        QFETCH(bool, instalado);
        QFETCH(QString, compartilhada);
        QFETCH(QString, esperada);
        ProgramFolderFacts f;
        f.home = home;
        f.workingFolder = QStringLiteral("/trabalho");
        f.executableFolder = exe;
        f.executableFolderWritable = gravavel;
        f.installed = instalado;
        f.sharedHome = compartilhada;
        f.userDataFolder = QStringLiteral("/home/ana/.local/share/Tarvo");
        QCOMPARE(Escolhe_Pasta_Programa(f), esperada);
    }

    // The real process: a build tree's folder is its own program folder.
    void processoDeTeste()
    {
        const ProgramFolderFacts f = Fatos_Pasta_Programa();
        QCOMPARE(f.executableFolder, QCoreApplication::applicationDirPath());
        // Holds only when the test runs from a build tree; run from an installed location it would
        // fail.
        QVERIFY(!f.installed);
        QVERIFY(f.userDataFolder.endsWith(u"/Tarvo"));
    }
};

QTEST_GUILESS_MAIN(TstProgramFolder)
#include "tst_program_folder.moc"
