/*
 * Ties the stock screens and their printed reports to the names they are registered under. Each
 * report entry is a function that gets the context and a dialog, reads its parameters from the
 * dialog's properties and builds the report on the connection from Conexao_Relatorio.
 */
#include "stock/Registro_Estoque.h"

#include "reports/StockReports.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Services.h"
#include "shell/Variaveis.h"
#include "stock/Frm_Ficha_Estoque.h"
#include "stock/Frm_Inventario.h"

void Registra_Estoque(ScreenService& screens)
{
    Registra<Frm_Ficha_Estoque>(screens, QStringLiteral("Frm_Ficha_Estoque"));
    Registra<Frm_Inventario>(screens, QStringLiteral("Frm_Inventario"));
    // The screens set what to print as properties before showing the preview.
    Registra_Relatorio(
        screens, QStringLiteral("Dr_Ficha_Estoque"), [](Variaveis& ctx, QDialog& tela) {
            // A property that was never set raises no error: it reads as an empty code or an
            // invalid date.
            return Relatorio_Ficha(Conexao_Relatorio(ctx), tela.property("codigo").toString(),
                                   tela.property("de").toDate(), tela.property("ate").toDate());
        });
    // Unset, numero reads as 0 and comSaldo as false.
    Registra_Relatorio(screens, QStringLiteral("Dr_Contagem"), [](Variaveis& ctx, QDialog& tela) {
        return Relatorio_Contagem(Conexao_Relatorio(ctx), tela.property("numero").toInt(),
                                  tela.property("comSaldo").toBool());
    });
    Registra_Relatorio(screens, QStringLiteral("Dr_Diferencas"), [](Variaveis& ctx, QDialog& tela) {
        return Relatorio_Diferencas(Conexao_Relatorio(ctx), tela.property("numero").toInt());
    });
}
