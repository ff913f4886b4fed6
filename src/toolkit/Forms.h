#pragma once

class QWidget;

// Focus and placement steps every screen uses.

// Gives the control the focus when it can take it (visible and enabled; a labelled
// field whose inner box is disabled cannot).
void Foco_Seguro(QWidget* controle);
// The focus highlight: light yellow and bold while the control has the focus,
// white and plain again when it leaves. A line edit's text is selected on entry.
void Destaca_Foco(QWidget* controle, bool ligado);
// Centres the window on its screen (before its first show, at the size it will take).
void Centraliza_Form(QWidget* janela);
