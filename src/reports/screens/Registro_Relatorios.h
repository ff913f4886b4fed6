#pragma once

class ScreenService;

// Registers the reports (Dr_Produtos, Dr_Fornecedores, Dr_funcionarios, DR_PEDIDO),
// the launcher Frm_Rels and the statistics screen Frm_Auditoria.
void Registra_Relatorios(ScreenService& screens);
