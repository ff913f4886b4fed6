#pragma once

// Helpers of the request, defective and order screen tests: a context with a data file,
// a few employees, materials and suppliers, and the user's steps on a shown screen.

#include "registries/RegistryTest.h"

#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

class TelaTeste {
public:
    TelaTeste()
    {
        t.withDatabase();
        t.ctx.Sessao.Cod_user = QStringLiteral("1");
        for (auto [cod, nome] :
             {std::pair{"7", "ANA"}, std::pair{"8", "ANA"}, std::pair{"9", "BRUNO D'AVILA"}})
            base().Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                                    {{QStringLiteral("Pcod"), QString::fromLatin1(cod)},
                                     {QStringLiteral("pNome"), QString::fromUtf8(nome)}},
                                    Run::Action);
        luva = Novo_Material(base(), QStringLiteral("Luva"), QStringLiteral("5"));
        cabo = Novo_Material(base(), QStringLiteral("Cabo"), QStringLiteral("10"));
        broca = Novo_Material(base(), QStringLiteral("Broca"), QStringLiteral("2,5"));
        acme = Novo_Fornecedor(base(), QStringLiteral("ACME LTDA"));
    }

    Database& base() { return *t.ctx.Base; }
    QString um(const QString& sql) { return Um_Texto(base(), sql); }
    QString saldo(const QString& cod)
    {
        return Um_Texto(base(),
                        QStringLiteral("SELECT Saldo_Atual FROM produtos WHERE COD_MAT = %1")
                            .arg(cod.toLongLong()));
    }
    // The prompts shown so far, and forgetting them.
    QStringList prompts() const
    {
        QStringList p;
        for (const auto& b : t.messages.boxes)
            p << b.prompt;
        return p;
    }
    void esquece() { t.messages.boxes.clear(); }
    void responde(MessageService::Answer a) { t.messages.answer(a); }

    TestContext t;
    QString luva, cabo, broca, acme;
};

inline Rotex_Text* R(QWidget& tela, const char* nome)
{
    return Controle<Rotex_Text>(tela, QString::fromLatin1(nome));
}
inline Grid* G(QWidget& tela, const char* nome)
{
    return Controle<Grid>(tela, QString::fromLatin1(nome));
}
inline void Clica(QWidget& tela, const char* nome)
{
    Controle<PictureButton>(tela, QString::fromLatin1(nome))->click();
}
// Types into a field, then leaves it with Tab: its leave step runs.
inline void Preenche(QWidget* campo, const QString& texto)
{
    Digita(campo, texto);
    QTest::keyClick(Caixa(campo), Qt::Key_Tab);
}
// A key pressed where the focus is (F5, F3, Enter ...).
inline void Aperta(Qt::Key key)
{
    QTest::keyClick(QApplication::focusWidget(), key);
}
inline QStringList Coluna(Grid* g, int c)
{
    QStringList r;
    for (int i = 1; i < g->Rows(); ++i)
        r << g->TextMatrix(i, c);
    return r;
}
// A double-click on a grid row, as the user gives it.
inline void Duplo_Clique(Grid* g, int linha, int coluna = 2)
{
    g->scrollTo(g->model()->index(linha - 1, coluna));
    const QRect r = g->visualRect(g->model()->index(linha - 1, coluna));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
}
inline void Clique(Grid* g, int linha, int coluna = 1)
{
    g->scrollTo(g->model()->index(linha - 1, coluna));
    const QRect r = g->visualRect(g->model()->index(linha - 1, coluna));
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}
