/*
 * Starts the program on a settings file with a chosen access mode and iteration count, then
 * compares the recorded message boxes with the expected warnings one by one.
 */
#include "data/Settings.h"
#include "shell/Startup.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QTest>

// At start the user hears what is unsafe in the installation's settings, before the database is
// opened with them.
class TestStartupSettings : public QObject {
    Q_OBJECT

private slots:
    void avisaConfiguracoesInseguras_data()
    {
        QTest::addColumn<bool>("outrosLeem");
        QTest::addColumn<int>("iteracoes");
        QTest::addColumn<QStringList>("avisos"); // a text each warning holds
        QTest::newRow("safe") << false << 100000 << QStringList();
        QTest::newRow("password others may read") << true << 100000 << QStringList{"chmod 600"};
        QTest::newRow("weak iterations") << false << 1000 << QStringList{"pbkdf2_iterations"};
        // The order counts, because box i is compared with text i: access to the file first,
        // iterations second. 50000 still draws a warning and 100000 does not, so the limit lies
        // above the one and not above the other.
        QTest::newRow("both") << true << 50000 << QStringList{"chmod 600", "pbkdf2_iterations"};
    }
    void avisaConfiguracoesInseguras()
    {
        QFETCH(bool, outrosLeem);
        QFETCH(int, iteracoes);
        QFETCH(QStringList, avisos);
        TestContext t;
        t.withDatabase();
        t.settings->setValue(QStringLiteral("security/pbkdf2_iterations"), iteracoes);
        t.settings->setValue(QStringLiteral("postgresql/password"), QStringLiteral("s3gredo"));
        // Done after the values are stored, so that the mode applies to the file as Startup will
        // find it.
        QVERIFY(QFile::setPermissions(
            t.settings->file(), outrosLeem ? QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                           : QFile::ReadOwner | QFile::WriteOwner));
        Startup inicio(t.ctx);
        // Warnings do not stop the start: it must reach Rodando in all four rows.
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QCOMPARE(int(t.messages.boxes.size()), avisos.size());
        for (int i = 0; i < avisos.size(); ++i) {
            const auto& box = t.messages.boxes[size_t(i)];
            QCOMPARE(box.icon, MessageService::Exclamation);
            QVERIFY2(box.prompt.contains(avisos[i]) && box.prompt.contains(t.settings->file()),
                     qPrintable(box.prompt));
            // The warning names the file but must never repeat the password stored in it.
            QVERIFY(!box.prompt.contains(u"s3gredo"));
        }
    }
};

QTEST_MAIN(TestStartupSettings)
#include "tst_startup_settings.moc"
