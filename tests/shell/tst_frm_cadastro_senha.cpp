/*
 * Drives the account screen through its real widgets and public handlers, then checks the grid,
 * the fields, the message boxes and the stored rows. Every test gets a new TestContext with a
 * database and opens the screen itself, so it can first store rows or settings for the screen to
 * load. Results are read both from the widgets and by separate queries, so a screen that only
 * looks right does not pass. Message boxes are collected in a list for comparison, and an answer
 * has to be queued before the click that asks for it.
 */
#include "data/Password.h"
#include "shell/Frm_Cadastro_Senha.h"
#include "support/FakeServices.h"
#include "support/ScreenDriver.h"
#include "toolkit/Controls.h"
#include "toolkit/Grid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

class TestFrmCadastroSenha : public QObject {
    Q_OBJECT

    std::unique_ptr<TestContext> t;
    // Built from t->ctx, so it must go before t does. Being declared after t, it is also destroyed
    // first when cleanup() has not run.
    std::unique_ptr<Frm_Cadastro_Senha> tela;

    // Finds a control of the open screen by its object name. Most fields are line edits, hence the
    // default type; other kinds name theirs, as in campo<QComboBox>("cbo_nivel"). It dereferences
    // tela, so Abre() must have run.
    template <class W = QLineEdit> W* campo(const char* nome) const
    {
        return Controle<W>(*tela, QString::fromLatin1(nome));
    }
    Grid* grade() const { return campo<Grid>("grid1"); }

    // Kept out of init() because some tests must change the database before the screen is
    // constructed and loads it.
    void Abre()
    {
        tela = std::make_unique<Frm_Cadastro_Senha>(t->ctx);
        QVERIFY(Mostra(*tela));
    }
    // Finds the grid row by exact, case-sensitive user name. The search starts at 1 because row 0
    // holds the headings. An absent user gives -1, so callers test for a result above 0.
    int Linha_De(const QString& usuario) const
    {
        for (int r = 1; r < grade()->Rows(); ++r)
            if (grade()->TextMatrix(r, 1) == usuario)
                return r;
        return -1;
    }
    // Fetches the account from the database rather than the grid, so the tests see what was really
    // stored.
    Rows Conta(const QString& usuario) const
    {
        return t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA"),
                                             {{QStringLiteral("Pusuario"), usuario}});
    }
    // Queries the stored flag anew on each call and does not look at Check1, so it shows whether a
    // click has reached the database. It reads the first row of tab_config, which must exist.
    bool Login_Ligado() const
    {
        return t->ctx.Base->Abre_Consulta(QStringLiteral("SELECT * FROM tab_config"))
            .first()
            .value(u"login")
            .toBool();
    }
    // Fills what a user types and leaves Txt_Matricula alone, so an account loaded earlier stays
    // loaded.
    void Preenche(const QString& usuario, const QString& nome, const QString& senha,
                  const QString& nivel)
    {
        campo("Txt_user")->setText(usuario);
        campo("Txt_nome")->setText(nome);
        campo("Txt_senha")->setText(senha);
        // findText() gives -1 for a text that is not in the list, and index -1 clears the choice.
        // "Supervisor" selects index 1, while an empty nivel leaves the combo with nothing chosen,
        // which the "no level" case needs.
        campo<QComboBox>("cbo_nivel")
            ->setCurrentIndex(campo<QComboBox>("cbo_nivel")->findText(nivel));
    }

private slots:
    void init()
    {
        t = std::make_unique<TestContext>();
        t->withDatabase();
    }
    void cleanup()
    {
        // The screen goes first because it was built from the context that the next line destroys.
        tela.reset();
        t.reset();
    }

    void carrega()
    {
        Abre();
        QCOMPARE(grade()->TextMatrix(0, 0), QStringLiteral("COD"));
        QCOMPARE(grade()->TextMatrix(0, 1), QStringLiteral("Usuario"));
        QCOMPARE(grade()->TextMatrix(0, 2), QStringLiteral("Nome"));
        // The code column is loaded but has no width: the user does not see it, while its text can
        // still be read from the grid.
        QCOMPARE(grade()->ColWidth(0), 0);
        QCOMPARE(grade()->ColWidth(1), 1500);
        QCOMPARE(grade()->ColWidth(2), 4300);
        // One heading row plus ADMIN, the only account in a new test database. Other tests compare
        // with this 2 to show that nothing was added.
        QCOMPARE(grade()->Rows(), 2);
        QCOMPARE(grade()->TextMatrix(1, 0), QStringLiteral("1"));
        QCOMPARE(grade()->TextMatrix(1, 1), QStringLiteral("ADMIN"));
        auto* nivel = campo<QComboBox>("cbo_nivel");
        QCOMPARE(nivel->count(), 3);
        QCOMPARE(nivel->itemText(0), QStringLiteral("Usuario"));
        QCOMPARE(nivel->itemText(1), QStringLiteral("Supervisor"));
        QCOMPARE(nivel->itemText(2), QStringLiteral("Administrador"));
        QCOMPARE(nivel->currentIndex(), -1);
        QVERIFY(!campo<QCheckBox>("Check1")->isChecked());
        // This hidden field carries the code of the loaded account: "1" after ADMIN is chosen,
        // empty while a new account is being typed.
        QVERIFY(campo("Txt_Matricula")->isHidden());
    }

    // The rows fix the order of the checks: user, name, password, level. "nothing" lacks all four
    // and must complain only about the user; "no name" also lacks the password and level but must
    // stop at the name. Three spaces count as an empty user.
    void obrigatorios_data()
    {
        QTest::addColumn<QString>("usuario");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("nivel");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("foco");
        QTest::newRow("nothing") << ""
                                 << ""
                                 << ""
                                 << ""
                                 << "Favor preencher o usuário"
                                 << "Txt_user";
        QTest::newRow("blank user") << "   "
                                    << "Ana"
                                    << "x"
                                    << "Usuario"
                                    << "Favor preencher o usuário"
                                    << "Txt_user";
        QTest::newRow("no name") << "ANA"
                                 << ""
                                 << ""
                                 << ""
                                 << "Favor preencher o nome completo"
                                 << "Txt_nome";
        QTest::newRow("new account, no password") << "ANA"
                                                  << "Ana"
                                                  << ""
                                                  << "Usuario"
                                                  << "Favor preencher a senha"
                                                  << "Txt_senha";
        QTest::newRow("no level") << "ANA"
                                  << "Ana"
                                  << "x"
                                  << ""
                                  << "Favor preencher o nível"
                                  << "cbo_nivel";
    }
    void obrigatorios()
    {
        QFETCH(QString, usuario);
        QFETCH(QString, nome);
        QFETCH(QString, senha);
        QFETCH(QString, nivel);
        QFETCH(QString, mensagem);
        QFETCH(QString, foco);
        Abre();
        Preenche(usuario, nome, senha, nivel);
        tela->BT_salvar_Click();
        // Exactly one box shows that saving stops at the first missing field instead of reporting
        // them all.
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QCOMPARE(t->messages.boxes[0].prompt, mensagem);
        QCOMPARE(t->messages.boxes[0].icon, MessageService::Information);
        QCOMPARE(t->messages.boxes[0].title, QStringLiteral("Tarvo"));
        QCOMPARE(QApplication::focusWidget()->objectName(), foco);
        // The refused account must not have reached the grid.
        QCOMPARE(grade()->Rows(), 2);
    }

    void inclui()
    {
        Abre();
        Preenche(QStringLiteral("ANA"), QStringLiteral("Ana Paula"), QStringLiteral("ana-1"),
                 QStringLiteral("Supervisor"));
        tela->BT_salvar_Click();
        QVERIFY(t->messages.boxes.empty());
        const int linha = Linha_De(QStringLiteral("ANA"));
        // Rules out both -1 for an absent user and the heading row 0.
        QVERIFY(linha > 0);
        QCOMPARE(grade()->TextMatrix(linha, 2), QStringLiteral("Ana Paula"));
        const Rows conta = Conta(QStringLiteral("ANA"));
        // The password must be stored encoded. It is then compared through Confere_Senha() and not
        // as text, so the test does not depend on the encoded form.
        QVERIFY(Senha_Codificada(conta.first().value(u"Senha")));
        QVERIFY(Confere_Senha(QStringLiteral("ana-1"), conta.first().value(u"Senha")));
        QCOMPARE(conta.first().text(u"Nivel"), QStringLiteral("Supervisor"));
        // A successful save empties the form for the next account. The field name is passed as the
        // message so that a failure tells which field kept its text.
        for (const char* nome : {"Txt_user", "Txt_nome", "Txt_senha", "Txt_Matricula"})
            QVERIFY2(campo(nome)->text().isEmpty(), nome);
        QCOMPARE(campo<QComboBox>("cbo_nivel")->currentIndex(), -1);
        QCOMPARE(QApplication::focusWidget(), campo("Txt_user"));
    }

    void escolheNaGrade_data()
    {
        QTest::addColumn<bool>("teclado");
        QTest::newRow("click") << false;
        QTest::newRow("Space") << true;
    }
    void escolheNaGrade()
    {
        QFETCH(bool, teclado);
        Abre();
        if (teclado) {
            // The key acts on the current row, so focus and row must be set before Space is sent.
            grade()->setFocus();
            grade()->setRow(1);
            QTest::keyClick(grade(), Qt::Key_Space);
        } else {
            Clica_Linha(*grade(), 1, 1);
        }
        QCOMPARE(campo("Txt_Matricula")->text(), QStringLiteral("1"));
        QCOMPARE(campo("Txt_user")->text(), QStringLiteral("ADMIN"));
        QCOMPARE(campo("Txt_nome")->text(), QStringLiteral("Administrador do Sistema"));
        QCOMPARE(campo<QComboBox>("cbo_nivel")->currentText(), QStringLiteral("Administrador"));
        // The stored password is not shown. An empty field on a loaded account therefore has to
        // mean "unchanged", as alteraSemSenhaMantemSenha() checks.
        QVERIFY(campo("Txt_senha")->text().isEmpty());
    }

    // Reached with Tab, the grid shows its current row; Down then Space loads the row
    // shown as current (the one below ADMIN), as a click on it would.
    void tecladoNaGrade()
    {
        // Stored before Abre() so that the screen finds this second account when it loads.
        t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_SENHA_INC"),
                                      {{QStringLiteral("Pusuario"), QStringLiteral("ANA")},
                                       {QStringLiteral("pNome_Usuario"), QStringLiteral("Ana")},
                                       {QStringLiteral("pnivel"), QStringLiteral("Usuario")},
                                       {QStringLiteral("pSenha"), QStringLiteral("x")}},
                                      Run::Action);
        Abre();
        QCOMPARE(grade()->TextMatrix(2, 1), QStringLiteral("ANA"));
        grade()->setFocus(Qt::TabFocusReason);
        QVERIFY(grade()->hasFocus());
        const QModelIndex atual = grade()->currentIndex();
        QVERIFY(atual.isValid());
        // The model counts data rows from 0, while the grid's own numbering gives row 0 to the
        // headings. Adding 1 converts: model row 0 is grid row 1, ADMIN.
        QCOMPARE(atual.row() + 1, 1);
        QVERIFY(grade()->selectionModel()->isSelected(atual));
        QTest::keyClick(grade(), Qt::Key_Down);
        QCOMPARE(grade()->currentIndex().row() + 1, 2);
        QVERIFY(grade()->selectionModel()->isSelected(grade()->currentIndex()));
        QTest::keyClick(grade(), Qt::Key_Space);
        QCOMPARE(campo("Txt_user")->text(), QStringLiteral("ANA"));
        QCOMPARE(campo("Txt_nome")->text(), QStringLiteral("Ana"));
    }

    // Saves a loaded account with the password left empty. That is refused for a new account but
    // accepted here, and the old password must still match afterwards.
    void alteraSemSenhaMantemSenha()
    {
        Abre();
        tela->Escolhe_Linha(1);
        QCOMPARE(campo("Txt_Matricula")->text(), QStringLiteral("1"));
        QCOMPARE(campo("Txt_user")->text(), QStringLiteral("ADMIN"));
        QVERIFY(campo("Txt_senha")->text().isEmpty());
        campo("Txt_nome")->setText(QStringLiteral("Administrador do Sistema"));
        tela->BT_salvar_Click();
        QVERIFY(t->messages.boxes.empty());
        const Rows conta = Conta(QStringLiteral("ADMIN"));
        QCOMPARE(conta.first().text(u"Nome_Usuario"), QStringLiteral("Administrador do Sistema"));
        QCOMPARE(conta.first().text(u"Cod_user"), QStringLiteral("1"));
        QVERIFY(Confere_Senha(QStringLiteral("admin"), conta.first().value(u"Senha")));
        // Still two rows: the save changed the loaded account and did not insert another.
        QCOMPARE(grade()->Rows(), 2);
    }

    void alteraComSenhaNova()
    {
        Abre();
        tela->Escolhe_Linha(1);
        campo("Txt_senha")->setText(QStringLiteral("outra"));
        tela->BT_salvar_Click();
        const QVariant guardada = Conta(QStringLiteral("ADMIN")).first().value(u"Senha");
        QVERIFY(Senha_Codificada(guardada));
        QVERIFY(Confere_Senha(QStringLiteral("outra"), guardada));
        // The old password must stop working, which shows that it was replaced.
        QVERIFY(!Confere_Senha(QStringLiteral("admin"), guardada));
    }

    void nomeRepetidoRecusado()
    {
        Abre();
        // No row was chosen, so this is a new account. All four fields are filled to get past the
        // required-field checks and reach the one for a repeated user.
        Preenche(QStringLiteral("ADMIN"), QStringLiteral("Outro"), QStringLiteral("x"),
                 QStringLiteral("Usuario"));
        tela->BT_salvar_Click();
        QCOMPARE(int(t->messages.boxes.size()), 1);
        QVERIFY(t->messages.boxes[0].prompt.contains(u"ADMIN"));
        QCOMPARE(QApplication::focusWidget(), campo("Txt_user"));
        QCOMPARE(grade()->Rows(), 2);
        QCOMPARE(Conta(QStringLiteral("ADMIN")).count(), 1);
    }

    // A resposta of 0 means that no answer is queued, because the system user is refused with a
    // notice and no question is asked.
    void exclui_data()
    {
        QTest::addColumn<bool>("sistema");
        QTest::addColumn<int>("resposta");
        QTest::addColumn<bool>("excluida");
        QTest::newRow("system user refused") << true << 0 << false;
        QTest::newRow("other account, Yes") << false << int(MessageService::AnswerYes) << true;
        QTest::newRow("other account, No") << false << int(MessageService::AnswerNo) << false;
    }
    void exclui()
    {
        QFETCH(bool, sistema);
        QFETCH(int, resposta);
        QFETCH(bool, excluida);
        Abre();
        Preenche(QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("x"),
                 QStringLiteral("Usuario"));
        tela->BT_salvar_Click();
        const QString alvo = sistema ? QStringLiteral("ADMIN") : QStringLiteral("ANA");
        // Looks the row up by name, so the test does not depend on where the grid places the new
        // account.
        tela->Escolhe_Linha(Linha_De(alvo));
        if (resposta)
            t->messages.answer(MessageService::Answer(resposta));
        tela->BT_excluir_Click();
        // The save above raised no box, so the single one recorded belongs to the deletion.
        QCOMPARE(int(t->messages.boxes.size()), 1);
        const FakeMessages::Box& caixa = t->messages.boxes[0];
        if (sistema) {
            QCOMPARE(caixa.prompt, QStringLiteral("usuário do sistema, exclusão negada"));
            QCOMPARE(caixa.icon, MessageService::Critical);
        } else {
            QCOMPARE(caixa.prompt, QStringLiteral("Deseja Realmente Excluir o Registro?"));
            QCOMPARE(caixa.icon, MessageService::Question);
            QCOMPARE(caixa.buttons, MessageService::YesNo);
            QCOMPARE(caixa.title, QStringLiteral("Exclusão"));
        }
        QCOMPARE(Conta(alvo).found(), !excluida);
        QCOMPARE(Linha_De(alvo) > 0, !excluida);
        // The form keeps showing the chosen account whatever the outcome, even after it was
        // deleted.
        QCOMPARE(campo("Txt_user")->text(), alvo);
    }

    // With no account loaded, the delete button returns without even asking for confirmation.
    void excluiSemContaNadaFaz()
    {
        Abre();
        tela->BT_excluir_Click();
        QVERIFY(t->messages.boxes.empty());
    }

    // Check1 writes its setting to the database as soon as it is toggled, without the save button.
    // It is not part of the account form, so clearing or saving an account must leave both the box
    // and the stored flag as they were.
    void check1SobreviveLimparESalvar()
    {
        Abre();
        auto* check = campo<QCheckBox>("Check1");
        QVERIFY(qobject_cast<CheckBox3D*>(check));
        check->setChecked(true);
        QVERIFY(Login_Ligado());
        tela->BT_cancelar_Click();
        QVERIFY(check->isChecked());
        Preenche(QStringLiteral("ANA"), QStringLiteral("Ana"), QStringLiteral("x"),
                 QStringLiteral("Usuario"));
        tela->BT_salvar_Click();
        QVERIFY(check->isChecked());
        QVERIFY(Login_Ligado());
        check->setChecked(false);
        QVERIFY(!Login_Ligado());
    }

    void check1CarregadoDoBanco()
    {
        // Turns the flag on before the screen exists, so the checked box can only come from
        // loading.
        t->ctx.Base->Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_LOGIN"),
                                      {{QStringLiteral("Pcod"), true}}, Run::Action);
        Abre();
        QVERIFY(campo<QCheckBox>("Check1")->isChecked());
        QVERIFY(Login_Ligado());
    }

    void limparEsqueceConta()
    {
        Abre();
        tela->Escolhe_Linha(1);
        tela->BT_cancelar_Click();
        QVERIFY(campo("Txt_Matricula")->text().isEmpty());
        QVERIFY(campo("Txt_user")->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), campo("Txt_user"));
        // Back to a new account: a password is required again.
        Preenche(QStringLiteral("ZE"), QStringLiteral("Zé"), QString(), QStringLiteral("Usuario"));
        tela->BT_salvar_Click();
        // Takes the last box, the one raised by the save just made.
        QCOMPARE(t->messages.boxes.back().prompt, QStringLiteral("Favor preencher a senha"));
    }
};

// The moc include has to follow the class: Q_OBJECT is used in a .cpp here, and QTest finds the
// private slots through that generated code.
QTEST_MAIN(TestFrmCadastroSenha)
#include "tst_frm_cadastro_senha.moc"
