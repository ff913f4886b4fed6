/*
 * Checks how passwords are encoded and compared, and how the related settings are read.
 * Codifica_Senha() results go to Confere_Senha(), which is also given stored clear text, NULL and
 * malformed hashes. The settings tests write a file in a temporary folder with one Settings
 * object, open it again with a second, and compare the value in effect and the warnings returned.
 * For the database password the file permissions are changed between those two steps, since they
 * decide whether the password is used.
 */
#include "data/Password.h"
#include "data/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TstPassword : public QObject {
    Q_OBJECT

private slots:
    void codificaEConfere()
    {
        // The second argument is the iteration count; it is written into the encoded text, where
        // the $1000$ field is checked below.
        const QString a = Codifica_Senha(QStringLiteral("Sê-cr3t"), 1000);
        const QString b = Codifica_Senha(QStringLiteral("Sê-cr3t"), 1000);
        QVERIFY(a.startsWith(QStringLiteral("$tarvo-pbkdf2-sha256$1000$")));
        QVERIFY(a != b); // a fresh salt each time
        QVERIFY(!a.contains(QStringLiteral("Sê-cr3t")));
        QVERIFY(Senha_Codificada(a));
        QVERIFY(Confere_Senha(QStringLiteral("Sê-cr3t"), a));
        // Both encodings match although they differ, so the comparison must take the salt from the
        // stored text.
        QVERIFY(Confere_Senha(QStringLiteral("Sê-cr3t"), b));
        // Only the case of the first letter differs, which is enough to be refused.
        QVERIFY(!Confere_Senha(QStringLiteral("sê-cr3t"), a));
        QVERIFY(!Confere_Senha(QString(), a));
    }

    void armazenada_data()
    {
        QTest::addColumn<QString>("digitada");
        QTest::addColumn<QVariant>("armazenada");
        QTest::addColumn<bool>("confere");
        // A stored value without the marker is compared as text, exactly: the next two rows differ
        // from it only by case and by a trailing blank, and both fail.
        QTest::newRow("old clear text") << "abc123" << QVariant("abc123") << true;
        QTest::newRow("old clear text, other case") << "ABC123" << QVariant("abc123") << false;
        QTest::newRow("old clear text, trailing blank") << "abc123 " << QVariant("abc123") << false;
        // Here and in the next row the typed text is as empty as the stored one, so a plain
        // comparison would succeed; a user without a password must still be refused.
        QTest::newRow("null never matches") << "" << QVariant() << false;
        QTest::newRow("empty never matches") << "" << QVariant("") << false;
        QTest::newRow("marker with garbage")
            << "x" << QVariant("$tarvo-pbkdf2-sha256$abc") << false;
        QTest::newRow("zero iterations")
            << "x" << QVariant("$tarvo-pbkdf2-sha256$0$AAAA$AAAA") << false;
        // Typed and stored texts are identical, so falling back to a text comparison would accept
        // them. The marker makes the stored value a hash, to be matched only by deriving it from
        // the typed password.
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
        // The replacement must differ from the character already there: an A becomes B and
        // anything else becomes A. A fixed letter would now and then leave the hash unchanged and
        // the test would fail.
        h[last] = h[last] == u'A' ? u'B' : u'A';
        QVERIFY(!Confere_Senha(QStringLiteral("admin"), h));
    }

    void iteracoesDaInstalacao_data()
    {
        QTest::addColumn<QVariant>("configurado"); // invalid: no setting
        QTest::addColumn<int>("usado");
        QTest::addColumn<bool>("aviso");
        QTest::newRow("none") << QVariant() << Iteracoes_Padrao << false;
        QTest::newRow("above the minimum") << QVariant(250000) << 250000 << false;
        QTest::newRow("the minimum") << QVariant(100000) << 100000 << false;
        // One less than the minimum is not raised to 100000: the default replaces it, and a
        // warning says so.
        QTest::newRow("below the minimum") << QVariant(99999) << Iteracoes_Padrao << true;
        QTest::newRow("weak") << QVariant(1234) << Iteracoes_Padrao << true;
        // A text that is no number also gives the default, but without a warning.
        QTest::newRow("not a number") << QVariant("muitas") << Iteracoes_Padrao << false;
    }
    void iteracoesDaInstalacao()
    {
        QFETCH(QVariant, configurado);
        QFETCH(int, usado);
        QFETCH(bool, aviso);
        QTemporaryDir dir;
        Settings s(dir.filePath(QStringLiteral("tarvo.conf")));
        if (configurado.isValid())
            s.setValue(QStringLiteral("security/pbkdf2_iterations"), configurado);
        // A second object reads the file while the first is still alive, so this relies on
        // setValue() having written its value out already.
        const Settings lido(s.file());
        QCOMPARE(lido.iteracoes(), usado);
        const QStringList avisos = lido.avisos();
        QCOMPARE(avisos.size(), aviso ? 1 : 0);
        // The warning has to name the setting, the file and the minimum, which is what someone
        // needs to correct it.
        if (aviso)
            QVERIFY2(avisos.first().contains(u"pbkdf2_iterations") &&
                         avisos.first().contains(lido.file()) && avisos.first().contains(u"100000"),
                     qPrintable(avisos.first()));
    }

    void senhaPostgresLegivelPorOutros_data()
    {
        QTest::addColumn<int>("permissoes");
        QTest::addColumn<bool>("usada");
        QTest::newRow("owner only") << int(QFile::ReadOwner | QFile::WriteOwner) << true;
        QTest::newRow("group may read")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup) << false;
        QTest::newRow("anyone may read")
            << int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther)
            << false;
    }
    void senhaPostgresLegivelPorOutros()
    {
        QFETCH(int, permissoes);
        QFETCH(bool, usada);
        QTemporaryDir dir;
        Settings s(dir.filePath(QStringLiteral("tarvo.conf")));
        s.setValue(QStringLiteral("postgresql/password"), QStringLiteral("s3gredo"));
        // The permissions can be changed only once setValue() has created the file, and must be in
        // place before lido opens it.
        QVERIFY(QFile::setPermissions(s.file(), QFile::Permissions(permissoes)));
        const Settings lido(s.file());
        // Read access for the group alone is enough to have the password ignored; the result is
        // then empty.
        QCOMPARE(lido.senhaPostgres(), usada ? QStringLiteral("s3gredo") : QString());
        const QStringList avisos = lido.avisos();
        QCOMPARE(avisos.size(), usada ? 0 : 1);
        if (!usada) {
            QVERIFY2(avisos.first().contains(lido.file()) && avisos.first().contains(u"chmod 600"),
                     qPrintable(avisos.first()));
            // The warning names the file and the remedy but must not repeat the password.
            QVERIFY(!avisos.first().contains(u"s3gredo"));
        }
    }
};

QTEST_GUILESS_MAIN(TstPassword)
#include "tst_password.moc"
