#pragma once

// What the document screen tests share: a context over a fresh data file, the
// screens' controls by name, seeding materials, suppliers and employees through the
// stored queries, and reading back what was stored.

#include "../registries/RegistryTest.h"

#include "data/Quantity.h"
#include "support/TestData.h"
#include "toolkit/Grid.h"
#include "toolkit/PictureButton.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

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
    Controle<QAbstractButton>(tela, QString::fromLatin1(nome))->click();
}
// Types into a field and leaves it with Tab, so that its leave handling runs.
inline void Preenche(QWidget* campo, const QString& texto)
{
    Digita(campo, texto);
    Tecla(Qt::Key_Tab);
}
inline QStringList Coluna(Grid* g, int c)
{
    QStringList r;
    for (int i = 1; i < g->Rows(); ++i)
        r << g->TextMatrix(i, c);
    return r;
}
// A real click (or double-click) on a cell of a grid.
inline void Clica_Celula(Grid* g, int linha, int coluna, bool duplo = false)
{
    const QRect r = g->visualRect(g->model()->index(linha - 1, coluna));
    if (duplo)
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, r.center());
    else
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, r.center());
}

// The balance of a material, exact.
inline qint64 Saldo(Database& base, const QString& cod)
{
    return Quantity::fromValue(base.Abre_Consulta(QStringLiteral("SELECT Saldo_Atual FROM produtos "
                                                                 "WHERE COD_MAT = :c"),
                                                  {{QStringLiteral("c"), cod}})
                                   .first()
                                   .value(u"Saldo_Atual"))
        ->thousandths();
}

inline void Novo_Funcionario(Database& base, const QString& cod, const QString& nome)
{
    base.Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                          {{QStringLiteral("Pcod"), cod}, {QStringLiteral("pNome"), nome}},
                          Run::Action);
}

// Makes every insert into a table fail while the condition on the new row holds
// (SQLite), so that a save meeting it must roll back whole.
inline void Falha_Ao_Inserir(Database& base, const QString& tabela, const QString& condicao)
{
    base.Executa(QStringLiteral("CREATE TRIGGER falha_%1 BEFORE INSERT ON %1 WHEN %2 "
                                "BEGIN SELECT RAISE(ABORT, 'falha de teste'); END")
                     .arg(tabela, condicao));
}

inline QStringList Prompts(const FakeMessages& m)
{
    QStringList r;
    for (const auto& b : m.boxes)
        r << b.prompt;
    return r;
}
