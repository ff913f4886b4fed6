#include "shell/Variaveis.h"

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
    BaseAberta aberta = Abre_Base_Dados(ctx.Pasta_Programa, *settings);
    // Close the old connections before the new ones take their place.
    ctx.Report.reset();
    ctx.Base.reset();
    ctx.Caminho_Base = aberta.caminho;
    ctx.Base = std::move(aberta.base);
    ctx.Report = std::move(aberta.report);
}
