#pragma once

class ScreenService;

// Registers the help screens (tips, suggestions, about) with the screen service.
void Registra_Ajuda(ScreenService& screens);
