#pragma once

class ScreenService;

// The stock card, the physical count and their printed forms, under their names.
void Registra_Estoque(ScreenService& screens);
