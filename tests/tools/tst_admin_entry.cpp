#include "support/TestData.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <tuple>

namespace {

struct Saida {
    int codigo = -1;
    QString out;
    QString err;
    QStringList arquivos; // what the folder holds afterwards
};

const QString Build = QStringLiteral(TARVO_BINARY_DIR "/bin");

QByteArray le(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool grava(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool copia(const QString& de, const QString& para)
{
    return QDir().mkpath(QFileInfo(para).path()) && QFile::copy(de, para) &&
           QFile::setPermissions(para, QFile::permissions(de));
}

// Every file under folder, relative, with its size; the text files (.ini, .csv, .conf) with their
// contents too. Data files, backups and PDFs carry salts and dates of their own, so they are
// compared by name.
QStringList conteudo(const QString& folder)
{
    QStringList linhas;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString nome = QDir(folder).relativeFilePath(path);
        const QString sufixo = QFileInfo(path).suffix();
        if (sufixo == u"ini" || sufixo == u"csv" || sufixo == u"conf")
            linhas << nome + u'\n' + QString::fromUtf8(le(path));
        else
            linhas << nome;
    }
    linhas.sort();
    return linhas;
}

Saida roda(const QString& programa, const QStringList& args, const QProcessEnvironment& env,
           const QString& pasta)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(pasta);
    p.start(programa, args);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError()), conteudo(pasta)};
}

// As a user's shell starts it: no TARVO_HOME, and a data folder of the test's own (an installed
// program without TARVO_HOME keeps its files there).
QProcessEnvironment ambienteDoUsuario(const QString& dados)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TARVO_HOME"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dados);
    return env;
}

} // namespace

// tarvo-admin is a small program that runs encode and decode itself and hands every other
// command to the full program by exec: each command must behave as when one program ran them
// all, from the build tree, a copied folder and the installed layout.
class TstAdminEntry : public QObject {
    Q_OBJECT

private slots:
    void entregaComoAntes_data();
    void entregaComoAntes();
    void pastaDoProgramaDaEntrada_data();
    void pastaDoProgramaDaEntrada();
    void instaladoSoComQtCore();
    void semOProgramaCompleto();
    void naoCarregaBibliotecasDaPastaDeTrabalho_data();
    void naoCarregaBibliotecasDaPastaDeTrabalho();
};

void TstAdminEntry::entregaComoAntes_data()
{
    // %D is the row's folder, which holds base.mdb (a data file with sample rows), texto (a text
    // file), bloco (its encoded block) and senha (a password file); TARVO_HOME is %D/home.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("codigo");
    QTest::newRow("nothing") << QStringList{} << 2;
    QTest::newRow("unknown command") << QStringList{"xyz", "a"} << 2;
    QTest::newRow("--help") << QStringList{"--help"} << 0;
    QTest::newRow("help backup") << QStringList{"help", "backup"} << 0;
    QTest::newRow("--version") << QStringList{"--version"} << 0;
    QTest::newRow("check --help") << QStringList{"check", "--help"} << 0;
    QTest::newRow("check, wrong line") << QStringList{"check", "a", "b"} << 2;
    QTest::newRow("check") << QStringList{"check", "%D/base.mdb"} << 0;
    QTest::newRow("check, missing file") << QStringList{"check", "%D/nada.mdb"} << 1;
    QTest::newRow("create") << QStringList{"create", "%D/nova.mdb", "--admin-password-file",
                                           "%D/senha"}
                            << 0;
    QTest::newRow("create, no terminal for the password")
        << QStringList{"create", "%D/nova.mdb"} << 1;
    QTest::newRow("create over a file") << QStringList{"create", "%D/base.mdb"} << 1;
    QTest::newRow("locate") << QStringList{"locate", "%D/base.mdb"} << 0;
    QTest::newRow("backup --quiet")
        << QStringList{"backup", "%D/home", "--database", "%D/base.mdb", "--quiet"} << 0;
    QTest::newRow("backup, wrong line") << QStringList{"backup", "x", "--keep", "0"} << 2;
    QTest::newRow("export") << QStringList{"export", "produtos", "%D/lista.csv", "--database",
                                           "%D/base.mdb"}
                            << 0;
    QTest::newRow("print") << QStringList{"print", "produtos", "%D/lista.pdf", "--database",
                                          "%D/base.mdb"}
                           << 0;
    QTest::newRow("print, unknown report") << QStringList{"print", "xyz", "x.pdf"} << 2;
    QTest::newRow("import --dry-run")
        << QStringList{"import", "materiais", "%D/texto", "--dry-run", "--database", "%D/base.mdb"}
        << 1;
    QTest::newRow("encode") << QStringList{"encode", "%D/texto", "%D/saida"} << 0;
    QTest::newRow("decode") << QStringList{"decode", "%D/bloco", "%D/saida"} << 0;
    QTest::newRow("decode, damaged") << QStringList{"decode", "%D/texto", "%D/saida"} << 1;
    QTest::newRow("encode --help") << QStringList{"encode", "--help"} << 0;
}

// The same exit status, standard output and error, and files, whether tarvo-admin hands the
// command over or the full program runs it itself (each time on a fresh copy of the same folder,
// so that the paths in the messages are the same).
void TstAdminEntry::entregaComoAntes()
{
    QFETCH(QStringList, args);
    QFETCH(int, codigo);
    QTemporaryDir modelo;
    const QString base = Cria_Base_Teste(modelo.path(), QStringLiteral("base.mdb"), true);
    QByteArray texto;
    for (int i = 0; i < 2000; ++i)
        texto += "codigo;descricao\n" + QByteArray::number(i) + ";PARAFUSO\n";
    QVERIFY(grava(modelo.filePath(QStringLiteral("texto")), texto));
    QVERIFY(grava(modelo.filePath(QStringLiteral("senha")), "segredo1\n"));
    QCOMPARE(QProcess::execute(Build + QStringLiteral("/tarvo-admin-full"),
                               {QStringLiteral("encode"), modelo.filePath(QStringLiteral("texto")),
                                modelo.filePath(QStringLiteral("bloco"))}),
             0);
    QVERIFY(QDir(modelo.path()).mkdir(QStringLiteral("home")));

    QTemporaryDir pasta;
    const QStringList linha = args.replaceInStrings(QStringLiteral("%D"), pasta.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVO_HOME"), QStringLiteral("home")); // relative: the cwd's
    const auto prepara = [&] {
        QDir(pasta.path()).removeRecursively();
        QDir().mkpath(pasta.path());
        for (const QString& nome : QDir(modelo.path()).entryList(QDir::Files))
            if (!QFile::copy(modelo.filePath(nome), QDir(pasta.path()).filePath(nome)))
                return false;
        return QDir(pasta.path()).mkdir(QStringLiteral("home"));
    };
    QVERIFY(prepara());
    const Saida entregue = roda(Build + QStringLiteral("/tarvo-admin"), linha, env, pasta.path());
    QVERIFY(prepara());
    const Saida antes = roda(Build + QStringLiteral("/tarvo-admin-full"), linha, env, pasta.path());

    QVERIFY2(antes.codigo == codigo, qPrintable(antes.err));
    QCOMPARE(entregue.codigo, antes.codigo);
    QCOMPARE(entregue.out, antes.out);
    QCOMPARE(entregue.err, antes.err);
    QCOMPARE(entregue.arquivos, antes.arquivos);
}

void TstAdminEntry::pastaDoProgramaDaEntrada_data()
{
    QTest::addColumn<QString>("layout");
    QTest::newRow("copied folder") << QStringLiteral("copied");
    QTest::newRow("run through a link from another folder") << QStringLiteral("linked");
    QTest::newRow("installed (cmake --install)") << QStringLiteral("installed");
}

// Without TARVO_HOME a program outside the system's bin folder keeps rede.ini beside itself: for
// a handed-over command that is beside the tarvo-admin the user ran, not in the private folder
// where the full program sits.
void TstAdminEntry::pastaDoProgramaDaEntrada()
{
    QFETCH(QString, layout);
    QTemporaryDir dir;
    QString entrada;
    QString completo;
    if (layout != u"installed") {
        entrada = dir.filePath(QStringLiteral("tarvo/tarvo-admin"));
        completo = dir.filePath(QStringLiteral("tarvo/tarvo-admin-full"));
        QVERIFY(copia(Build + QStringLiteral("/tarvo-admin"), entrada));
        QVERIFY(copia(Build + QStringLiteral("/tarvo-admin-full"), completo));
    } else {
        const QString prefixo = QStringLiteral(TARVO_INSTALLED_PREFIX);
        if (!QFile::exists(prefixo + QStringLiteral("/bin/tarvo-admin")))
            QSKIP("the installed layout is made by the test tools.install_layout");
        entrada = prefixo + QStringLiteral("/bin/tarvo-admin");
        completo = prefixo + QStringLiteral("/" TARVO_PRIVATE_LIBDIR "/tarvo-admin-full");
        QVERIFY2(QFile::exists(completo), qPrintable(completo));
        QVERIFY(!QFile::exists(prefixo + QStringLiteral("/bin/tarvo-admin-full")));
    }
    QString executado = entrada; // what the user runs
    if (layout == u"linked") {
        // As a link on PATH: the folder is the one of the program linked to, as before.
        executado = dir.filePath(QStringLiteral("links/tarvo-admin"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("links")));
        QVERIFY(QFile::link(entrada, executado));
    }
    const QString pastaEntrada = QFileInfo(entrada).path();
    const QString pastaCompleto = QFileInfo(completo).path();
    QFile::remove(pastaEntrada + QStringLiteral("/rede.ini"));
    QFile::remove(pastaCompleto + QStringLiteral("/rede.ini"));
    const QString base = Cria_Base_Teste(dir.path(), QStringLiteral("base.mdb"));
    const QProcessEnvironment env = ambienteDoUsuario(dir.filePath(QStringLiteral("dados")));

    const Saida s = roda(executado, {QStringLiteral("locate"), base}, env, dir.path());
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    QVERIFY2(s.out.contains(pastaEntrada + QStringLiteral("/rede.ini")), qPrintable(s.out));
    QVERIFY(le(pastaEntrada + QStringLiteral("/rede.ini")).contains(QFile::encodeName(base)));
    QVERIFY(!QFile::exists(pastaCompleto + QStringLiteral("/rede.ini")) ||
            pastaCompleto == pastaEntrada);
    // A command that reads it finds the data file named there.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("bk")));
    const Saida b = roda(executado, {QStringLiteral("backup"), dir.filePath(QStringLiteral("bk"))},
                         env, dir.path());
    QVERIFY2(b.codigo == 0, qPrintable(b.err));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("bk/tarvo_Backup.bk"))));
    QFile::remove(pastaEntrada + QStringLiteral("/rede.ini"));

    // The codec's commands run in tarvo-admin itself, there too.
    const QString texto = dir.filePath(QStringLiteral("texto"));
    QVERIFY(grava(texto, QByteArray("abcabcabd").repeated(1000)));
    QCOMPARE(roda(executado, {QStringLiteral("encode"), texto, texto + QStringLiteral(".bk")}, env,
                  dir.path())
                 .codigo,
             0);
    QCOMPARE(roda(executado,
                  {QStringLiteral("decode"), texto + QStringLiteral(".bk"),
                   texto + QStringLiteral(".de")},
                  env, dir.path())
                 .codigo,
             0);
    QCOMPARE(le(texto + QStringLiteral(".de")), le(texto));
}

// The installed tarvo-admin loads Qt Core and none of the libraries of the other commands.
void TstAdminEntry::instaladoSoComQtCore()
{
    const QString entrada = QStringLiteral(TARVO_INSTALLED_PREFIX "/bin/tarvo-admin");
    if (!QFile::exists(entrada))
        QSKIP("the installed layout is made by the test tools.install_layout");
    QTemporaryDir dir;
    const QString texto = dir.filePath(QStringLiteral("texto"));
    QVERIFY(grava(texto, QByteArray("abcabcabd").repeated(1000)));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), dir.filePath(QStringLiteral("ld")));
    const Saida s = roda(entrada, {QStringLiteral("encode"), texto, texto + QStringLiteral(".bk")},
                         env, dir.path());
    QCOMPARE(s.codigo, 0);
    QByteArray carregadas;
    for (const QString& f : QDir(dir.path()).entryList({QStringLiteral("ld*")}))
        carregadas += le(dir.filePath(f));
    QVERIFY2(carregadas.contains("libQt6Core.so"), carregadas.left(2000).constData());
    for (const char* outra : {"libQt6Gui", "libQt6Widgets", "libQt6Sql", "libQt6PrintSupport",
                              "libsqlite3", "libpq", "libcrypto", "librotex"})
        QVERIFY2(!carregadas.contains(outra), outra);
}

// A tarvo-admin without the full program still runs encode and decode; any other command says
// what is missing and fails.
void TstAdminEntry::semOProgramaCompleto()
{
    QTemporaryDir dir;
    const QString entrada = dir.filePath(QStringLiteral("bin/tarvo-admin"));
    QVERIFY(copia(Build + QStringLiteral("/tarvo-admin"), entrada));
    const QProcessEnvironment env = ambienteDoUsuario(dir.filePath(QStringLiteral("dados")));
    const Saida s =
        roda(entrada, {QStringLiteral("check"), QStringLiteral("x.mdb")}, env, dir.path());
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.err.startsWith(QStringLiteral("tarvo-admin: não foi possível executar ")),
             qPrintable(s.err));
    QVERIFY2(s.err.contains(QStringLiteral("tarvo-admin-full")), qPrintable(s.err));
    QVERIFY2(s.err.contains(QStringLiteral("não está em ") + dir.filePath(QStringLiteral("bin"))),
             qPrintable(s.err));
    QVERIFY(s.out.isEmpty());

    const QString texto = dir.filePath(QStringLiteral("texto"));
    QVERIFY(grava(texto, "abc"));
    QCOMPARE(roda(entrada, {QStringLiteral("encode"), texto, texto + QStringLiteral(".bk")}, env,
                  dir.path())
                 .codigo,
             0);
}

void TstAdminEntry::naoCarregaBibliotecasDaPastaDeTrabalho_data()
{
    const QString instalado = QStringLiteral(TARVO_INSTALLED_PREFIX);
    QTest::addColumn<QString>("programa");
    QTest::addColumn<QStringList>("args");
    for (const auto& [arvore, pasta, privada] :
         {std::tuple{"build", Build, Build},
          std::tuple{"installed", instalado + QStringLiteral("/bin"),
                     instalado + u'/' + QStringLiteral(TARVO_PRIVATE_LIBDIR)}}) {
        const QByteArray nome(arvore);
        QTest::newRow(nome + ", tarvo")
            << pasta + QStringLiteral("/tarvo") << QStringList{"--version"};
        QTest::newRow(nome + ", tarvo-admin")
            << pasta + QStringLiteral("/tarvo-admin") << QStringList{"--version"};
        QTest::newRow(nome + ", a command handed over")
            << pasta + QStringLiteral("/tarvo-admin") << QStringList{"check", "--help"};
        QTest::newRow(nome + ", the full program")
            << privada + QStringLiteral("/tarvo-admin-full") << QStringList{"--version"};
    }
}

// A folder anyone may write to, holding libraries of the names the programs load: started there,
// they load the system's and their own (an empty entry in a run path is the working folder).
void TstAdminEntry::naoCarregaBibliotecasDaPastaDeTrabalho()
{
    QFETCH(QString, programa);
    QFETCH(QStringList, args);
    QTemporaryDir pasta;
    for (const char* nome :
         {"libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6Sql.so.6",
          "libsqlite3.so.0", "libpq.so.5", "librotex.so.1", "libstdc++.so.6", "libc.so.6"})
        QVERIFY(grava(pasta.filePath(QString::fromLatin1(nome)), "not a library\n"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    const Saida s = roda(programa, args, env, pasta.path());
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    QVERIFY2(s.out.contains(u"tarvo"), qPrintable(s.out));
}

QTEST_GUILESS_MAIN(TstAdminEntry)
#include "tst_admin_entry.moc"
