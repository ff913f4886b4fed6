// The required-field check and the save step every screen uses.
#include "shell/ScreenSteps.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>

// Each test starts with a new context and database from init(), so a row saved by one test is not
// seen by the next. Successful saves are measured as a difference in the row count, so the tests
// do not depend on how many rows the database starts with.
class TestScreenSteps : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Counts through a fresh query each time, so it reflects what is in the table after a commit
    // or rollback.
    int Setores()
    {
        return t->ctx.Base->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM TAB_SETOR"))
            .first()
            .value(u"n")
            .toInt();
    }
    void Insere_Setor(const QString& nome)
    {
        t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_INSERT_TAB_SETOR"),
                                      {{QStringLiteral("pDescricao_sr"), nome},
                                       {QStringLiteral("presponsavel_sr"), QStringLiteral("X")}},
                                      Run::Action);
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    // The first empty field of the list is named, gets the focus, and the save stops.
    void requiredFieldStopsAtTheFirstEmpty()
    {
        QDialog tela;
        auto* nome = new QLineEdit(&tela);
        auto* pessoa = new QLineEdit(&tela);
        auto* outro = new QLineEdit(&tela);
        nome->setText(QStringLiteral("Almoxarifado"));
        QVERIFY(Mostra(tela));
        // The focus starts on the last field, so finding it on pessoa afterwards proves that the
        // check moved it.
        outro->setFocus();
        // Vazio is evaluated while the list is being built, before the check runs. The entries are
        // then taken in order: nome is filled and passes, pessoa stops the check, and the entry
        // for outro gets no message although it is marked as empty.
        const bool ok = Confere_Obrigatorios(
            t->ctx, {{nome, Vazio(nome), QStringLiteral("Favor preencher o nome")},
                     {pessoa, Vazio(pessoa), QStringLiteral("Favor preencher a pessoa"),
                      MessageService::Exclamation, QStringLiteral("Mensagem de Sistema")},
                     {outro, true, QStringLiteral("never reached")}});
        QVERIFY(!ok);
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, QStringLiteral("Favor preencher a pessoa"));
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Exclamation);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Mensagem de Sistema"));
        QCOMPARE(QApplication::focusWidget(), pessoa);

        // Text made up of blanks counts as empty, so the field cannot be satisfied with the space
        // bar.
        pessoa->setText(QStringLiteral("   "));
        QVERIFY(!Confere_Obrigatorios(t->ctx, {{pessoa, Vazio(pessoa), QStringLiteral("x")}}));
        pessoa->setText(QStringLiteral("Rui"));
        QVERIFY(Confere_Obrigatorios(t->ctx, {{nome, Vazio(nome), QStringLiteral("x")},
                                              {pessoa, Vazio(pessoa), QStringLiteral("y")}}));
        // One box for each of the two failing calls; the successful call adds none.
        QCOMPARE(int(t->messages.boxes.size()), 2);
    }

    void saveCommits()
    {
        const int antes = Setores();
        // The work returns nothing here, and that counts as success. Only an explicit false or a
        // database error stops the commit.
        QVERIFY(Grava(t->ctx, [&] { Insere_Setor(QStringLiteral("Depósito")); }));
        QCOMPARE(Setores(), antes + 1);
        QVERIFY(!t->ctx.Base->inTransaction());
        QVERIFY(t->messages.boxes.empty());
    }

    // A database error half-way: nothing of the save stays, the error is shown under the
    // program's title with its number, and the program goes on.
    void saveErrorRollsBackAndIsShown()
    {
        const int antes = Setores();
        // The first insert succeeds before the unknown procedure name raises the error, so there
        // is a real change for the rollback to undo.
        const bool ok = Grava(t->ctx, [&] {
            Insere_Setor(QStringLiteral("Depósito"));
            t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_NAO_EXISTE"));
        });
        QVERIFY(!ok);
        QCOMPARE(Setores(), antes);
        QVERIFY(!t->ctx.Base->inTransaction());
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QVERIFY(!t->messages.boxes[0].prompt.trimmed().isEmpty());
        // A second save must work straight away, which shows that the failed one left no open
        // transaction behind.
        QVERIFY(Grava(t->ctx, [&] { Insere_Setor(QStringLiteral("Outro")); }));
        QCOMPARE(Setores(), antes + 1);
    }

    // Work that refuses (returns false) rolls back without a message.
    void saveRefused()
    {
        const int antes = Setores();
        // The insert has already run when the work returns false, so the unchanged count below
        // proves a rollback and not merely a skipped step.
        QVERIFY(!Grava(t->ctx, [&] {
            Insere_Setor(QStringLiteral("Depósito"));
            return false;
        }));
        QCOMPARE(Setores(), antes);
        QVERIFY(t->messages.boxes.empty());
        // The same work with true is committed, so it is the returned value that decides.
        QVERIFY(Grava(t->ctx, [&] {
            Insere_Setor(QStringLiteral("Depósito"));
            return true;
        }));
        QCOMPARE(Setores(), antes + 1);
    }
};

QTEST_MAIN(TestScreenSteps)
#include "tst_screen_steps.moc"
