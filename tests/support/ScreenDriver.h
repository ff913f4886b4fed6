#pragma once

// Driving a screen from a test as a user does: showing it, finding its controls by
// name, typing into them, pressing keys and clicking grid rows with the mouse.

#include <QString>
#include <QWidget>
#include <Qt>

class Grid;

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
