/*
 * Runs Startup from Inicia() to the end of the splash and checks which screens open, in what
 * order, and what the panels and the splash's status say on the way. Inicia() only prepares the
 * main window; splash, login and tips follow from the event loop. Tests that watch those screens
 * therefore install their scripts first, call Inicia(), then wait for a flag set when the splash's
 * exec() returns. Other tests cover starts that are refused: a second instance in the same folder,
 * or a database that cannot be opened. Database flags and rede.ini have to be written before
 * Inicia() reads them.
 */
#include "data/Ini.h"
#include "shell/Frm_Inicial.h"
#include "shell/Frm_Principal.h"
#include "shell/Frm_Senha.h"
#include "shell/Startup.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

namespace {

// SemLinha means the settings table has no row at all, which is not the same as a row that says
// no. The start sequence must treat both alike: no login and no tips.
enum class Ajuste { Ligado, Desligado, SemLinha };

// Pcod is true for Desligado and false for Ligado, the opposite of Ajusta_Dicas.
void Ajusta_Login(Variaveis& ctx, Ajuste a)
{
    // tab_config.login true means: no login.
    if (a == Ajuste::SemLinha)
        ctx.Base->Executa(QStringLiteral("DELETE FROM tab_config"));
    else
        ctx.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                                   {{QStringLiteral("Pcod"), a == Ajuste::Desligado}}, Run::Action);
}

// This flag has its plain sense: Ligado writes true and the tips are shown.
void Ajusta_Dicas(Variaveis& ctx, Ajuste a)
{
    if (a == Ajuste::SemLinha)
        ctx.Base->Executa(QStringLiteral("DELETE FROM tab_dicas"));
    else
        ctx.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_DICA"),
                                   {{QStringLiteral("Pcod"), a == Ajuste::Ligado}}, Run::Action);
}

} // namespace

// Lets the enum travel through addColumn and QFETCH. The macro has to stand at global scope,
// outside the unnamed namespace, and ahead of the class that uses it.
Q_DECLARE_METATYPE(Ajuste)

class TestStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

private slots:
    void init()
    {
        // The default locale belongs to the whole process, so it is put back before each test and
        // none inherits what an earlier one left.
        QLocale::setDefault(QLocale::c());
        t = std::make_unique<TestContext>();
        t->withDatabase();
        t->ctx.Base->Consulta_Nomeada(
            QStringLiteral("SP_SENHA_INC"),
            {{QStringLiteral("Pusuario"), QStringLiteral("MARIA")},
             {QStringLiteral("pNome_Usuario"), QStringLiteral("Maria Silva")},
             {QStringLiteral("pSenha"), QStringLiteral("m1")},
             {QStringLiteral("pnivel"), QStringLiteral("Supervisor")}},
            Run::Action);
    }
    void cleanup() { t.reset(); }

    // The column telas is the complete list of screens expected, in order. sequencia() also reads
    // from it whether a login was due, so a new row needs no further flag.
    void sequencia_data()
    {
        QTest::addColumn<Ajuste>("login");
        QTest::addColumn<Ajuste>("dicas");
        QTest::addColumn<QStringList>("telas");
        QTest::newRow("login, tips") << Ajuste::Ligado << Ajuste::Ligado
                                     << QStringList{"Frm_Inicial", "Frm_Senha", "Frm_dicas"};
        QTest::newRow("login, no tips")
            << Ajuste::Ligado << Ajuste::Desligado << QStringList{"Frm_Inicial", "Frm_Senha"};
        QTest::newRow("no login, tips")
            << Ajuste::Desligado << Ajuste::Ligado << QStringList{"Frm_Inicial", "Frm_dicas"};
        QTest::newRow("no login, no tips")
            << Ajuste::Desligado << Ajuste::Desligado << QStringList{"Frm_Inicial"};
        // Missing rows must neither stop the start nor bring up a login: only the splash remains.
        QTest::newRow("empty tab_config, empty tab_dicas")
            << Ajuste::SemLinha << Ajuste::SemLinha << QStringList{"Frm_Inicial"};
    }
    void sequencia()
    {
        QFETCH(Ajuste, login);
        QFETCH(Ajuste, dicas);
        QFETCH(QStringList, telas);
        Ajusta_Login(t->ctx, login);
        Ajusta_Dicas(t->ctx, dicas);
        // The fake ignores names that are not registered, so without this the tips would never
        // appear in opened.
        t->screens.registerScreen(QStringLiteral("Frm_dicas"), [](Variaveis&, QWidget* parent) {
            auto d = std::make_unique<QDialog>(parent);
            d->setObjectName(QStringLiteral("Frm_dicas"));
            return d;
        });

        Startup inicio(t->ctx);
        bool splashTerminou = false;
        QString statusInicial, statusNoLogin, statusDepois, painelNasDicas;
        QStringList paineisNoLogin;
        // The status is read on both sides of exec(): before it the text is the initial one, after
        // it the last one the splash's timers set.
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            auto& splash = static_cast<Frm_Inicial&>(d);
            statusInicial = splash.Status();
            const int r = d.exec();
            statusDepois = splash.Status();
            splashTerminou = true;
            return r;
        };
        t->screens.scripts[QStringLiteral("Frm_Senha")] = [&](QDialog& d) {
            auto& tela = static_cast<Frm_Senha&>(d);
            // The login has the splash as its parent, which gives access to the status at the very
            // moment the login is open.
            statusNoLogin = static_cast<Frm_Inicial*>(tela.parentWidget())->Status();
            // Taken before OK, while both panels must still be without user and level.
            paineisNoLogin << inicio.principal()->Painel(2) << inicio.principal()->Painel(3);
            tela.txtUser()->setText(QStringLiteral("MARIA"));
            tela.txtSenha()->setText(QStringLiteral("m1"));
            tela.BtnOK_Click();
            return tela.result();
        };
        // The tips are not shown either. The script notes panel 2 at this moment, which proves
        // that the panels were written before the tips opened.
        t->screens.scripts[QStringLiteral("Frm_dicas")] = [&](QDialog&) {
            painelNasDicas = inicio.principal()->Painel(2);
            return int(QDialog::Accepted);
        };

        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QVERIFY(inicio.principal()->isVisible());
        QVERIFY(inicio.principal()->windowState() & Qt::WindowMaximized);
        QCOMPARE(inicio.principal()->Painel(2), QStringLiteral("Usuário :   "));
        // Inicia() shows the main window but opens no screen itself; that starts with the wait
        // below.
        QVERIFY(t->screens.opened.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(splashTerminou, 5000);
        // Compared with retries, which leaves room for a screen that is opened just after the
        // splash's loop has ended.
        QTRY_COMPARE(t->screens.opened, telas);
        QVERIFY(t->messages.boxes.empty());
        QCOMPARE(t->system.ended, 0);
        QCOMPARE(statusInicial, QStringLiteral("Aguarde Iniciando o Sistema ..."));

        const bool pediuLogin = telas.contains(u"Frm_Senha");
        if (pediuLogin) {
            QCOMPARE(statusNoLogin, QStringLiteral("Requisitando Autorização ..."));
            QCOMPARE(statusDepois, QStringLiteral("Autenticando Usuário e Senha..."));
            // Panels are written after the login, by the second timer.
            QCOMPARE(paineisNoLogin, (QStringList{"Usuário :   ", "Nível : "}));
            QCOMPARE(inicio.principal()->Painel(2), QStringLiteral("Usuário : Maria Silva  "));
            QCOMPARE(inicio.principal()->Painel(3), QStringLiteral("Nível : Supervisor"));
            QCOMPARE(t->ctx.Sessao.Usuario, QStringLiteral("MARIA"));
        } else {
            // Without a login the splash goes straight on, so its status keeps the initial text to
            // the end.
            QCOMPARE(statusDepois, QStringLiteral("Aguarde Iniciando o Sistema ..."));
            QCOMPARE(inicio.principal()->Painel(2), QStringLiteral("Usuário :   "));
            QCOMPARE(inicio.principal()->Painel(3), QStringLiteral("Nível : "));
            QVERIFY(t->ctx.Sessao.Usuario.isEmpty());
        }
        // Guarded because painelNasDicas stays empty when no tips are opened, while panel 2 holds
        // at least its label.
        if (telas.contains(u"Frm_dicas"))
            QCOMPARE(painelNasDicas, inicio.principal()->Painel(2));
        QVERIFY(!QApplication::overrideCursor());
        // The splash is shown once.
        QTest::qWait(50);
        QCOMPARE(t->screens.opened, telas);
    }

    // The login flag is not set here, so the test depends on the fresh test database asking for a
    // login. The button is called without showing the dialog, and result() is then Rejected.
    void loginCanceladoEncerra()
    {
        Startup inicio(t->ctx);
        bool fim = false;
        t->screens.scripts[QStringLiteral("Frm_Inicial")] = [&](QDialog& d) {
            const int r = d.exec();
            fim = true;
            return r;
        };
        t->screens.scripts[QStringLiteral("Frm_Senha")] = [&](QDialog& d) {
            static_cast<Frm_Senha&>(d).BtnCancelar_Click();
            return d.result();
        };
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QTRY_VERIFY_WITH_TIMEOUT(fim, 5000);
        QCOMPARE(t->system.ended, 1);
        QVERIFY(t->ctx.Sessao.Usuario.isEmpty());
    }

    // One installation is one program folder. The first Startup has to stay alive for the whole
    // test, as it is what keeps the folder taken.
    void segundaInstancia()
    {
        Startup primeiro(t->ctx);
        QCOMPARE(primeiro.Inicia(), Startup::Resultado::Rodando);
        {
            TestContext outro;
            // Same folder, different context: only the folder makes this the second instance of
            // the first one.
            outro.ctx.Pasta_Programa = t->folder;
            Startup segundo(outro.ctx);
            QCOMPARE(segundo.Inicia(), Startup::Resultado::Outra_Instancia);
            QVERIFY(!segundo.principal());
            // The second start gives up in silence and before the database is touched: no message,
            // no window and no connection.
            QVERIFY(outro.messages.boxes.empty());
            QVERIFY(!outro.ctx.Base);
            // Another folder is another installation.
            TestContext vizinho;
            vizinho.withDatabase();
            Startup terceiro(vizinho.ctx);
            QCOMPARE(terceiro.Inicia(), Startup::Resultado::Rodando);
        }
    }

    // The folder is held for as long as the Startup object lives. Leaving the inner block destroys
    // the first one, and a second start in the same process must then succeed.
    void instanciaLiberadaAoTerminar()
    {
        {
            Startup primeiro(t->ctx);
            QCOMPARE(primeiro.Inicia(), Startup::Resultado::Rodando);
        }
        Startup depois(t->ctx);
        QCOMPARE(depois.Inicia(), Startup::Resultado::Rodando);
    }

    void erroAoAbrirABase()
    {
        // Points rede.ini at a database file that does not exist.
        Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
                  QDir(t->folder).filePath(QStringLiteral("falta.mdb")),
                  QDir(t->folder).filePath(QStringLiteral("rede.ini")));
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Erro_Base);
        // A failed opening leaves no main window behind, and principal() is null. Callers have to
        // look at the result of Inicia() before they use it.
        QVERIFY(!inicio.principal());
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QVERIFY(t->messages.boxes[0].prompt.contains(u" - "));
        QVERIFY(t->screens.opened.isEmpty());
        // The override cursor is global to the application, so it must be gone on the error path
        // too.
        QVERIFY(!QApplication::overrideCursor());
    }

    void abreBaseDoRedeIni_data()
    {
        QTest::addColumn<QString>("conteudo");
        QTest::addColumn<QString>("arquivo");
        // A null text means that no file is written, unlike an empty Caminho, where the file
        // exists but names nothing. Both fall back to the default file in the program folder.
        QTest::newRow("no rede.ini") << QString() << "tarvo.mdb";
        QTest::newRow("empty Caminho") << "[Geral]\nCaminho=\n"
                                       << "tarvo.mdb";
        QTest::newRow("Caminho names another file") << "[Geral]\nCaminho=%1\n"
                                                    << "outra.mdb";
    }
    void abreBaseDoRedeIni()
    {
        QFETCH(QString, conteudo);
        QFETCH(QString, arquivo);
        // Created for every row, so its mere presence in the folder must not get it chosen.
        const QString outra = Cria_Base_Teste(t->folder, QStringLiteral("outra.mdb"));
        if (!conteudo.isNull()) {
            QFile ini(QDir(t->folder).filePath(QStringLiteral("rede.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            // arg() puts the path in place of %1; the text without a placeholder is written
            // unchanged. The file closes at the end of this block, so its content is on disk
            // before Startup reads it.
            ini.write(conteudo.arg(outra).toUtf8());
        }
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QCOMPARE(QFileInfo(t->ctx.Caminho_Base).fileName(), arquivo);
    }

    void formatoDeData_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        QTest::newRow("C locale is changed") << "C"
                                             << "pt_BR";
        QTest::newRow("already dd/MM/yyyy is kept") << "en_GB"
                                                    << "en_GB";
    }
    void formatoDe_data()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        QLocale::setDefault(QLocale(antes));
        Startup::Ajusta_Formato_Data();
        QCOMPARE(QLocale().name(), depois);
        QCOMPARE(QLocale().toString(QDate(2026, 1, 5), QLocale::ShortFormat),
                 QStringLiteral("05/01/2026"));
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
