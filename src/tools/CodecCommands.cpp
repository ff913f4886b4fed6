#include "tools/Cli.h"
#include "tools/Commands.h"
#include "tools/OutputPath.h"

#include "maintenance/clsHuffman.h"

#include <QTextStream>
#include <new>

namespace {

int codecUsage(const char* command)
{
    return Cli::usoErrado(QString::fromLatin1(command));
}

// The codec's own text, inside a sentence saying what failed on which file.
int fail(const char* command, const QString& src, const HuffmanError& e)
{
    const bool encode = qstrcmp(command, "encode") == 0;
    Cli::err() << command << ": não foi possível " << (encode ? "compactar" : "descompactar")
               << " o arquivo " << src << ": " << e.source() << ": " << e.description() << " ("
               << e.number() << ")\n"
               << Qt::flush;
    return Cli::Falha;
}

// An output that is not a regular file is never replaced (see OutputPath.h).
bool saidaRecusada(const char* command, const QString& dst)
{
    const QString motivo = Saida_Recusada(dst);
    if (motivo.isEmpty())
        return false;
    Cli::err() << command << ": " << motivo << "\n" << Qt::flush;
    return true;
}

HuffmanError outOfMemory(const char* source)
{
    return HuffmanError::codec(QString::fromLatin1(source), QStringLiteral("Out of memory"));
}

} // namespace

int Comando_Encode(const QStringList& args)
{
    if (args.size() != 2)
        return codecUsage("encode");
    if (saidaRecusada("encode", args[1]))
        return Cli::Falha;
    clsHuffman codec;
    try {
        if (const auto error = codec.EncodeFile(args[0], args[1]))
            return fail("encode", args[0], *error);
    } catch (const std::bad_alloc&) {
        return fail("encode", args[0], outOfMemory("clsHuffman.EncodeFile()"));
    }
    return 0;
}

int Comando_Decode(const QStringList& args)
{
    if (args.size() != 2)
        return codecUsage("decode");
    if (saidaRecusada("decode", args[1]))
        return Cli::Falha;
    clsHuffman codec;
    try {
        codec.DecodeFile(args[0], args[1]);
    } catch (const HuffmanError& e) {
        return fail("decode", args[0], e);
    } catch (const std::bad_alloc&) {
        return fail("decode", args[0], outOfMemory("clsHuffman.DecodeFile()"));
    }
    return 0;
}
