#pragma once

class ScreenService;

// Registers the backup and restore screens (by class name) with the screen service.
void Registra_Manutencao(ScreenService& screens);
