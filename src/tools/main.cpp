#include "tools/Commands.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

int usage()
{
    QTextStream err(stderr);
    err << "usage: tarvo-admin create TARGET [--demo] [--admin-password-file FILE]\n"
           "       tarvo-admin check TARGET\n"
           "       tarvo-admin encode SRC DST\n"
           "       tarvo-admin decode SRC DST\n"
           "       tarvo-admin print REPORT OUT.pdf [--database TARGET]\n"
           "       tarvo-admin backup FOLDER [--keep N] [--database TARGET]\n"
           "       tarvo-admin restore FILE [--no-checksum] [--database TARGET]\n"
           "       tarvo-admin migrate SOURCE TARGET [--dry-run] [--write-rede-ini]\n"
           "TARGET is a data file path or a postgresql:// URL.\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "print") == 0)
        return Comando_Print(argc, argv);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    if (command == u"create")
        return Comando_Create(args);
    if (command == u"check")
        return Comando_Check(args);
    if (command == u"encode")
        return Comando_Encode(args);
    if (command == u"decode")
        return Comando_Decode(args);
    if (command == u"backup")
        return Comando_Backup(args);
    if (command == u"restore")
        return Comando_Restore(args);
    if (command == u"migrate")
        return Comando_Migrate(args);
    return usage();
}
