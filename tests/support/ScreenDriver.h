#pragma once

// Driving a screen from a test as a user does: showing it, finding its controls by
// name, typing into them, pressing keys and clicking grid rows with the mouse.

#include "data/Database.h"
#include "rotex/Rotex_Text.h"
#include "support/Cadastros.h"
#include "support/FakeServices.h"
#include "toolkit/Grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <Qt>

// Shows the screen and waits until it is the active window.
bool Mostra(QWidget& tela);

// The control (or timer) of that object name and type; the test ends when there is none.
QObject* Controle_Nomeado(QWidget& tela, const QString& nome, const char* tipo);
template <class T = QWidget> T* Controle(QWidget& tela, const QString& nome)
{
    return static_cast<T*>(Controle_Nomeado(tela, nome, T::staticMetaObject.className()));
}

// The widget that takes the keys of a field (a labelled field's inner box).
QWidget* Caixa(QWidget* campo);
// Gives the field the focus (unless it has it).
void Foca(QWidget* campo);
// Focuses the field and types the text into it, key by key.
void Digita(QWidget* campo, const QString& texto);
// Presses a key where the focus is.
void Tecla(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier);

// Clicks (or double-clicks) the cell of that grid row with the mouse, in the column
// given or the first shown one; row 0 is the header.
void Clica_Linha(Grid& grade, int linha, int coluna = -1);
void Clica_Duplo(Grid& grade, int linha, int coluna = -1);

// The document screens' controls by name.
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
// Types into a field, then leaves it with Tab: its leave step runs.
void Preenche(QWidget* campo, const QString& texto);
// A grid column's texts, from the first line down.
QStringList Coluna(Grid* g, int c);

// Registers an empty window of that name for a screen of a folder the test does not link (the
// reports' label window, say), so that opening it by name is recorded and its script runs.
void Registra_Substituta(FakeScreens& telas, const QString& nome);

// The search dialog ("Frm_Pesquisa") scripted as a user picks with it: the text typed in its
// name field (when one is given), "Localizar", then Enter on the first line found.
void Escolhe_Primeiro_Na_Pesquisa(FakeScreens& telas, const QString& inicio = {});

// The balance of a material in thousandths, exact.
qint64 Saldo_Milesimos(Database& base, const QString& cod);
// The prompts of the message boxes shown so far.
QStringList Prompts(const FakeMessages& m);

// A context over a fresh data file with the user 1, the employees 7 and 8 (both "ANA") and
// 9, the materials Luva (balance 5), Cabo (10) and Broca (2,5) and the supplier ACME LTDA.
class TelaTeste {
public:
    TelaTeste();

    Database& base() { return *t.ctx.Base; }
    QString um(const QString& sql) { return Um_Texto(base(), sql); }
    QString saldo(const QString& cod);
    QStringList prompts() const { return Prompts(t.messages); }
    // Forgets the prompts shown so far.
    void esquece() { t.messages.boxes.clear(); }
    void responde(MessageService::Answer a) { t.messages.answer(a); }

    TestContext t;
    QString luva, cabo, broca, acme;
};
