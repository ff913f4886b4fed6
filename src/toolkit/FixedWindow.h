#pragma once

class QDialog;

// Gives a registry screen a fixed border: the size its form was drawn with (or
// what its contents need, when more), no resizing and no minimise or maximise box.
void Fixa_Janela(QDialog& janela);
