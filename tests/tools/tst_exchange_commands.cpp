/*
 * Drives tarvo-admin's list export and registry import from outside and checks the result in the
 * files and in the data file. One sample base is created first and then shared, so the import case
 * compares employee counts before and after instead of fixed totals. Exports are judged by their
 * first bytes, wrong command lines by status 2 and a usage text. The import case goes from a
 * refused file to a rehearsal to a real import, and only the last may add rows.
 */
#include "support/TestData.h"

#include "data/Database.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// tarvo-admin export and import run as real processes on a real data file: their exit
// statuses, the files they write, and a refused import changing nothing.
class TstExchangeCommands : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString base;

    struct Saida {
        int codigo = -1;
        QString out, err;
    };
    // TARVO_HOME points into the temporary folder, so the user's own settings play no part. A
    // crash is reported as -1.
    Saida roda(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), dir.path());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"), args);
        p.waitForFinished(120000);
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    // Writes the bytes and returns the full path. The file is closed when f goes out of scope,
    // before the command that reads it starts.
    QString arquivo(const char* nome, const QByteArray& conteudo)
    {
        const QString c = dir.filePath(QString::fromLatin1(nome));
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return c;
    }
    // Opens the base again for each count and so sees what the separate process has committed.
    int funcionarios()
    {
        return Abre_Base_Teste(base)
            ->Abre_Consulta(QStringLiteral("SELECT COUNT(*) AS n FROM funcionario"))
            .first()
            .value(u"n")
            .toInt();
    }

private slots:
    void initTestCase() { base = Cria_Base_Teste(dir.path(), QStringLiteral("t.mdb"), true); }

    void exportLists_data()
    {
        QTest::addColumn<QString>("lista");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("cabecalho");
        QTest::newRow("materials csv") << "produtos"
                                       << "p.csv"
                                       << "Codigo;DESCRICAO;CATEGORIA";
        QTest::newRow("suppliers csv") << "fornecedores"
                                       << "f.csv"
                                       << "Cod;Razao";
        // An empty header marks a format whose first bytes are not readable text.
        QTest::newRow("employees xlsx") << "funcionarios"
                                        << "e.xlsx"
                                        << "";
    }
    void exportLists()
    {
        QFETCH(QString, lista);
        QFETCH(QString, nome);
        QFETCH(QString, cabecalho);
        const QString saida = dir.filePath(nome);
        const Saida s =
            roda({QStringLiteral("export"), lista, saida, QStringLiteral("--database"), base});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QVERIFY(s.out.startsWith(QStringLiteral("Gravado: ")));
        QFile f(saida);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray b = f.readAll();
        // An xlsx is a zip archive and starts with PK. A csv has to start with the UTF-8 byte
        // order mark, directly followed by the header.
        if (cabecalho.isEmpty())
            QVERIFY(b.startsWith("PK")); // a zip
        else
            QVERIFY2(b.startsWith("\xEF\xBB\xBF" + cabecalho.toUtf8()), b.left(80).constData());
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("no list") << QStringList{"export"};
        QTest::newRow("unknown list") << QStringList{"export", "estoque", "x.csv"};
        // The output's extension selects the format, so an unknown one is a mistake in the command
        // line.
        QTest::newRow("unknown format") << QStringList{"export", "produtos", "x.ods"};
        QTest::newRow("unknown option") << QStringList{"export", "produtos", "x.csv", "--bold"};
        QTest::newRow("import without file") << QStringList{"import", "materiais"};
        QTest::newRow("unknown registry") << QStringList{"import", "setores", "x.csv"};
    }
    void wrongCommandLines()
    {
        QFETCH(QStringList, args);
        const Saida s = roda(args);
        QCOMPARE(s.codigo, 2);
        QVERIFY(s.err.contains(u"uso: tarvo-admin"));
    }

    void importAllOrNothing()
    {
        const int antes = funcionarios();
        const QString ruim = arquivo("ruim.csv", "cod_func;nome\n900;Ana\n901;\n");
        Saida s = roda({QStringLiteral("import"), QStringLiteral("funcionarios"), ruim,
                        QStringLiteral("--database"), base});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(u"Linha 3, coluna \"nome\": vazio"), qPrintable(s.err));
        QCOMPARE(funcionarios(), antes);

        const QString bom = arquivo("bom.csv", "cod_func;nome\n900;Ana\n901;Bia\n");
        // The rehearsal reports what would be imported, line by line, and leaves the count alone.
        s = roda({QStringLiteral("import"), QStringLiteral("funcionarios"), bom,
                  QStringLiteral("--dry-run"), QStringLiteral("--database"), base});
        QCOMPARE(s.codigo, 0);
        QVERIFY(s.out.contains(u"Linha 3: Bia - importa"));
        QCOMPARE(funcionarios(), antes);

        s = roda({QStringLiteral("import"), QStringLiteral("funcionarios"), bom,
                  QStringLiteral("--database"), base, QStringLiteral("--quiet")});
        QCOMPARE(s.codigo, 0);
        QCOMPARE(s.out, QString());
        // Exactly Ana and Bia; neither of the two earlier runs contributed a row.
        QCOMPARE(funcionarios(), antes + 2);
    }
};

QTEST_GUILESS_MAIN(TstExchangeCommands)
#include "tst_exchange_commands.moc"
