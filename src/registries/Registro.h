#pragma once

class ScreenService;

// Registers the registry screens (by class name) with the screen service, so that
// the main window and its launcher can open them.
void Registra_Cadastros(ScreenService& screens);
