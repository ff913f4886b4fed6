#pragma once

class QDialog;

// Gives a screen a fixed border: the size its form was drawn with (or what its
// contents need, when more), no resizing and no minimise or maximise box; the close
// box only when asked. Monta_Tela (FixedScreen.h) calls it.
void Fixa_Janela(QDialog& janela, bool caixaFechar = true);
