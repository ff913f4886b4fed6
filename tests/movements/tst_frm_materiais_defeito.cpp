/*
 * Types defective-material records into the form and checks the outcome in three places: the
 * message boxes, the controls, and the stored rows with their stock balances. Every test builds
 * its own form on the context of the TelaTeste that init creates, and the form is destroyed before
 * cleanup resets that object. Registro fills a complete record, a save follows by F5 or BT_salvar,
 * and Campo and the fixture's saldo read back what was written. Expected balances start from 5 for
 * luva and 10 for cabo, and a record takes one unit.
 */
#include "Falhas.h"
#include "support/ScreenDriver.h"

#include "data/StockCheck.h"
#include "movements/Frm_Materiais_Defeito.h"
#include "registries/Frm_Pesquisa.h"
#include "toolkit/DateBox.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

// The defective-material screen driven as a user does, over a fresh data file.
class TestDefeito : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;

    static DateBox* Data(QWidget& tela)
    {
        return Controle<DateBox>(tela, QStringLiteral("Txt_Data"));
    }
    static QRadioButton* Op(QWidget& tela, const char* nome)
    {
        return Controle<QRadioButton>(tela, QString::fromLatin1(nome));
    }
    // Reads the balance on the form's label, not the stored one. The two can differ: after a save
    // the label is back at 0 while the stored balance of luva is 4.
    static QString Estoque(QWidget& tela)
    {
        return Controle<QLabel>(tela, QStringLiteral("LBL_ESTOQUE"))->text();
    }
    // A record typed in full: employee, material by code, destination, defect, date.
    static void Registro(QWidget& tela, const QString& matricula, const QString& codigo,
                         bool eliminado, const QString& defeito)
    {
        // The material follows the employee, because a refused employee number empties the code
        // and the description.
        Preenche(R(tela, "Txt_Matricula"), matricula);
        Preenche(R(tela, "txtref"), codigo);
        Op(tela, eliminado ? "Option2" : "Option1")->setChecked(true);
        Digita(Controle<QPlainTextEdit>(tela, QStringLiteral("TxtObs")), defeito);
        // This date differs from 22/12/2026, the one the form fills in by itself, so a check can
        // tell a kept date from a default.
        Data(tela)->setText(QStringLiteral("20/12/2026"));
    }
    QString Campo(const QString& campo)
    {
        // The text is pasted into the SELECT list, so an expression such as COUNT(*) works as well
        // as a column name. There is no WHERE, so a column is read from the first row found; the
        // callers keep to one record. With no rows a column gives an empty string, while COUNT(*)
        // still gives 0.
        const Rows r = d->base().Abre_Consulta(
            QStringLiteral("SELECT %1 AS campo FROM defeituosos").arg(campo));
        return r.found() ? r.first().text(u"campo") : QString();
    }

private slots:
    void init() { d = std::make_unique<TelaTeste>(); }
    void cleanup() { d.reset(); }

    void novoRegistroTiraUmaUnidade_data()
    {
        QTest::addColumn<bool>("eliminado");
        QTest::newRow("Conserto") << false;
        QTest::newRow("Eliminado") << true;
    }
    void novoRegistroTiraUmaUnidade()
    {
        QFETCH(bool, eliminado);
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        QCOMPARE(tela.windowTitle(), QStringLiteral("Materiais Defeituosos"));
        QVERIFY(Op(tela, "Option1")->isChecked());
        Registro(tela, QStringLiteral("9"), d->luva, eliminado, QStringLiteral("rasgada"));
        // A code found shows the balance and leaves the focus where it went.
        QCOMPARE(Estoque(tela), QStringLiteral("5"));
        QCOMPARE(R(tela, "txtdesc")->Text(), QStringLiteral("Luva"));
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro cadastrado com Sucesso !!!")});
        // The record has no quantity: one save takes one unit, 5 - 1 = 4.
        QCOMPARE(d->saldo(d->luva), QStringLiteral("4"));
        QCOMPARE(Campo(QStringLiteral("status")),
                 eliminado ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(Campo(QStringLiteral("obs")), QStringLiteral("rasgada"));
        QCOMPARE(Campo(QStringLiteral("Retirado_por_ID")), QStringLiteral("9"));
        Grid* g = G(tela, "Grid_Defeitos");
        // Coluna returns the whole column, so a one-item list also proves that the grid holds one
        // record. The apostrophe in the name must come through unchanged.
        QCOMPARE(Coluna(g, 2), QStringList{QStringLiteral("BRUNO D'AVILA")});
        QCOMPARE(Coluna(g, 4), QStringList{QStringLiteral("20/12/2026")});
        // Cancel after the save keeps the destination and the date.
        QVERIFY(R(tela, "txtref")->Text().isEmpty());
        QCOMPARE(Op(tela, eliminado ? "Option2" : "Option1")->isChecked(), true);
        QCOMPARE(Data(tela)->Text(), QStringLiteral("20/12/2026"));
        QCOMPARE(Estoque(tela), QStringLiteral("0"));
        QCOMPARE(Saldos_Divergentes(d->base()).count(), 0);
    }

    // The refused save itself puts the date in the field, so a second click with nothing else
    // changed goes through. The empty defect text shows that the defect is not required.
    void semDataPreencheHojeERecusaUmaVez()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("7"), d->luva, false, {});
        Data(tela)->setText(QString());
        Clica(tela, "BT_salvar");
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor preencher Data da ocorrência")});
        QCOMPARE(Data(tela)->Text(), QStringLiteral("22/12/2026"));
        QCOMPARE(Campo(QStringLiteral("COUNT(*)")), QStringLiteral("0"));
        Clica(tela, "BT_salvar");
        QCOMPARE(Campo(QStringLiteral("Data")), QStringLiteral("22/12/2026"));
    }

    // A save without a registered material is refused and writes nothing.
    void semMaterialRecusa_data()
    {
        QTest::addColumn<bool>("digitado");
        QTest::newRow("empty") << false;
        QTest::newRow("unregistered") << true;
    }
    void semMaterialRecusa()
    {
        QFETCH(bool, digitado);
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("7"), QString(), false, QStringLiteral("x"));
        if (digitado)
            R(tela, "txtref")->setText(QStringLiteral("999"));
        // Filling the form may have asked something already; dropping it leaves only the message
        // of the save to compare.
        d->esquece();
        Clica(tela, "BT_salvar");
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor preencher o Material")});
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(Campo(QStringLiteral("COUNT(*)")), QStringLiteral("0"));
        QCOMPARE(QApplication::focusWidget(), R(tela, "txtref")->textBox());
    }

    // Called back: the stored employee, material, date, defect and destination; saved
    // again it takes no second unit; with another material the unit moves.
    void chamadoERegravado()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("8"), d->luva, true, QStringLiteral("tela trincada"));
        Tecla(Qt::Key_F5);
        // Cancel after the save keeps Option2 checked. Moving to Option1 first means that Option2
        // can be checked below only because the stored record was loaded.
        Op(tela, "Option1")->setChecked(true);
        d->esquece();
        Clica_Duplo(*G(tela, "Grid_Defeitos"), 1, 2);
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("8"));
        QCOMPARE(Controle<QComboBox>(tela, QStringLiteral("Cbo_Funci"))->currentData().toString(),
                 QStringLiteral("8"));
        QCOMPARE(R(tela, "txtref")->Text(), d->luva);
        QCOMPARE(R(tela, "txtdesc")->Text(), QStringLiteral("Luva"));
        QCOMPARE(Controle<QPlainTextEdit>(tela, QStringLiteral("TxtObs"))->toPlainText(),
                 QStringLiteral("tela trincada"));
        QCOMPARE(Data(tela)->Text(), QStringLiteral("20/12/2026"));
        QVERIFY(Op(tela, "Option2")->isChecked());

        Clica(tela, "BT_salvar");
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        // The unit was taken by the first save, so the balance stays at 4 instead of falling to 3.
        QCOMPARE(d->saldo(d->luva), QStringLiteral("4"));
        QCOMPARE(Campo(QStringLiteral("COUNT(*)")), QStringLiteral("1"));

        // The save cleared the form, so the record is called back again; typed without that, the
        // cabo entry would be a second record.
        Clica_Duplo(*G(tela, "Grid_Defeitos"), 1, 2);
        Preenche(R(tela, "txtref"), d->cabo);
        Clica(tela, "BT_salvar");
        // Changing the material gives the unit back to luva, 4 + 1 = 5, and takes one from cabo,
        // 10 - 1 = 9.
        QCOMPARE(d->saldo(d->luva), QStringLiteral("5"));
        QCOMPARE(d->saldo(d->cabo), QStringLiteral("9"));
        QCOMPARE(Campo(QStringLiteral("Cod_Mat_ID")), d->cabo);
        QCOMPARE(Saldos_Divergentes(d->base()).count(), 0);
    }

    // Keyboard users call a record back with Space on its row; the header does nothing.
    void espacoNaListaChama()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("9"), d->cabo, false, QStringLiteral("solto"));
        Tecla(Qt::Key_F5);
        Grid* g = G(tela, "Grid_Defeitos");
        g->setFocus();
        g->setRow(1);
        QTest::keyClick(g, Qt::Key_Space);
        QCOMPARE(R(tela, "Txt_Matricula")->Text(), QStringLiteral("9"));
        QCOMPARE(R(tela, "txtref")->Text(), d->cabo);
        // Emptying the form first means that a code found after the double click could only have
        // come from the header.
        Clica(tela, "BT_cancelar");
        QTest::mouseDClick(g->horizontalHeader()->viewport(), Qt::LeftButton, {},
                           g->horizontalHeader()->rect().center());
        QVERIFY(R(tela, "txtref")->Text().isEmpty());
    }

    // After a dialog opened from the screen the record is still the one called back.
    void continuaChamadoAposDialogo()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("7"), d->luva, false, {});
        Tecla(Qt::Key_F5);
        Clica_Duplo(*G(tela, "Grid_Defeitos"), 1, 2);
        // exec() blocks until the dialog closes, so the timer that rejects it must start first.
        // With the dialog as its context object the timer cannot fire on a destroyed dialog.
        d->t.screens.scripts[QStringLiteral("Frm_Func")] = [](QDialog& dlg) {
            QTimer::singleShot(50, &dlg, &QDialog::reject);
            return dlg.exec();
        };
        Clica(tela, "Bt_Incluir");
        QVERIFY(Mostra(tela));
        d->esquece();
        Clica(tela, "BT_salvar");
        // Had the form forgotten the record, this save would insert: another message, a count of 2
        // and a balance of 3.
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Registro Alterado com Sucesso !!!")});
        QCOMPARE(Campo(QStringLiteral("COUNT(*)")), QStringLiteral("1"));
        QCOMPARE(d->saldo(d->luva), QStringLiteral("4"));
    }

    // Origin 7: the chosen material is looked up, then the cursor is in the defect.
    void pesquisaLevaAoDefeito()
    {
        // The search answer is prepared before the click, since the click opens the search and
        // returns after it is closed.
        Escolhe_Primeiro_Na_Pesquisa(d->t.screens, QStringLiteral("CAB"));
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Clica(tela, "Bt_Pesquisa_Material");
        QCOMPARE(d->t.ctx.Origem_Pesquisa, 7);
        QCOMPARE(R(tela, "txtref")->Text(), d->cabo);
        QCOMPARE(Estoque(tela), QStringLiteral("10"));
        QCOMPARE(tela.focusWidget(), Controle<QWidget>(tela, QStringLiteral("TxtObs")));
    }

    // By description: code and description filled, the balance shown left alone.
    void descricaoNaoMudaEstoque()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "txtref"), d->cabo);
        QCOMPARE(Estoque(tela), QStringLiteral("10"));
        R(tela, "txtref")->setText(QString());
        R(tela, "txtdesc")->setText(QString());
        Preenche(R(tela, "txtdesc"), QStringLiteral("luv"));
        QCOMPARE(R(tela, "txtref")->Text(), d->luva);
        QCOMPARE(R(tela, "txtdesc")->Text(), QStringLiteral("Luva"));
        // luva has 5 in stock, so a 10 here is still the balance of cabo from the first lookup.
        QCOMPARE(Estoque(tela), QStringLiteral("10"));
    }

    // No to an unknown employee empties the number, the code and the description.
    void funcionarioRecusado()
    {
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Preenche(R(tela, "txtref"), d->cabo);
        // The answer is set first, because leaving the employee number asks the question at once.
        d->responde(MessageService::AnswerNo);
        Preenche(R(tela, "Txt_Matricula"), QStringLiteral("55"));
        QCOMPARE(d->prompts(),
                 QStringList{QStringLiteral("Funcionário não Cadastrado!\r\nDeseja Cadastrar ?")});
        for (const char* c : {"Txt_Matricula", "txtref", "txtdesc"})
            QVERIFY2(R(tela, c)->Text().isEmpty(), c);
    }

    // A save that fails must leave no trace in the data and lose nothing typed: balance 5, no
    // record, and code and defect still on the form.
    void gravacaoQueFalha()
    {
        // The insert fails only for status 2, which is what the true passed to Registro stores.
        Falha_Ao_Inserir(d->base(), QStringLiteral("defeituosos"),
                         QStringLiteral("NEW.status = 2"));
        Frm_Materiais_Defeito tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Registro(tela, QStringLiteral("7"), d->luva, true, QStringLiteral("quebrada"));
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->t.messages.boxes.size(), size_t(1));
        QCOMPARE(d->t.messages.boxes[0].icon, MessageService::Critical);
        QCOMPARE(d->saldo(d->luva), QStringLiteral("5"));
        QCOMPARE(Campo(QStringLiteral("COUNT(*)")), QStringLiteral("0"));
        QCOMPARE(R(tela, "txtref")->Text(), d->luva);
        QCOMPARE(Controle<QPlainTextEdit>(tela, QStringLiteral("TxtObs"))->toPlainText(),
                 QStringLiteral("quebrada"));
    }
};

QTEST_MAIN(TestDefeito)
#include "tst_frm_materiais_defeito.moc"
