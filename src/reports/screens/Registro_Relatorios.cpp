/*
 * Gives the screen service a factory for each report and screen, under the name used to open it.
 * The reports share the ReportPreview window and differ in their loader, which receives the
 * context and the window itself. Loaders run when a preview loads or exports, so registering them
 * needs no open database.
 */
#include "reports/screens/Registro_Relatorios.h"

#include "reports/Reports.h"
#include "reports/screens/Frm_Auditoria.h"
#include "reports/screens/Frm_Etiquetas.h"
#include "reports/screens/Frm_Rels.h"
#include "reports/screens/ReportPreview.h"
#include "shell/Services.h"
#include "shell/Variaveis.h"

#include <QDialog>

namespace {

// The report connection; a database that is not open is an error shown, not a crash.
Database& Conexao(Variaveis& ctx)
{
    // Thrown while a loader runs, so ReportPreview::load() meets it inside Protegido() and closes
    // the window.
    if (!ctx.Report)
        throw DbError(QStringLiteral("3024"), QStringLiteral("A base de dados não está aberta."));
    return *ctx.Report;
}

void Relatorio(ScreenService& screens, const QString& nome, ReportPreview::Loader loader)
{
    // The factory runs after this function has returned, so it holds copies of the name and the
    // loader.
    screens.registerScreen(
        nome, [nome, loader](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
            return std::make_unique<ReportPreview>(ctx, nome, loader, parent);
        });
}

} // namespace

void Registra_Relatorios(ScreenService& screens)
{
    Registra<Frm_Rels>(screens, QStringLiteral("Frm_Rels"));
    Registra<Frm_Auditoria>(screens, QStringLiteral("Frm_Auditoria"));
    Registra<Frm_Etiquetas>(screens, QStringLiteral("Frm_Etiquetas"));
    Relatorio(screens, QStringLiteral("Dr_Produtos"),
              [](Variaveis& ctx, QDialog&) { return Relatorio_Produtos(Conexao(ctx)); });
    Relatorio(screens, QStringLiteral("Dr_Fornecedores"),
              [](Variaveis& ctx, QDialog&) { return Relatorio_Fornecedores(Conexao(ctx)); });
    Relatorio(screens, QStringLiteral("Dr_funcionarios"),
              [](Variaveis& ctx, QDialog&) { return Relatorio_Funcionarios(Conexao(ctx)); });
    // The order screen sets the number as the property "pedido" before showing it.
    Relatorio(screens, QStringLiteral("DR_PEDIDO"), [](Variaveis& ctx, QDialog& tela) {
        // A property that was never set reads as an empty string.
        return Relatorio_Pedido(Conexao(ctx), tela.property("pedido").toString());
    });
}
