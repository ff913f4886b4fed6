#include "tools/Commands.h"

#include "maintenance/clsHuffman.h"

#include <QTextStream>
#include <new>

namespace {

int codecUsage(const char* command)
{
    QTextStream(stderr) << "usage: tarvo-admin " << command << " SRC DST\n";
    return 2;
}

int fail(const HuffmanError& e)
{
    QTextStream(stderr) << "tarvo-admin: " << e.source() << ": " << e.description() << " ("
                        << e.number() << ")\n";
    return 1;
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
    clsHuffman codec;
    try {
        if (const auto error = codec.EncodeFile(args[0], args[1]))
            return fail(*error);
    } catch (const std::bad_alloc&) {
        return fail(outOfMemory("clsHuffman.EncodeFile()"));
    }
    return 0;
}

int Comando_Decode(const QStringList& args)
{
    if (args.size() != 2)
        return codecUsage("decode");
    clsHuffman codec;
    try {
        codec.DecodeFile(args[0], args[1]);
    } catch (const HuffmanError& e) {
        return fail(e);
    } catch (const std::bad_alloc&) {
        return fail(outOfMemory("clsHuffman.DecodeFile()"));
    }
    return 0;
}
