#pragma once

#include "toolkit/Forms.h"

#include <QString>

class QWidget;
class Grid;
class Variaveis;

// Key filters: take the KeyPress code, return it changed; 0 swallows the key.
short Tecla_Maiuscula(short KeyAscii);
short Tecla_Numero(short KeyAscii);
short Tecla_Valor(short KeyAscii);

// Checks a money field as it is left; shows "Valor Inválido" and empties the field
// when it fails. Returns true when the field passes.
bool Valida_Valor(Variaveis& ctx, QWidget* campo, bool permiteVazio = true);
// Clears every control of the window in creation order, by kind (see Controls.h).
void Limpa_Form(QWidget* janela);
// direction: "ASEN", "DESN" or empty.
void Ordena_Grid(Variaveis& ctx, const QString& direcao, Grid& grid, int coluna);
void Carrega_Descricoes(Variaveis& ctx);
void ScrollbarEnd(Grid& grid);

// Text of a field of any kind the screens use (line edit, Rotex_Text, masked box,
// combo, date box); and setting it.
QString Texto(const QWidget* campo);
void Define_Texto(QWidget* campo, const QString& texto);
