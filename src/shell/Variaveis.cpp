/*
 * Opens the databases into the shared context and binds the new Base to the session's user and the
 * context's clock; a later call replaces both connections.
 */
#include "shell/Variaveis.h"

#include "data/Database.h"
#include "data/OpenBase.h"

#include <QDir>

void Abre_Base(Variaveis& ctx)
{
    if (ctx.Pasta_Programa.isEmpty())
        ctx.Pasta_Programa = ::Pasta_Programa();
    std::unique_ptr<Settings> own;
    const Settings* settings = ctx.settings;
    if (!settings) {
        own = std::make_unique<Settings>(
            QDir(ctx.Pasta_Programa).filePath(QStringLiteral("tarvo.conf")));
        settings = own.get();
    }
    // Runs before anything is reset, so a DbError thrown here leaves the old connections and
    // Caminho_Base in place.
    BaseAberta aberta = Abre_Base_Dados(ctx.Pasta_Programa, *settings);
    // Close the old connections before the new ones take their place.
    ctx.Report.reset();
    ctx.Base.reset();
    ctx.Caminho_Base = aberta.caminho;
    ctx.Base = std::move(aberta.base);
    ctx.Report = std::move(aberta.report);
    Liga_Livro(ctx);
}

void Liga_Livro(Variaveis& ctx)
{
    if (!ctx.Base)
        return;
    ctx.Base->Define_Autor(ctx.Sessao.Cod_user);
    const Clock* clock = ctx.clock;
    // The lambda keeps the Clock pointer, so the clock must outlive its use by Base.
    ctx.Base->Define_Relogio(clock ? std::function<QDateTime()>([clock] { return clock->now(); })
                                   : std::function<QDateTime()>());
}
