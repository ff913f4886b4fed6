#pragma once

class ScreenService;

// Registers the document screens (by class name) with the screen service, so that the
// main window and its launcher can open them.
void Registra_Movimentos(ScreenService& screens);
