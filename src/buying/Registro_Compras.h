#pragma once

class ScreenService;

// The replenishment list and the import window.
void Registra_Compras(ScreenService& screens);
