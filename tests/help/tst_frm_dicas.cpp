/*
 * Tests the tips screen against a test database: the state its check box opens with, what is
 * stored on each way of closing, the sample buttons, and opening it by name. Each test gets a new
 * context with its own database setup, and two helpers write and read the stored value underneath
 * the screen. The box is the inverse of the column proxima: a ticked box stands for false.
 */
#include "help/Frm_dicas.h"
#include "help/Registro_Ajuda.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"
#include "toolkit/PictureButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestFrmDicas : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

    // Writes the starting value through the same database object that the screen is given. It has
    // to run before the screen is built, because the box must show the value from the start.
    void Ajusta(bool proxima)
    {
        t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_DICA"),
                                      {{QStringLiteral("Pcod"), proxima}}, Run::Action);
    }
    // Takes the first row, so the table must not be empty; semLinha() checks the table itself
    // instead.
    bool Proxima()
    {
        return t->ctx.Base->Abre_Consulta(QStringLiteral("SELECT * FROM tab_dicas"))
            .first()
            .value(u"proxima")
            .toBool();
    }

private slots:
    // Qt Test calls this before each data row too, so no row sees what an earlier one stored.
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup() { t.reset(); }

    void fechaGrava_data()
    {
        // marcaInicial is the opposite of proxima, and depois the opposite of the box at closing.
        // In "tick twice, Esc" proxima is true, so the box opens clear; two clicks bring it back
        // to clear, and true is stored again.
        QTest::addColumn<bool>("proxima");
        QTest::addColumn<bool>("marcaInicial");
        QTest::addColumn<int>("clica");
        QTest::addColumn<QString>("fecha");
        QTest::addColumn<bool>("depois");
        QTest::newRow("tick, OK") << true << false << 1 << "ok" << false;
        QTest::newRow("untouched, OK writes again") << true << false << 0 << "ok" << true;
        QTest::newRow("untouched from ticked, Esc") << false << true << 0 << "esc" << false;
        QTest::newRow("untick, close box") << false << true << 1 << "close" << true;
        QTest::newRow("tick twice, Esc") << true << false << 2 << "esc" << true;
        QTest::newRow("tick, Enter on the box") << true << false << 1 << "enter" << false;
        QTest::newRow("untouched, keypad Enter") << true << false << 0 << "keypad" << true;
    }
    void fechaGrava()
    {
        QFETCH(bool, proxima);
        QFETCH(bool, marcaInicial);
        QFETCH(int, clica);
        QFETCH(QString, fecha);
        QFETCH(bool, depois);
        Ajusta(proxima);
        Frm_dicas tela(t->ctx);
        QVERIFY(Mostra(tela));
        auto* marca = tela.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"));
        QCOMPARE(marca->isChecked(), marcaInicial);
        for (int i = 0; i < clica; ++i)
            marca->click();
        // The keys are sent to the check box, not to the window, so they must take effect from a
        // child that has the focus. Return and the keypad's Enter are different key codes in Qt,
        // hence a row for each.
        if (fecha == u"ok")
            tela.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        else if (fecha == u"esc")
            QTest::keyClick(marca, Qt::Key_Escape);
        else if (fecha == u"enter")
            QTest::keyClick(marca, Qt::Key_Return);
        else if (fecha == u"keypad")
            QTest::keyClick(marca, Qt::Key_Enter, Qt::KeypadModifier);
        else
            tela.close();
        QVERIFY(!tela.isVisible());
        // Read straight after the closing, with no wait: the value must be stored by then.
        QCOMPARE(Proxima(), depois);
        QVERIFY(t->messages.boxes.empty());
    }

    // With no row the box opens clear, and accepting neither warns nor inserts one.
    void semLinha()
    {
        t->ctx.Base->Executa(QStringLiteral("DELETE FROM tab_dicas"));
        Frm_dicas tela(t->ctx);
        QVERIFY(!tela.findChild<QCheckBox*>(QStringLiteral("chkLoadTipsAtStartup"))->isChecked());
        tela.accept();
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(t->ctx.Base->Abre_Consulta(QStringLiteral("SELECT * FROM tab_dicas")).isEmpty());
    }

    void botoesDeExemplo_data()
    {
        // An empty atalho stands for a button that has no shortcut label.
        QTest::addColumn<QString>("botao");
        QTest::addColumn<QString>("dica");
        QTest::addColumn<QString>("explica");
        QTest::addColumn<QString>("atalho");
        QTest::newRow("save") << "cmdSalvar"
                              << " Salvar (F5)"
                              << "Este botão sempre grava os dados dos campos da tela."
                              << "Tecla de atalho <F5>";
        QTest::newRow("clear") << "cmdCancelar"
                               << " Cancela (F3)"
                               << "Este botão sempre limpa os campos da tela."
                               << "Tecla de atalho <F3>";
        QTest::newRow("delete") << "cmdExcluir"
                                << " Excluir"
                                << "Este botão sempre exclui o resgistro gravado."
                                << "";
        QTest::newRow("leave") << "cmdSair"
                               << " Sair (ESC)"
                               << "Este botão sempre saira da tela."
                               << "Tecla de atalho <ESC>";
    }
    void botoesDeExemplo()
    {
        QFETCH(QString, botao);
        QFETCH(QString, dica);
        QFETCH(QString, explica);
        QFETCH(QString, atalho);
        Frm_dicas tela(t->ctx);
        auto* b = tela.findChild<PictureButton*>(botao);
        QVERIFY(b);
        QCOMPARE(b->toolTip(), dica);
        // The labels are tied to their button by name: cmdSalvar has cmdSalvar_Explica and
        // cmdSalvar_Atalho.
        QCOMPARE(tela.findChild<QLabel*>(botao + QStringLiteral("_Explica"))->text(), explica);
        auto* rotulo = tela.findChild<QLabel*>(botao + QStringLiteral("_Atalho"));
        // A missing label becomes a null QString, which compares equal to the empty text of the
        // "delete" row.
        QCOMPARE(rotulo ? rotulo->text() : QString(), atalho);
        // The buttons are only samples: a click must raise no message and open no screen.
        b->click();
        QVERIFY(t->messages.boxes.empty());
        QVERIFY(t->screens.opened.isEmpty());
    }

    void registradaPorNome()
    {
        Registra_Ajuda(t->screens);
        bool aberta = false;
        // The script takes the place of a user: it receives the dialog that was built, and its
        // return value must come back from open(). The cast proves that the name leads to the
        // right class.
        t->screens.scripts[QStringLiteral("Frm_dicas")] = [&](QDialog& d) {
            aberta = qobject_cast<Frm_dicas*>(&d) != nullptr;
            return int(QDialog::Accepted);
        };
        QCOMPARE(t->screens.open(QStringLiteral("Frm_dicas"), t->ctx, nullptr),
                 int(QDialog::Accepted));
        QVERIFY(aberta);
        QCOMPARE(t->screens.opened, QStringList{"Frm_dicas"});
    }
};

// The class has Q_OBJECT inside a .cpp file, so the moc output must be included after it.
QTEST_MAIN(TestFrmDicas)
#include "tst_frm_dicas.moc"
