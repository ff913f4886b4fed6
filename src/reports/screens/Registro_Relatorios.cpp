#include "reports/screens/Registro_Relatorios.h"

#include "reports/Reports.h"
#include "reports/screens/Frm_Auditoria.h"
#include "reports/screens/Frm_Etiquetas.h"
#include "reports/screens/Frm_Rels.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Services.h"
#include "shell/Variaveis.h"

#include <QDialog>

void Registra_Relatorios(ScreenService& screens)
{
    Registra<Frm_Rels>(screens, QStringLiteral("Frm_Rels"));
    Registra<Frm_Auditoria>(screens, QStringLiteral("Frm_Auditoria"));
    Registra<Frm_Etiquetas>(screens, QStringLiteral("Frm_Etiquetas"));
    Registra_Relatorio(screens, QStringLiteral("Dr_Produtos"), [](Variaveis& ctx, QDialog&) {
        return Relatorio_Produtos(Conexao_Relatorio(ctx));
    });
    Registra_Relatorio(screens, QStringLiteral("Dr_Fornecedores"), [](Variaveis& ctx, QDialog&) {
        return Relatorio_Fornecedores(Conexao_Relatorio(ctx));
    });
    Registra_Relatorio(screens, QStringLiteral("Dr_funcionarios"), [](Variaveis& ctx, QDialog&) {
        return Relatorio_Funcionarios(Conexao_Relatorio(ctx));
    });
    // The order screen sets the number as the property "pedido" before showing it.
    Registra_Relatorio(screens, QStringLiteral("DR_PEDIDO"), [](Variaveis& ctx, QDialog& tela) {
        return Relatorio_Pedido(Conexao_Relatorio(ctx), tela.property("pedido").toString());
    });
}
