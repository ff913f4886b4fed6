/*
 * Turns a command line into one call: the first word is taken off and matched against the general
 * words, then against the caller's table of commands. The QString lookup and the plain char one
 * walk the same array, so a spelling added there is known to both.
 */
#include "tools/Dispatch.h"

#include "tools/Cli.h"

#include <cstring>

namespace {

enum class Geral { Nenhuma, Ajuda, Versao };

struct Palavra {
    const char* texto;
    Geral qual;
};

constexpr Palavra Gerais[] = {{"--help", Geral::Ajuda},
                              {"-h", Geral::Ajuda},
                              {"help", Geral::Ajuda},
                              {"--version", Geral::Versao},
                              {"-V", Geral::Versao}};

Geral geral(const QString& palavra)
{
    for (const Palavra& p : Gerais)
        if (palavra == QLatin1String(p.texto))
            return p.qual;
    return Geral::Nenhuma;
}

// The commands that speak only when something fails with --quiet.
bool aceitaQuieto(const QString& comando)
{
    return comando == u"backup" || comando == u"restore" || comando == u"print" ||
           comando == u"migrate" || comando == u"export" || comando == u"import";
}

} // namespace

bool Palavra_Geral(const char* palavra)
{
    for (const Palavra& p : Gerais)
        if (std::strcmp(palavra, p.texto) == 0)
            return true;
    return false;
}

int Roda_Linha(QStringList args, std::span<const Entrada> entradas)
{
    if (args.isEmpty())
        return Cli::usoErrado({}, QStringLiteral("falta o comando."));
    const QString comando = args.takeFirst();
    switch (geral(comando)) {
    case Geral::Ajuda:
        // value(0) is an empty string when nothing follows, which asks for the usage of all
        // commands.
        return Cli::ajuda(args.value(0));
    case Geral::Versao:
        Cli::out() << "tarvo-admin " << TARVO_VERSION << "\n";
        return Cli::Ok;
    case Geral::Nenhuma:
        break;
    }
    for (const Entrada& e : entradas) {
        if (comando != QLatin1String(e.nome))
            continue;
        // Help is looked for before the command runs, so "backup X --help" shows the usage and
        // does no work.
        if (Cli::pedeAjuda(args))
            return Cli::ajuda(comando);
        // For the other commands --quiet stays in args, and the command itself has to deal with
        // it.
        if (aceitaQuieto(comando))
            Cli::setQuiet(Cli::tiraQuieto(args));
        return e.rodar(args);
    }
    return Cli::usoErrado({}, QStringLiteral("comando desconhecido: %1").arg(comando));
}
