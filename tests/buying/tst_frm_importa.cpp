/*
 * Drives the import window through its controls and the F5 key, with a new TelaTeste built by init
 * for each test. The tests compare the rows of the preview grid, the messages the driver collected
 * and the number of rows in funcionario.
 */
#include "support/ScreenDriver.h"

#include "buying/Frm_Importa.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

// The import window as a user drives it: the file chosen, "Conferir" showing each row's
// fate without writing, F5 importing all or nothing.
class TestFrmImporta : public QObject {
    Q_OBJECT

    std::unique_ptr<TelaTeste> d;

    // Each call writes the same f.csv, so a second call replaces the first content. The file is
    // closed on return, before the window reads it.
    QString arquivo(const QByteArray& conteudo)
    {
        const QString c = d->t.folder + QStringLiteral("/f.csv");
        QFile f(c);
        f.open(QIODevice::WriteOnly);
        f.write(conteudo);
        return c;
    }
    static QStringList linhas(Grid* g)
    {
        QStringList out;
        for (int r = 1; r < g->Rows(); ++r)
            out << QStringList{g->TextMatrix(r, 0), g->TextMatrix(r, 1), g->TextMatrix(r, 2),
                               g->TextMatrix(r, 3), g->TextMatrix(r, 4)}
                       .join(u'|');
        return out;
    }
    QString funcionarios() { return d->um(QStringLiteral("SELECT COUNT(*) FROM funcionario")); }

private slots:
    void init() { d = std::make_unique<TelaTeste>(); }
    void cleanup() { d.reset(); }

    void checkThenImport()
    {
        Frm_Importa tela(d->t.ctx);
        const QString ruim = arquivo("Matrícula;Nome\n20;Zé\n7;Outra\n");
        // Stands in for the file dialog, so the click on Bt_Arquivo gets this path without waiting
        // for a user.
        tela.chooseFile = [&](QWidget*) { return ruim; };
        QVERIFY(Mostra(tela));
        auto* cadastro = Controle<QComboBox>(tela, QStringLiteral("Cbo_Cadastro"));
        cadastro->setCurrentIndex(2); // Funcionários
        Controle<QToolButton>(tela, QStringLiteral("Bt_Arquivo"))->click();
        Controle<QPushButton>(tela, QStringLiteral("Bt_Conferir"))->click();
        Grid* g = G(tela, "Grid_Previa");
        QCOMPARE(linhas(g),
                 (QStringList{"2|importa|Zé||", "3|recusada|Outra|Matrícula|a matrícula 7 já está "
                                                "cadastrada"}));
        // One refused row holds back the whole file: the row for 20 is good, yet the count must
        // stay as it was.
        const QString antes = funcionarios();
        Tecla(Qt::Key_F5);
        QCOMPARE(funcionarios(), antes);
        QVERIFY(d->prompts().last().startsWith(u"Nenhum registro foi importado."));

        // The path is set straight into the field, and F5 follows without "Conferir". This file
        // names its columns cod_func and nome where the first one had Matrícula and Nome.
        Controle<QLineEdit>(tela, QStringLiteral("Txt_Arquivo"))
            ->setText(arquivo("cod_func;nome\n20;Zé\n21;Ana\n"));
        // Drops the earlier messages, so the comparison below sees only what this F5 raised.
        d->esquece();
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(),
                 QStringList{QStringLiteral("2 registro(s) importado(s) com Sucesso !!!")});
        QCOMPARE(funcionarios().toInt(), antes.toInt() + 2);
        QCOMPARE(linhas(g), (QStringList{"2|importada|Zé||", "3|importada|Ana||"}));
    }

    void noFile()
    {
        Frm_Importa tela(d->t.ctx);
        QVERIFY(Mostra(tela));
        Tecla(Qt::Key_F5);
        QCOMPARE(d->prompts(), QStringList{QStringLiteral("Favor escolher o arquivo CSV.")});
        Controle<QLineEdit>(tela, QStringLiteral("Txt_Arquivo"))
            ->setText(QStringLiteral("/nao/existe.csv"));
        d->esquece();
        Controle<QPushButton>(tela, QStringLiteral("Bt_Conferir"))->click();
        QVERIFY(
            d->prompts().value(0).startsWith(u"Não foi possível ler o arquivo /nao/existe.csv."));
    }
};

QTEST_MAIN(TestFrmImporta)
#include "tst_frm_importa.moc"
