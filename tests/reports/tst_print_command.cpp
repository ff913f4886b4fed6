// tarvo-admin print: the real program writing each report as PDF from the configured
// database or a named one, without a display; bad requests leave no file behind.
#include "ReportTest.h"

#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace ReportTest;

namespace {

// Runs the built command as a separate process and judges it from outside: by exit status, by what
// it writes to its two output streams, and by the text of the PDF it leaves. One temporary folder
// serves as the program's home for the whole class; initTestCase fills it once with a data file, a
// foreign database and the configuration, and the tests write their PDFs there too. Every run goes
// through Roda, which builds the environment, and the data tables hold the arguments and the
// expected results.
QString Admin()
{
    // An empty variable counts as unset, and the path in the build tree is used.
    const QString custom = qEnvironmentVariable("TARVO_ADMIN");
    return custom.isEmpty() ? QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin") : custom;
}

struct Saida {
    // Stays -1 when a run did not start, did not end in time or crashed. No test expects -1, so
    // each of these fails the comparison.
    int codigo = -1;
    QString out;
    QString err;
};

} // namespace

class TestPrintCommand : public QObject {
    Q_OBJECT

    QTemporaryDir pasta; // the program folder (TARVO_HOME)
    QString arquivo;     // its data file

    QString fontes_; // FONTCONFIG_FILE of the next runs, when set

    // Runs "print" with the given arguments and waits up to 60 seconds. On a timeout or a failed
    // start the default Saida comes back, without any output, and the process still running is
    // killed as p is destroyed.
    Saida Roda(const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!fontes_.isEmpty())
            env.insert(QStringLiteral("FONTCONFIG_FILE"), fontes_);
        // No display at all: the command must not need one.
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(v));
        env.insert(QStringLiteral("TARVO_HOME"), pasta.path());
        p.setProcessEnvironment(env);
        p.start(Admin(), QStringList{QStringLiteral("print")} + args);
        if (!p.waitForFinished(60000))
            return {};
        // The exit code means something only after a normal exit, so a crash is turned into -1.
        return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
                QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromUtf8(p.readAllStandardError())};
    }
    QString Em(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }

private slots:
    void initTestCase()
    {
        // A skip here skips every test of the class.
        if (!QFile::exists(Admin()))
            QSKIP("tarvo-admin is not built");
        arquivo = Cria_Base_Teste(pasta.path(), QStringLiteral("estoque.mdb"));
        auto db = Abre_Base_Teste(arquivo);
        Transaction t(*db);
        // Names run from "Artigo 00" to "Artigo 89", padded so that order by text is order by
        // number. 90 rows need two pages, which the "2/ 2" expected below confirms.
        for (int i = 0; i < 90; ++i)
            Material(*db, QStringLiteral("Artigo %1").arg(i, 2, 10, QChar(u'0')));
        Fornecedor(*db, QStringLiteral("Papelaria Central"));
        Funcionario(*db, 7, QStringLiteral("Ana Souza"), QStringLiteral("Almoxarife"));
        // Material codes start at 1 and the names at 00, so code 3 is "Artigo 02", the text the
        // order's PDF must show.
        Linha(*db, Pedido{12}, 3, QStringLiteral("2,5"));
        t.commit();
        // A valid database with none of the program's tables, for the refusal of another program's
        // file.
        Database::create(Em(QStringLiteral("outro.mdb")))
            ->Executa(QStringLiteral("CREATE TABLE notas (n int)"));
        // The configured database, as the program finds it.
        QFile ini(Em(QStringLiteral("rede.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The text reaches the disk when ini is destroyed at the end of this function, before the
        // first run reads it.
        ini.write("[Geral]\r\nCaminho=estoque.mdb\r\n");
    }

    void relatorios_data()
    {
        // args leaves out the PDF path, which the test adds; esperado lists texts that must come
        // in this order.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("esperado");
        QTest::newRow("produtos") << QStringList{"produtos"}
                                  << QStringList{"Relatório de Materiais", "Artigo 00", "Artigo 01",
                                                 "Artigo 89", "2/ 2"};
        QTest::newRow("fornecedores")
            << QStringList{"fornecedores"}
            << QStringList{"Relatório de Fornecedores", "Papelaria Central", "1/ 1"};
        QTest::newRow("funcionarios")
            << QStringList{"funcionarios"}
            << QStringList{"Relatório de Funcionários", "Ana Souza", "Almoxarife", "1/ 1"};
        QTest::newRow("pedido") << QStringList{"pedido", "12"}
                                << QStringList{"12", "Pedido de Compra", "2,5", "Artigo 02",
                                               "Sem mais, subscrevo-nos,"};
    }
    void relatorios()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, esperado);
        const QString pdf = Em(args.first() + QStringLiteral(".pdf"));
        // The path goes last: "pedido", "12" becomes print pedido 12 <folder>/pedido.pdf.
        const Saida s = Roda(args + QStringList{pdf});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QVERIFY(s.out.contains(pdf));
        const QString texto = Texto_Pdf(pdf);
        QVERIFY2(Em_Ordem(texto, esperado), qPrintable(texto.left(3000)));
    }

    void semAFonte_data() { relatorios_data(); }
    // A machine without Arial or a font of its widths (no fonts-urw-base35): every report
    // still prints each caption whole, in the font that is there, and says why it looks
    // condensed.
    void semAFonte()
    {
        QFETCH(QStringList, args);
        QFETCH(QStringList, esperado);
        const QString dejavu = QStringLiteral("/usr/share/fonts/truetype/dejavu");
        if (!QFileInfo(dejavu).isDir())
            QSKIP("fonts-dejavu-core is not installed");
        QTemporaryDir fontes;
        QFile conf(fontes.filePath(QStringLiteral("fonts.conf")));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Only the DejaVu folder is listed as a font source; the system's rules are included if
        // present, and the cache stays in the temporary folder.
        conf.write(QStringLiteral("<?xml version=\"1.0\"?>\n<fontconfig><dir>%1</dir>"
                                  "<cachedir>%2</cachedir><include ignore_missing=\"yes\">"
                                  "/etc/fonts/conf.d</include></fontconfig>\n")
                       .arg(dejavu, fontes.filePath(QStringLiteral("cache")))
                       .toUtf8());
        // Closed now so that the buffered text is on disk before the program reads it.
        conf.close();
        fontes_ = conf.fileName();
        const QString pdf = Em(args.first() + QStringLiteral("-dejavu.pdf"));
        const Saida s = Roda(args + QStringList{pdf});
        // Cleared before the checks: a failed one returns from the test at once, and later runs
        // would then point at a configuration already removed.
        fontes_.clear();
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        QVERIFY2(s.err.contains(u"AVISO: não há fonte com as medidas de Arial"), qPrintable(s.err));
        QProcess fontesDoPdf;
        fontesDoPdf.start(QStringLiteral("pdffonts"), {pdf});
        // Without pdffonts on the machine the wait fails and this check is passed over. A Nimbus
        // font in the list would mean that the run did not keep to the fonts given above.
        if (fontesDoPdf.waitForFinished())
            QVERIFY2(!fontesDoPdf.readAllStandardOutput().contains("Nimbus"),
                     "not the test's fonts");
        const QString texto = Texto_Pdf(pdf);
        // Here each text need only be present unbroken, in whatever order. The materials list adds
        // two column captions, and the order drops the short "12" and "2,5".
        QStringList inteiros = esperado;
        if (args.first() == u"produtos")
            inteiros << QStringLiteral("Saldo_Atual:") << QStringLiteral("Saldo_Min:");
        if (args.first() == u"pedido")
            inteiros = QStringList{QStringLiteral("Pedido de Compra"), QStringLiteral("Artigo 02"),
                                   QStringLiteral("Sem mais, subscrevo-nos,")};
        for (const QString& t : inteiros)
            QVERIFY2(texto.contains(t), qPrintable(t + u'\n' + texto.left(2000)));
    }

    // --database names another data file than the configured one.
    void outraBase()
    {
        QTemporaryDir outra;
        const QString alvo = Cria_Base_Teste(outra.path(), QStringLiteral("outra.mdb"));
        {
            // The block closes the connection before the program opens the same file.
            auto db = Abre_Base_Teste(alvo);
            Fornecedor(*db, QStringLiteral("Ferragens do Outro"));
        }
        const QString pdf = Em(QStringLiteral("outra.pdf"));
        const Saida s =
            Roda({QStringLiteral("fornecedores"), pdf, QStringLiteral("--database"), alvo});
        QVERIFY2(s.codigo == 0, qPrintable(s.err));
        const QString texto = Texto_Pdf(pdf);
        QVERIFY(texto.contains("Ferragens do Outro"));
        // This supplier exists only in the configured database, so its absence shows that the
        // named file was read in its place.
        QVERIFY(!texto.contains("Papelaria Central"));
    }

    // Status 2 goes with a request that is malformed, and 1 with a well-formed one that cannot be
    // met. A leading @ stands for a file in the test folder, put in by the test.
    void recusados_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("relatório desconhecido")
            << QStringList{"estoque"} << 2 << "relatório desconhecido: estoque";
        QTest::newRow("número inválido")
            << QStringList{"pedido", "doze"} << 2 << "número de pedido inválido: doze";
        QTest::newRow("pedido sem itens")
            << QStringList{"pedido", "99"} << 1 << "o pedido 99 não tem itens gravados";
        QTest::newRow("pedido sem número") << QStringList{"pedido"} << 2 << "uso:";
        QTest::newRow("base que não existe")
            << QStringList{"produtos", "--database", "/nao/existe.mdb"} << 1 << "existe.mdb";
        QTest::newRow("número negativo")
            << QStringList{"pedido", "-1"} << 2 << "número de pedido inválido: -1";
        QTest::newRow("número com sinal")
            << QStringList{"pedido", "+12"} << 2 << "número de pedido inválido: +12";
        QTest::newRow("base de outro programa")
            << QStringList{"produtos", "--database", "@outro.mdb"} << 1
            << "não é um arquivo de dados do Tarvo";
    }
    // A clear message and no file written, nor an old one touched.
    void recusados()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QFETCH(QString, mensagem);
        const QString pdf = Em(QStringLiteral("recusado.pdf"));
        // The row before this one leaves its old file here, which would spoil the check that none
        // is written.
        QFile::remove(pdf);
        QStringList todos = args;
        for (QString& a : todos)
            if (a.startsWith(u'@'))
                a = Em(a.mid(1));
        // The PDF path goes after the report's own arguments: at 2 for "pedido 99", at 1 for
        // "produtos --database ...", ahead of the option. A lone "pedido" also takes it at 1, and
        // so lacks an argument.
        todos.insert(args.first() == u"pedido" && args.size() > 1 ? 2 : 1, pdf);
        Saida s = Roda(todos);
        QCOMPARE(s.codigo, codigo);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QVERIFY(!QFile::exists(pdf));

        QFile antigo(pdf);
        QVERIFY(antigo.open(QIODevice::WriteOnly));
        antigo.write("anterior");
        antigo.close();
        // The same request again, now with a file already at the destination, whose content must
        // survive.
        s = Roda(todos);
        QCOMPARE(s.codigo, codigo);
        QVERIFY(antigo.open(QIODevice::ReadOnly));
        QCOMPARE(antigo.readAll(), QByteArray("anterior"));
        // The pattern also catches leftovers whose names begin with the PDF's, such as a partial
        // file beside it.
        QCOMPARE(QDir(pasta.path()).entryList({"recusado.pdf*"}, QDir::Files),
                 QStringList{"recusado.pdf"});
    }

    // A folder that cannot be written to: a message, exit status 1.
    void saidaImpossivel()
    {
        // The folder "nada" is never created, so the path has no place to be written.
        const Saida s = Roda({QStringLiteral("produtos"), Em(QStringLiteral("nada/lista.pdf"))});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains("lista.pdf"), qPrintable(s.err));
    }
};

// This main creates no GUI application, so the test itself runs without a display, like the
// command it starts.
QTEST_GUILESS_MAIN(TestPrintCommand)
#include "tst_print_command.moc"
