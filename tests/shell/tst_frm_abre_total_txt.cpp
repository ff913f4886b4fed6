#include "data/Ini.h"
#include "shell/Frm_Abre_Total_Txt.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"
#include "support/TestData.h"

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestFrmAbreTotalTxt : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    QString Rede_Ini() const { return QDir(t->folder).filePath(QStringLiteral("rede.ini")); }
    QLineEdit* txtArquivo(Frm_Abre_Total_Txt& tela) const
    {
        return tela.findChild<QLineEdit*>(QStringLiteral("txtArquivo"));
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void escolhe_data()
    {
        QTest::addColumn<QString>("escolhido");
        QTest::addColumn<QString>("mostrado");
        QTest::newRow("a file") << "/dados/Tarvo.mdb"
                                << "/dados/Tarvo.mdb";
        QTest::newRow("cancelled") << ""
                                   << "";
    }
    void escolhe()
    {
        QFETCH(QString, escolhido);
        QFETCH(QString, mostrado);
        Frm_Abre_Total_Txt tela(t->ctx);
        QVERIFY(txtArquivo(tela)->isReadOnly());
        QVERIFY(txtArquivo(tela)->text().isEmpty());
        tela.Escolhe_Arquivo = [&](QWidget*) { return escolhido; };
        tela.cmdEscolhe_Click();
        QCOMPARE(txtArquivo(tela)->text(), mostrado);
        QVERIFY(!QFile::exists(Rede_Ini()));
    }

    void salvaEProximaAberturaUsa_data()
    {
        QTest::addColumn<bool>("escolhe");
        QTest::newRow("chosen file") << true;
        QTest::newRow("nothing chosen: default file") << false;
    }
    void salvaEProximaAberturaUsa()
    {
        QFETCH(bool, escolhe);
        QTemporaryDir outraPasta;
        const QString outra = Cria_Base_Teste(outraPasta.path(), QStringLiteral("Tarvo.mdb"));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [&](QWidget*) { return outra; };
        if (escolhe)
            tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();

        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Rede_Ini()),
                 escolhe ? outra : QString());
        QCOMPARE(t->system.beeps, 2);
        QCOMPARE(int(t->messages.boxes.size()), 2);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Arquivo salvo com Sucesso!"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Exclamation);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(t->messages.boxes[1].prompt,
                 QStringLiteral("Este sistema sera fechado para realizar as novas alteracoes!"));
        QCOMPARE(t->messages.boxes[1].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[1].title, QStringLiteral("Tarvo"));
        QCOMPARE(t->system.ended, 1);

        Abre_Base(t->ctx);
        const QString esperado =
            escolhe ? outra : QDir(t->folder).filePath(QStringLiteral("tarvo.mdb"));
        QCOMPARE(QFileInfo(t->ctx.Caminho_Base).canonicalFilePath(),
                 QFileInfo(esperado).canonicalFilePath());
        // The file opened is a usable data file.
        QVERIFY(t->ctx.Base
                    ->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                       {{QStringLiteral("Pusuario"), QStringLiteral("ADMIN")}})
                    .found());
    }

    void gravaOArquivoQueAAberturaLe()
    {
        // A file copied from another system keeps its upper-case name.
        const QString copiado = QDir(t->folder).filePath(QStringLiteral("REDE.INI"));
        QFile f(copiado);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Geral]\r\nCaminho=/velho/tarvo.mdb\r\n");
        f.close();
        QTemporaryDir outraPasta;
        const QString outra = Cria_Base_Teste(outraPasta.path(), QStringLiteral("Tarvo.mdb"));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [&](QWidget*) { return outra; };
        tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();
        QCOMPARE(t->system.ended, 1);
        QCOMPARE(Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), copiado), outra);
        QCOMPARE(QDir(t->folder).entryList({QStringLiteral("*.ini")}, QDir::Files),
                 QStringList{QStringLiteral("REDE.INI")});
        Abre_Base(t->ctx);
        QCOMPARE(t->ctx.Caminho_Base, outra);
    }

    void falhaAoGravarNaoEncerra()
    {
        // A folder in the way: the file cannot be written, not even by root.
        QVERIFY(QDir(t->folder).mkdir(QStringLiteral("rede.ini")));
        Frm_Abre_Total_Txt tela(t->ctx);
        tela.Escolhe_Arquivo = [](QWidget*) { return QStringLiteral("/dados/Tarvo.mdb"); };
        tela.cmdEscolhe_Click();
        tela.cmd_Atualizar_Click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QVERIFY(t->messages.boxes[0].prompt.contains(u"rede.ini"));
        QCOMPARE(t->system.ended, 0);
        QCOMPARE(t->system.beeps, 0);
        QCOMPARE(tela.result(), 0);
    }

    void sairNaoGrava()
    {
        Frm_Abre_Total_Txt tela(t->ctx);
        QVERIFY(Mostra(tela));
        tela.Escolhe_Arquivo = [](QWidget*) { return QStringLiteral("/dados/Tarvo.mdb"); };
        tela.cmdEscolhe_Click();
        QTest::keyClick(&tela, Qt::Key_Escape);
        QVERIFY(!tela.isVisible());
        QVERIFY(!QFile::exists(Rede_Ini()));
        QCOMPARE(t->system.ended, 0);
    }

    void filtroListaSoABase()
    {
        const QString filtro = Frm_Abre_Total_Txt::Filtro();
        QVERIFY(filtro.startsWith(u"Base(*.mdb)"));
        const QRegularExpression padroes(QStringLiteral("\\(([^()]*)\\)$"));
        const auto achado = padroes.match(filtro);
        QVERIFY(achado.hasMatch());
        QTemporaryDir pasta;
        for (const QString nome :
             {"Tarvo.mdb", "tarvo.mdb", "TARVO.MDB", "outra.mdb", "tarvo.mdb.bak", "xtarvo.mdb"}) {
            QFile f(QDir(pasta.path()).filePath(nome));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QStringList listados =
            QDir(pasta.path()).entryList(achado.captured(1).split(u' '), QDir::Files, QDir::Name);
        QCOMPARE(listados, (QStringList{"TARVO.MDB", "Tarvo.mdb", "tarvo.mdb"}));
    }
};

QTEST_MAIN(TestFrmAbreTotalTxt)
#include "tst_frm_abre_total_txt.moc"
