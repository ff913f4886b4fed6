/*
 * Triggers the help entries of a real main window and checks which screen each one opens.
 * Registra_Ajuda fills the screen registry of a fresh TestContext, the window is built on that
 * context, and a script stored under the screen's name answers the dialog, so no user is needed.
 */
#include "help/Frm_Sobre.h"
#include "help/Frm_Sugestao.h"
#include "help/Registro_Ajuda.h"
#include "shell/Frm_Principal.h"
#include "support/FakeServices.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

// The main window's entries reach the help screens through their registration.
class TestMenuAjuda : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;

private slots:
    // Runs before each row, so opened and messages start empty every time.
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
        t->ctx.intervalos.Timer3 = 60 * 60 * 1000; // no splash here
        Registra_Ajuda(t->screens);
    }
    void cleanup() { t.reset(); }

    void entradas_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entrada");
        QTest::addColumn<QString>("tela");
        QTest::newRow("suggestions") << "&Ajuda/Suporte"
                                     << "Enviar sugestões ou erros"
                                     << "Frm_Sugestao";
        QTest::newRow("about") << "&Ajuda/Suporte"
                               << "Sobre"
                               << "Frm_Sobre";
        // An empty menu means that entrada is an object name, looked up with findChild, and not
        // the text of a menu entry.
        QTest::newRow("toolbar ajuda") << ""
                                       << "ajuda"
                                       << "Frm_Sobre";
    }
    void entradas()
    {
        QFETCH(QString, menu);
        QFETCH(QString, entrada);
        QFETCH(QString, tela);
        // Local to the test, so it is gone before cleanup() destroys the context it refers to.
        Frm_Principal janela(t->ctx);
        janela.Abre_Sessao();
        QAction* acao = nullptr;
        if (menu.isEmpty()) {
            acao = janela.findChild<QAction*>(entrada);
        } else {
            for (QAction* topo : janela.menuBar()->actions())
                if (QString(topo->text()).remove(u'&') == QString(menu).remove(u'&') &&
                    topo->menu())
                    for (QAction* a : topo->menu()->actions())
                        if (QString(a->text()).remove(u'&') == entrada)
                            acao = a;
        }
        QVERIFY(acao);
        QString classe;
        // Must be in place before trigger(). It notes the class of the dialog and returns Rejected
        // as its answer.
        t->screens.scripts[tela] = [&](QDialog& d) {
            classe = QString::fromLatin1(d.metaObject()->className());
            return int(QDialog::Rejected);
        };
        acao->trigger();
        QCOMPARE(t->screens.opened, QStringList{tela});
        // opened tells which name was asked for; this tells that the registration built the
        // matching class.
        QCOMPARE(classe, tela);
        QVERIFY(t->messages.boxes.empty());
    }
};

// Widgets need a full QApplication.
QTEST_MAIN(TestMenuAjuda)
#include "tst_menu_ajuda.moc"
