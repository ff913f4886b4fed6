/*
 * Runs the program's startup in a folder without a data file and checks what the user is asked,
 * which screens open and what is left on disk. Each test first queues its message answers and
 * screen scripts in the fakes of the TestContext, then calls Inicia, which meets them while it
 * runs. The result code, the recorded boxes and the files are checked afterwards. A rede.ini that
 * names a database changes the path taken.
 */
#include "data/Ini.h"
#include "data/Lookups.h"
#include "data/Password.h"
#include "shell/Frm_Nova_Base.h"
#include "shell/Startup.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QDir>
#include <QLineEdit>
#include <QTest>

// An installation's first start, with no data file in its program folder: the program
// offers to make one or to choose one instead of ending.
class TestFirstStart : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    QString padrao() const { return QDir(t->folder).filePath(QStringLiteral("tarvo.mdb")); }

    // The new-database screen as a user fills it: each pair of passwords in turn, OK.
    void digitaSenhas(const QList<QPair<QString, QString>>& tentativas)
    {
        // The list is captured by value because the script runs later, inside Inicia, after this
        // function has returned. An empty list clicks nothing and gives Rejected, like a user who
        // gives up.
        t->screens.scripts[QStringLiteral("Frm_Nova_Base")] = [tentativas](QDialog& d) {
            auto& tela = static_cast<Frm_Nova_Base&>(d);
            for (const auto& [a, b] : tentativas) {
                tela.Text1()->setText(a);
                tela.Text2()->setText(b);
                tela.BtnOK_Click();
                // A refused pair does not accept the dialog, so the loop types the next one; once
                // a pair is accepted the rest are left untyped.
                if (tela.result() == QDialog::Accepted)
                    return int(QDialog::Accepted);
            }
            return int(QDialog::Rejected);
        };
    }

private slots:
    void init() { t = std::make_unique<TestContext>(); }
    void cleanup() { t.reset(); }

    void cancelarEncerraSemCriar()
    {
        t->messages.answer(MessageService::AnswerCancel);
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Erro_Base);
        // A failed QCOMPARE returns from the test, so this count also guards the reading of
        // boxes[0] below.
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        QVERIFY2(t->messages.boxes[0].prompt.contains(u"Deseja criar uma base de dados nova?"),
                 qPrintable(t->messages.boxes[0].prompt));
        QCOMPARE(t->messages.boxes[0].buttons, MessageService::YesNoCancel);
        QVERIFY(!QFile::exists(padrao()));
        QVERIFY(t->screens.opened.isEmpty());
    }

    void criaComASenhaDigitadaDuasVezes()
    {
        t->messages.answer(MessageService::AnswerYes);
        // The first pair differs in its last letter and must be refused; the second, with mixed
        // case and a space, must be taken as typed. The screen opens once for both attempts.
        digitaSenhas({{QStringLiteral("abc"), QStringLiteral("abd")},
                      {QStringLiteral("Ab 9"), QStringLiteral("Ab 9")}});
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QCOMPARE(t->screens.opened, QStringList{QStringLiteral("Frm_Nova_Base")});
        QVERIFY(t->messages.boxes.back().prompt.contains(u"Senha não Confere"));
        QVERIFY(QFile::exists(padrao()));
        // The open database is the new one, and ADMIN logs in with that password.
        QCOMPARE(t->ctx.Caminho_Base, padrao());
        const Rows admin = Senha_Por_Usuario(*t->ctx.Base, QStringLiteral("ADMIN"));
        QVERIFY(admin.found());
        QVERIFY(Confere_Senha(QStringLiteral("Ab 9"), admin.first().value(u"Senha")));
        QVERIFY(!Confere_Senha(QStringLiteral("abc"), admin.first().value(u"Senha")));
        // Nothing but the file itself is left in the folder.
        QCOMPARE(QDir(t->folder).entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden),
                 QStringList());
    }

    void desistirDaCriacaoPerguntaDeNovo()
    {
        t->messages.answer(MessageService::AnswerYes);
        // Giving up on the screen leads back to the question, so a second answer is needed to end
        // the run: two boxes in all.
        t->messages.answer(MessageService::AnswerCancel);
        digitaSenhas({});
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Erro_Base);
        QCOMPARE(t->messages.boxes.size(), size_t(2));
        QVERIFY(!QFile::exists(padrao()));
    }

    void escolheUmaBaseExistente()
    {
        QTemporaryDir outra;
        const QString arquivo = Cria_Base_Teste(outra.path(), QStringLiteral("empresa.mdb"));
        t->messages.answer(MessageService::AnswerNo);
        // The script stands in for the screen's save: it writes the chosen path to rede.ini, which
        // startup must read after the screen is accepted.
        t->screens.scripts[QStringLiteral("Frm_Abre_Total_Txt")] = [&](QDialog&) {
            Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), arquivo,
                      QDir(t->folder).filePath(QStringLiteral("rede.ini")));
            return int(QDialog::Accepted);
        };
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Rodando);
        QCOMPARE(t->ctx.Caminho_Base, arquivo);
        QVERIFY(!QFile::exists(padrao()));
    }

    // An installation that names its database is not asked: a missing file there is the
    // error it always was.
    void baseConfiguradaNaoPergunta()
    {
        Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
                  QDir(t->folder).filePath(QStringLiteral("sumiu.mdb")),
                  QDir(t->folder).filePath(QStringLiteral("rede.ini")));
        Startup inicio(t->ctx);
        QCOMPARE(inicio.Inicia(), Startup::Resultado::Erro_Base);
        // The one box is the error about sumiu.mdb, which no step here creates.
        QCOMPARE(t->messages.boxes.size(), size_t(1));
        QVERIFY(!t->messages.boxes[0].prompt.contains(u"Deseja criar"));
    }
};

QTEST_MAIN(TestFirstStart)
#include "tst_first_start.moc"
