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

// The encoder reads its input twice, counting and then coding. An input of at most this size
// keeps the pages the count mapped for the coding pass (mapping 80 MiB in again cost ~19 ms, an
// eighth of the command); a larger one passes in constant memory.
constexpr std::uint64_t Mantida_Entre_Passadas = std::uint64_t(256) << 20;

} // namespace

int Comando_Encode(const QStringList& args)
{
    if (args.size() != 2)
        return codecUsage("encode");
    if (saidaRecusada("encode", args[1]))
        return Cli::Falha;
    clsHuffman codec;
    // The replaced file's blocks are freed once the user has the answer.
    ReplacedFile replaced;
    try {
        if (const auto error =
                codec.EncodeFile(args[0], args[1], {Mantida_Entre_Passadas, &replaced}))
            return fail("encode", args[0], *error);
    } catch (const std::bad_alloc&) {
        return fail("encode", args[0], outOfMemory("clsHuffman.EncodeFile()"));
    }
    replaced.freeElsewhere();
    return 0;
}

int Comando_Decode(const QStringList& args)
{
    if (args.size() != 2)
        return codecUsage("decode");
    if (saidaRecusada("decode", args[1]))
        return Cli::Falha;
    clsHuffman codec;
    ReplacedFile replaced;
    try {
        codec.DecodeFile(args[0], args[1], {0, &replaced});
    } catch (const HuffmanError& e) {
        return fail("decode", args[0], e);
    } catch (const std::bad_alloc&) {
        return fail("decode", args[0], outOfMemory("clsHuffman.DecodeFile()"));
    }
    replaced.freeElsewhere();
    return 0;
}
