/*
 * Exercises the reading and writing of INI files, the choice of the program folder and the opening
 * of the data file at start-up. Each case builds its own temporary folder, puts rede.ini or a data
 * file there where it needs one, and checks the text returned, the bytes left on disk or the
 * DbError thrown. The cases climb from the parser to the start-up: the rede.ini that Le_Ini reads
 * also decides which file Abre_Base_Dados opens. Environment variables and the current folder
 * belong to the whole process, so a case that changes them has to undo that for the cases after
 * it.
 */
#include "support/TestData.h"

#include "data/Ini.h"
#include "data/OpenBase.h"
#include "data/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// QVERIFY leaves only this helper: a failed open is recorded as a failure, but the calling test
// runs on. Without the Text flag the bytes, \r\n included, land on disk unchanged, and f closes on
// return, before the caller reads the file.
void escreve(const QString& path, const QByteArray& conteudo)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(conteudo);
}

// Gives raw bytes, so that line ends can be compared too. A file that does not open looks the same
// as an empty one.
QByteArray le(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstConfig : public QObject {
    Q_OBJECT

private slots:
    void leIni_data()
    {
        QTest::addColumn<QByteArray>("arquivo");
        QTest::addColumn<QString>("esperado");
        // The \r of the line end must not stay on the value, and backslashes are plain letters,
        // not escapes.
        QTest::newRow("plain") << QByteArray("[Geral]\r\nCaminho=C:\\Dados\\tarvo.mdb\r\n")
                               << "C:\\Dados\\tarvo.mdb";
        // Spaces around the equals sign and at the end of the line are dropped as well.
        QTest::newRow("case of section and key")
            << QByteArray("[GERAL]\ncaminho = /srv/t.mdb \n") << "/srv/t.mdb";
        QTest::newRow("quotes dropped")
            << QByteArray("[Geral]\nCaminho=\"/a b/t.mdb\"\n") << "/a b/t.mdb";
        // Both halves of the match are needed: the key stands in the wrong section, and the right
        // section holds only another key.
        QTest::newRow("other section")
            << QByteArray("[Outra]\nCaminho=x\n[Geral]\nOutro=y\n") << "";
        // The search has to stop at the next header, or the Caminho of [X] would be taken for one
        // of [Geral].
        QTest::newRow("first section only") << QByteArray("[Geral]\nA=1\n[X]\nCaminho=z\n") << "";
        // A caller cannot tell an empty value from a missing key: both give an empty text.
        QTest::newRow("present but empty") << QByteArray("[Geral]\nCaminho=\n") << "";
        QTest::newRow("comment") << QByteArray("[Geral]\n;Caminho=x\n") << "";
        // A longer value is shortened without an error: of 300 letters the first 254 come back.
        QTest::newRow("cut at 254")
            << QByteArray("[Geral]\nCaminho=" + QByteArray(300, 'a') + "\n") << QString(254, u'a');
    }
    void leIni()
    {
        QFETCH(QByteArray, arquivo);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("rede.ini"));
        escreve(ini, arquivo);
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), ini), esperado);
    }

    // A missing file counts as one without the key: empty text and no exception, unlike the
    // oversized file further down, which throws.
    void arquivoAusente()
    {
        QTemporaryDir dir;
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
                        dir.filePath(QStringLiteral("nada.ini"))),
                 QString());
    }

    void gravaIniMantemOResto()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("rede.ini"));
        // No rede.ini exists yet, so this call has to create the file, the section and the key.
        Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), QStringLiteral("/a.mdb"),
                  ini);
        QCOMPARE(Le_Ini(QStringLiteral("geral"), QStringLiteral("CAMINHO"), ini),
                 QStringLiteral("/a.mdb"));
        escreve(ini, "; nota\r\n[Outra]\r\nX=1\r\n[geral]\r\nCaminho=/velho.mdb\r\nY=2\r\n");
        Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), QStringLiteral("/novo.mdb"),
                  ini);
        // Comparing the whole file shows that only the value changed: the header keeps its lower
        // case, no second [Geral] is added, and the comment, the order and the \r\n ends stay.
        QCOMPARE(le(ini),
                 QByteArray("; nota\r\n[Outra]\r\nX=1\r\n[geral]\r\nCaminho=/novo.mdb\r\nY=2\r\n"));
        // [Outra] is not the last section, so the new key must go in before [geral]. Appended to
        // the end of the file, it would belong to [geral] and the next line would read an empty
        // text.
        Grava_Ini(QStringLiteral("Outra"), QStringLiteral("Z"), QStringLiteral("3"), ini);
        QCOMPARE(Le_Ini(QStringLiteral("Outra"), QStringLiteral("Z"), ini), QStringLiteral("3"));
        QCOMPARE(Le_Ini(QStringLiteral("Outra"), QStringLiteral("X"), ini), QStringLiteral("1"));
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Y"), ini), QStringLiteral("2"));
    }

    void gravaIniFalhaEDito()
    {
        QTemporaryDir dir;
        QVERIFY(Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), QStringLiteral("x"),
                          dir.filePath(QStringLiteral("rede.ini"))));
        // The folders nao/existe are not there, so no file can be made. The failure comes back as
        // false, not as an exception.
        QVERIFY(!Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), QStringLiteral("x"),
                           dir.filePath(QStringLiteral("nao/existe/rede.ini"))));
    }

    void iniGrandeDemaisRecusado_data()
    {
        QTest::addColumn<qint64>("tamanho"); // of rede.ini; -1: the endless /dev/zero
        // With iniNoLimiteLido this pins the limit from both sides: exactly Tamanho_Maximo_Ini
        // bytes are read, one more is refused.
        QTest::newRow("one byte over 64 KiB") << qint64(Tamanho_Maximo_Ini + 1);
        QTest::newRow("500 MB, sparse") << qint64(500) * 1000 * 1000;
        // A device reports no useful size and its data never ends, so the reader has to bound the
        // bytes it reads and not only ask for the file's size.
        QTest::newRow("/dev/zero") << qint64(-1);
    }
    void iniGrandeDemaisRecusado()
    {
        QFETCH(qint64, tamanho);
        QTemporaryDir dir;
        QString ini = dir.filePath(QStringLiteral("rede.ini"));
        if (tamanho < 0) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), ini));
        } else {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // A valid key at the very start rules out a refusal for want of the key; resize then
            // stretches the file without writing the bytes in between.
            f.write("[Geral]\nCaminho=/a.mdb\n");
            QVERIFY(f.resize(tamanho));
        }
        try {
            Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), ini);
            QFAIL("read");
        } catch (const DbError& e) {
            QVERIFY2(e.texto().contains(ini) && e.texto().contains(QStringLiteral("64 KiB")),
                     qPrintable(e.texto()));
        }
        // Not rewritten either: the rest of it could not be kept.
        QVERIFY(!Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
                           QStringLiteral("/b.mdb"), ini));
        // An unchanged size shows that the refused write did not cut the file short. The device
        // has no size to compare.
        if (tamanho > 0)
            QCOMPARE(QFileInfo(ini).size(), tamanho);
        // The start-up says so, naming the file.
        const Settings settings(dir.filePath(QStringLiteral("tarvo.conf")));
        QVERIFY_THROWS_EXCEPTION(DbError, Abre_Base_Dados(dir.path(), settings));
    }

    void iniNoLimiteLido()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("rede.ini"));
        QByteArray conteudo = "; " + QByteArray(Tamanho_Maximo_Ini, 'x') + "\n";
        const QByteArray secao = "[Geral]\nCaminho=/a.mdb\n";
        // The cut takes off the filler's own line end, so one is added back. With the 23 bytes of
        // secao that makes the maximum less 24, plus 1, plus 23: exactly the maximum. The key
        // stands in the last bytes, where a reader that stopped early would miss it.
        conteudo = conteudo.left(Tamanho_Maximo_Ini - secao.size() - 1) + "\n" + secao;
        QCOMPARE(conteudo.size(), Tamanho_Maximo_Ini);
        escreve(ini, conteudo);
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), ini),
                 QStringLiteral("/a.mdb"));
    }

    void pastaPrograma()
    {
        // The slash at the end must go; without the variable the folder of the executable is used.
        qputenv("TARVO_HOME", "/opt/tarvo/");
        QCOMPARE(Pasta_Programa(), QStringLiteral("/opt/tarvo"));
        qunsetenv("TARVO_HOME");
        QCOMPARE(Pasta_Programa(), QCoreApplication::applicationDirPath());
    }

    void pastaProgramaRelativa()
    {
        // TARVO_HOME=h, started from the folder above h: the data file is h/tarvo.mdb.
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("h")));
        const QString caminho = Cria_Base_Teste(dir.filePath(QStringLiteral("h")));
        const QString antes = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        qputenv("TARVO_HOME", "h");
        const QString pasta = Pasta_Programa();
        // The variable is removed before the first check, because a failing QCOMPARE returns at
        // once and would leave it set for later cases.
        qunsetenv("TARVO_HOME");
        QCOMPARE(pasta, dir.filePath(QStringLiteral("h")));
        const Settings settings(QDir(pasta).filePath(QStringLiteral("tarvo.conf")));
        QString aberto;
        try {
            aberto = Abre_Base_Dados(pasta, settings).caminho;
        } catch (const DbError& e) {
            // The error text takes the place of the path, so the old current folder is restored
            // first and the failing comparison then shows the message.
            aberto = e.texto();
        }
        QDir::setCurrent(antes);
        QCOMPARE(aberto, caminho);
    }

    void abreBase_data()
    {
        QTest::addColumn<QByteArray>("rede");  // empty: no rede.ini
        QTest::addColumn<QString>("arquivo");  // the data file made in the folder
        QTest::addColumn<QString>("esperado"); // Caminho_Base, relative to the folder
        QTest::newRow("no rede.ini") << QByteArray() << "tarvo.mdb"
                                     << "tarvo.mdb";
        QTest::newRow("empty Caminho") << QByteArray("[Geral]\nCaminho=\n") << "tarvo.mdb"
                                       << "tarvo.mdb";
        // The @ stands for the temporary folder, whose name is known only at run time; abreBase
        // puts it in.
        QTest::newRow("Caminho") << QByteArray("[Geral]\nCaminho=@/dados/outra.mdb\n")
                                 << "dados/outra.mdb"
                                 << "dados/outra.mdb";
    }
    void abreBase()
    {
        QFETCH(QByteArray, rede);
        QFETCH(QString, arquivo);
        QFETCH(QString, esperado);
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("dados"));
        const QString caminho = Cria_Base_Teste(dir.path(), arquivo);
        if (!rede.isEmpty())
            escreve(dir.filePath(QStringLiteral("REDE.INI")),
                    rede.replace('@', dir.path().toUtf8()));
        const Settings settings(dir.filePath(QStringLiteral("tarvo.conf")));
        BaseAberta aberta = Abre_Base_Dados(dir.path(), settings);
        QCOMPARE(aberta.caminho, dir.filePath(esperado));
        QCOMPARE(caminho, dir.filePath(esperado));
        QVERIFY(aberta.report);
        // Both connections must answer, this one through a stored query and the report one through
        // plain SQL.
        QCOMPARE(aberta.base
                     ->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                        {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                     .count(),
                 1);
        QCOMPARE(aberta.report->Abre_Consulta(QStringLiteral("SELECT * FROM tab_dicas")).count(),
                 1);
    }

    void abreBaseFalha_data()
    {
        QTest::addColumn<QByteArray>("conteudo"); // of tarvo.mdb; "-": no file, "@": another
                                                  // program's SQLite file
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QString>("mensagem"); // what the message says besides the file's name
        // Missing needs a marker of its own, since an empty array already means a file of zero
        // bytes.
        QTest::newRow("missing file") << QByteArray("-") << "3024"
                                      << "encontrar o arquivo";
        QTest::newRow("not a data file") << QByteArray(4096, 'x') << "26"
                                         << "não é um arquivo de dados do Tarvo";
        // SQLite opens a file of zero bytes as a valid empty database, so the refusal must come
        // from a check of what the file holds, as it does for the other program's database below.
        QTest::newRow("empty file") << QByteArray() << "3343"
                                    << "não é um arquivo de dados do Tarvo";
        QTest::newRow("another program's database") << QByteArray("@") << "3343"
                                                    << "não é um arquivo de dados do Tarvo";
    }
    void abreBaseFalha()
    {
        QFETCH(QByteArray, conteudo);
        QFETCH(QString, numero);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QStringLiteral("tarvo.mdb"));
        if (conteudo == "@")
            Database::create(arquivo)->Executa(QStringLiteral("CREATE TABLE notas (n int)"));
        else if (conteudo != "-")
            escreve(arquivo, conteudo);
        const Settings settings(dir.filePath(QStringLiteral("tarvo.conf")));
        try {
            Abre_Base_Dados(dir.path(), settings);
            QFAIL("opened");
        } catch (const DbError& e) {
            QCOMPARE(e.numero(), numero);
            QVERIFY2(e.mensagem().contains(arquivo) && e.mensagem().contains(mensagem),
                     qPrintable(e.texto()));
        }
    }

    // A data file without the stored query SP_SENHA is refused when it is opened, not later when
    // somebody logs in.
    void semSpSenha()
    {
        QTemporaryDir dir;
        const QString caminho = Cria_Base_Teste(dir.path());
        Abre_Base_Teste(caminho)->Executa(
            QStringLiteral("DELETE FROM tarvo_consultas WHERE nome = 'SP_SENHA'"));
        const Settings settings(dir.filePath(QStringLiteral("tarvo.conf")));
        QVERIFY_THROWS_EXCEPTION(DbError, Abre_Base_Dados(dir.path(), settings));
    }
};

// Creates a QCoreApplication without a GUI, which applicationDirPath needs.
QTEST_GUILESS_MAIN(TstConfig)
#include "tst_config.moc"
