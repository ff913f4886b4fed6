#include "data/Password.h"
#include "data/Settings.h"

#include <QTemporaryDir>
#include <QtTest>

class TstPassword : public QObject {
    Q_OBJECT

private slots:
    void codificaEConfere()
    {
        const QString a = Codifica_Senha(QStringLiteral("Sê-cr3t"), 1000);
        const QString b = Codifica_Senha(QStringLiteral("Sê-cr3t"), 1000);
        QVERIFY(a.startsWith(QStringLiteral("$tarvo-pbkdf2-sha256$1000$")));
        QVERIFY(a != b); // a fresh salt each time
        QVERIFY(!a.contains(QStringLiteral("Sê-cr3t")));
        QVERIFY(Senha_Codificada(a));
        QVERIFY(Confere_Senha(QStringLiteral("Sê-cr3t"), a));
        QVERIFY(Confere_Senha(QStringLiteral("Sê-cr3t"), b));
        QVERIFY(!Confere_Senha(QStringLiteral("sê-cr3t"), a));
        QVERIFY(!Confere_Senha(QString(), a));
    }

    void armazenada_data()
    {
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QVariant>("armazenada");
        QTest::addColumn<bool>("confere");
        QTest::newRow("old clear text") << "abc123" << QVariant("abc123") << true;
        QTest::newRow("old clear text, other case") << "ABC123" << QVariant("abc123") << false;
        QTest::newRow("old clear text, trailing blank") << "abc123 " << QVariant("abc123") << false;
        QTest::newRow("null never matches") << "" << QVariant() << false;
        QTest::newRow("empty never matches") << "" << QVariant("") << false;
        QTest::newRow("marker with garbage")
            << "x" << QVariant("$tarvo-pbkdf2-sha256$abc") << false;
        QTest::newRow("zero iterations")
            << "x" << QVariant("$tarvo-pbkdf2-sha256$0$AAAA$AAAA") << false;
        QTest::newRow("hash form typed as clear text")
            << "$tarvo-pbkdf2-sha256$1$AAAA$AAAA" << QVariant("$tarvo-pbkdf2-sha256$1$AAAA$AAAA")
            << false;
    }
    void armazenada()
    {
        QFETCH(QString, digitada);
        QFETCH(QVariant, armazenada);
        QFETCH(bool, confere);
        QCOMPARE(Confere_Senha(digitada, armazenada), confere);
    }

    void hashAlteradoNaoConfere()
    {
        QString h = Codifica_Senha(QStringLiteral("admin"), 1000);
        QVERIFY(Confere_Senha(QStringLiteral("admin"), h));
        const qsizetype last = h.size() - 3; // inside the hash, before any padding
        h[last] = h[last] == u'A' ? u'B' : u'A';
        QVERIFY(!Confere_Senha(QStringLiteral("admin"), h));
    }

    void iteracoesDaInstalacao()
    {
        QTemporaryDir dir;
        Settings s(dir.filePath(QStringLiteral("tarvo.conf")));
        QCOMPARE(s.iteracoes(), Iteracoes_Padrao);
        s.setValue(QStringLiteral("security/pbkdf2_iterations"), 1234);
        QCOMPARE(Settings(s.file()).iteracoes(), 1234);
        s.setValue(QStringLiteral("security/pbkdf2_iterations"), QStringLiteral("muitas"));
        QCOMPARE(Settings(s.file()).iteracoes(), Iteracoes_Padrao);
        QVERIFY(Codifica_Senha(QStringLiteral("x"), s.iteracoes())
                    .contains(QStringLiteral("$600000$")));
    }
};

QTEST_GUILESS_MAIN(TstPassword)
#include "tst_password.moc"
