/*
 * Runs the built tarvo-admin as a child process and judges its encode, decode and print commands
 * by exit code, standard error and what is on disk afterwards. Each _data slot gives rows to the
 * test slot of the same name, which builds its files in a temporary folder of its own, so no row
 * depends on another. The tests of failing runs expect exit code 1, a message that names the
 * cause, and a destination left as it was. Plain runs go through admin(); tests that need a
 * namespace, a preloaded library, a memory figure or a kill on timeout start the process
 * themselves.
 */
#include "support/TestData.h"

#include "maintenance/clsHuffman.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The built program; TARVO_ADMIN overrides where it is looked for.
QString adminPath()
{
    // A variable that is set but empty counts as not set: the program of the build tree is used
    // then too.
    const QString custom = qEnvironmentVariable("TARVO_ADMIN");
    return custom.isEmpty() ? QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin") : custom;
}

// Replaces what is at path, since WriteOnly alone truncates. False when the file does not open or
// takes fewer bytes than given, so callers wrap it in QVERIFY to stop before testing on a
// half-made input.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparing with
// non-empty content therefore also proves that the file exists.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The outcome of one run. exitCode is -1 when the program crashed or did not finish, which matches
// neither the 0 nor the 1 that the tests expect; err is its standard error read as UTF-8.
struct Ran {
    int exitCode;
    QString err;
};

// What the command may allocate: unlimited, or well below what a 3 GiB file needs.
enum class Memory { Any, Scarce };

// How the command runs: as it is; as a user without rights to the test's files (root, who has
// every right, runs it in a user namespace as nobody); on a 64 KiB file system of its own.
enum class Where { Plain, NoRights, SmallDisk };

// Tells whether a system tool can do its job on this machine, so that a test can skip where it
// cannot. A program that is missing, takes over 10 seconds, crashes or exits with another code
// than 0 gives false.
bool works(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Runs tarvo-admin with args and waits up to 20 seconds. A program that cannot be started also
// ends in "did not finish", because waitForFinished is false for it as well. With Memory::Scarce
// only the child is limited, never the test process, which must still build inputs and read
// results.
Ran admin(const QStringList& args, Memory memory = Memory::Any)
{
    QProcess p;
    if (memory == Memory::Scarce) {
#if defined(__SANITIZE_ADDRESS__)
        // The sanitizer reserves far more address space than any limit would leave.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Added after the options already set, so those stay in force. One allocation may then
        // take at most 1024 MB, and the 3 GiB inputs hit that cap much as they hit the address
        // space limit in a plain build.
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":allocator_may_return_null=1:max_allocation_size_mb=1024"));
        p.setProcessEnvironment(env);
#else
        // The modifier runs in the child between fork and exec, so the limit of 1 GiB (1 << 30
        // bytes) is inherited by tarvo-admin and does not touch the test. Keep it to bare system
        // calls: little else may be called at that point.
        p.setChildProcessModifier([] {
            const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
            setrlimit(RLIMIT_AS, &limit);
        });
#endif
    }
    p.start(adminPath(), args);
    if (!p.waitForFinished(20000))
        return {-1, QStringLiteral("did not finish")};
    // After a crash exitCode() has no meaning, so -1 stands in for it; otherwise a crash could
    // pass for an orderly failure.
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardError())};
}

} // namespace

// QtTest calls the private slots by itself and pairs each test with its _data slot by name:
// renaming one without the other leaves the test without its rows.
class tst_CodecCommands : public QObject {
    Q_OBJECT

private slots:
    void init();
    void encodeThenDecode();
    void damagedInputLeavesDestination_data();
    void damagedInputLeavesDestination();
    void hugeInputIsAnError_data();
    void hugeInputIsAnError();
    void systemErrorsSayWhatIsWrong_data();
    void systemErrorsSayWhatIsWrong();
    void outputsThatAreNoFiles_data();
    void outputsThatAreNoFiles();
    void encodeWritesTheCodecsBlock_data();
    void encodeWritesTheCodecsBlock();
    void largeInputInConstantMemory();
    void replacedFileIsLetGo_data();
    void replacedFileIsLetGo();
    void failedWriteLeavesTarget_data();
    void failedWriteLeavesTarget();
};

// Runs before every test and every row. A skip here keeps the test function from running, so a
// build without the program reports skips instead of a series of failures.
void tst_CodecCommands::init()
{
    if (!QFile::exists(adminPath()))
        QSKIP("tarvo-admin is not built");
}

// A round trip through both commands. The 5000 lines differ only in their number, so they compress
// well: the block must open with the compressed signature HE3 and not HE0, which heads a block
// stored as it is, and must be smaller than its source.
void tst_CodecCommands::encodeThenDecode()
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("tarvo.mdb"));
    QByteArray content;
    for (int i = 0; i < 5000; ++i)
        content += "SELECT * FROM materiais WHERE codigo = " + QByteArray::number(i) + ";\n";
    QVERIFY(writeFile(src, content));
    const QString bk = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    const Ran enc = admin({QStringLiteral("encode"), src, bk});
    QCOMPARE(enc.exitCode, 0);
    const QByteArray block = readFile(bk);
    QCOMPARE(block.left(4), QByteArray("HE3\r"));
    QVERIFY(block.size() < content.size());

    const QString out = dir.filePath(QStringLiteral("Tarvo_bk.mdb"));
    const Ran dec = admin({QStringLiteral("decode"), bk, out});
    QCOMPARE(dec.exitCode, 0);
    QVERIFY(readFile(out) == content);
}

// Each row pairs an input that cannot be processed with the text that standard error must contain.
// An empty input has a meaning of its own: the test then creates no source file at all.
void tst_CodecCommands::damagedInputLeavesDestination_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    QTest::newRow("flipped bit")
        << QStringLiteral("decode") << QByteArray::fromHex("4845330d600300000003006102620263010d0f")
        << QStringLiteral("The data might be corrupted (checksum did not match expected value)");
    QTest::newRow("not a block") << QStringLiteral("decode") << QByteArray("HE7\rplain text")
                                 << QStringLiteral("identification string not found");
    QTest::newRow("zero-filled file") << QStringLiteral("decode") << QByteArray(65536, '\0')
                                      << QStringLiteral("identification string not found");
    // The first 12 of the 19 bytes used in the flipped bit row: the signature is intact and the
    // data stops early, so the error must come from the length and not from the signature or the
    // checksum.
    QTest::newRow("cut short") << QStringLiteral("decode")
                               << QByteArray::fromHex("4845330d6003000000030061")
                               << QStringLiteral("the block ends before the data it describes");
    QTest::newRow("missing source")
        << QStringLiteral("encode") << QByteArray() << QStringLiteral("Source file does not exist");
}

// The destination holds known text before the run, which shows both that a failed command does not
// truncate it and that it does not replace it.
void tst_CodecCommands::damagedInputLeavesDestination()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("input"));
    // No file for an empty input: this is how the missing source row gets a path that leads
    // nowhere.
    if (!input.isEmpty())
        QVERIFY(writeFile(src, input));
    const QString dst = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(dst, "untouched"));

    const Ran r = admin({command, src, dst});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(readFile(dst), QByteArray("untouched"));
    // Only the destination, plus the source where there was one. One more file would be a partial
    // output left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), input.isEmpty() ? 1 : 2);
}

// The sizes are chosen around two limits. A block holds at most 4294967295 bytes, one less than 4
// GiB, so 5 GiB must be refused for its size even with memory to spare; 3 GiB is within that limit
// and can only fail for lack of memory, which Memory::Scarce brings about by allowing 1 GiB. The
// decode row of 40 GiB must likewise be refused by size, not by memory.
void tst_CodecCommands::hugeInputIsAnError_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("memory");
    QTest::addColumn<QString>("message");
    QTest::newRow("decode, larger than any block")
        << QStringLiteral("decode") << (qint64(40) << 30) << int(Memory::Any)
        << QStringLiteral("larger than any block");
    QTest::newRow("decode, out of memory")
        << QStringLiteral("decode") << (qint64(3) << 30) << int(Memory::Scarce)
        << QStringLiteral("Out of memory");
    QTest::newRow("encode, larger than a block can hold")
        << QStringLiteral("encode") << (qint64(5) << 30) << int(Memory::Any)
        << QStringLiteral("The data is too large (the block can hold at most 4294967295 bytes)");
    QTest::newRow("encode, out of memory")
        << QStringLiteral("encode") << (qint64(3) << 30) << int(Memory::Scarce)
        << QStringLiteral("Out of memory");
}

// Checks that inputs too large to handle end in a message and exit code 1, not in a crash, which
// admin() would report as -1.
void tst_CodecCommands::hugeInputIsAnError()
{
    QFETCH(QString, command);
    QFETCH(qint64, size);
    QFETCH(int, memory);
    QFETCH(QString, message);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("huge"));
    {
        // The inner scope closes the file before the command opens it. Since resize only sets the
        // length, even the 40 GiB row costs next to no disk space or time.
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (!f.resize(size)) // sparse: no blocks are written
            QSKIP("the file system holds no sparse file that large");
    }
    const QString dst = dir.filePath(QStringLiteral("output"));
    QVERIFY(writeFile(dst, "untouched"));

    const Ran r = admin({command, src, dst}, Memory(memory));
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(r.err.contains(message), qPrintable(r.err));
    QCOMPARE(readFile(dst), QByteArray("untouched"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

// Every text in a message list must appear in the same single line of output: what failed, the
// path concerned and the reason. Sources are valid where the destination is at fault, so that only
// one cause can be reported. For the SmallDisk rows, dst is not passed on; the output is always
// named out on the small disk.
void tst_CodecCommands::systemErrorsSayWhatIsWrong_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("where");
    QTest::addColumn<QString>("src"); // relative to the test folder
    QTest::addColumn<QString>("dst"); // relative to the test folder (the small disk's for it)
    QTest::addColumn<QStringList>("message");
    QTest::newRow("decoding into a folder")
        << "decode" << int(Where::Plain) << "block"
        << "folder" << QStringList{"Não foi possível gravar o arquivo", "/folder", "é uma pasta"};
    QTest::newRow("decoding into a missing folder")
        << "decode" << int(Where::Plain) << "block"
        << "gone/out"
        << QStringList{"Não foi possível gravar o arquivo", "a pasta", "/gone não existe"};
    QTest::newRow("encoding an unreadable file")
        << "encode" << int(Where::NoRights) << "closed/tarvo.mdb"
        << "out"
        << QStringList{"Não foi possível ler o arquivo", "closed/tarvo.mdb", "sem permissão"};
    QTest::newRow("decoding into a folder without rights")
        << "decode" << int(Where::NoRights) << "block"
        << "locked/out"
        << QStringList{"Não foi possível gravar o arquivo", "locked/out", "sem permissão"};
    // 28 is the number of ENOSPC on Linux: the system's code must accompany the readable reason.
    QTest::newRow("decoding onto a full disk")
        << "decode" << int(Where::SmallDisk) << "block"
        << "out"
        << QStringList{"Não foi possível gravar o arquivo", "out", "o disco está cheio", "(28)"};
    // The codec's own output, written while the next is made: the failure still stops it.
    QTest::newRow("decoding a compressed block onto a full disk")
        << "decode" << int(Where::SmallDisk) << "packed"
        << "out"
        << QStringList{"Não foi possível gravar o arquivo", "out", "o disco está cheio", "(28)"};
    QTest::newRow("encoding onto a full disk")
        << "encode" << int(Where::SmallDisk) << "text"
        << "out"
        << QStringList{"Não foi possível gravar o arquivo", "out", "o disco está cheio", "(28)"};
}

// Builds the same files for each row, then runs the command plainly or wrapped in unshare. The
// checks at the end are common to the three ways of running, so the wrapper must hand through the
// program's exit code and standard error unchanged.
void tst_CodecCommands::systemErrorsSayWhatIsWrong()
{
    QFETCH(QString, command);
    QFETCH(int, where);
    QFETCH(QString, src);
    QFETCH(QString, dst);
    QFETCH(QStringList, message);
    QTemporaryDir dir;
    // Open to others: only the files below are closed.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther |
                                                  QFile::ExeOther | QFile::ReadGroup |
                                                  QFile::ExeGroup));
    // One folder for each obstacle: folder is itself used as a destination, closed holds the
    // unreadable source, locked refuses new files, and disk is where the small file system is
    // mounted.
    QDir base(dir.path());
    QVERIFY(base.mkpath(QStringLiteral("folder")) && base.mkpath(QStringLiteral("closed")) &&
            base.mkpath(QStringLiteral("locked")) && base.mkpath(QStringLiteral("disk")));
    // A stored block of 1 MiB: larger than the small disk.
    QVERIFY(writeFile(base.filePath(QStringLiteral("block")), "HE0\r" + QByteArray(1 << 20, 'x')));
    // 3 MiB of text and its compressed block, both larger than the small disk.
    QByteArray text;
    // The running number keeps the lines from being all alike, so the compressed block stays large
    // too; its size is checked below to be above 1 MiB, far more than the 64 KiB disk can take.
    for (int i = 0; text.size() < (3 << 20); ++i)
        text += QByteArray::number(i) + " abcdefghij\n";
    QVERIFY(writeFile(base.filePath(QStringLiteral("text")), text));
    // Made for every row, although only one decodes it: block, text and packed are then the 3
    // files that the count at the end expects, whichever row runs.
    QVERIFY(QProcess::execute(adminPath(), {QStringLiteral("encode"), base.filePath("text"),
                                            base.filePath("packed")}) == 0);
    QVERIFY(QFileInfo(base.filePath("packed")).size() > (1 << 20));
    QVERIFY(writeFile(base.filePath(QStringLiteral("closed/tarvo.mdb")), "abc"));
    QVERIFY(QFile::setPermissions(base.filePath(QStringLiteral("closed/tarvo.mdb")),
                                  QFile::Permissions()));
    // Reading and entering stay allowed, writing does not: the folder can be looked at, but no
    // output or temporary file can be created in it.
    QVERIFY(QFile::setPermissions(base.filePath(QStringLiteral("locked")),
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther |
                                      QFile::ExeOther));

    QString program = adminPath();
    QStringList args{command, base.filePath(src), base.filePath(dst)};
    // Permission bits do not stop root, so root goes through a user namespace, where it has no
    // special rights over these files. An ordinary user is already stopped by the bits and runs
    // the program directly.
    if (Where(where) == Where::NoRights && ::geteuid() == 0) {
        if (!works(QStringLiteral("unshare"), {QStringLiteral("-U"), QStringLiteral("true")}))
            QSKIP("root, and no user namespace to run without rights");
        // Prepended in reverse order: the result is unshare -U tarvo-admin, then the command, the
        // source and the destination.
        args.prepend(program);
        args.prepend(QStringLiteral("-U"));
        program = QStringLiteral("unshare");
    } else if (Where(where) == Where::SmallDisk) {
        // A trial of the same kind of mount. It lives in a mount namespace that ends with the
        // trial process, so nothing stays mounted on the disk folder.
        if (!works(QStringLiteral("unshare"),
                   {QStringLiteral("-rm"), QStringLiteral("mount"), QStringLiteral("-t"),
                    QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), base.filePath("disk")}))
            QSKIP("no mount namespace for a small file system");
        const QString disk = base.filePath(QStringLiteral("disk"));
        // The words after the script become its parameters: sh is $0, the disk $1, the program $2,
        // the source $3 and the command $4. The script thus runs program, command, source,
        // disk/out. Passing the paths this way, and not inside the script's text, keeps spaces or
        // quotes in them harmless. With exec the program takes the shell's place, so its exit code
        // is the one the test sees. The list must be built before program is set to unshare below.
        args = QStringList{QStringLiteral("-rm"),
                           QStringLiteral("sh"),
                           QStringLiteral("-c"),
                           QStringLiteral("mount -t tmpfs -o size=64k tmpfs \"$1\" && exec "
                                          "\"$2\" \"$4\" \"$3\" \"$1/out\""),
                           QStringLiteral("sh"),
                           disk,
                           program,
                           base.filePath(src),
                           command};
        program = QStringLiteral("unshare");
    }
    QProcess p;
    p.start(program, args);
    QVERIFY(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    for (const QString& m : message)
        QVERIFY2(err.contains(m), qPrintable(err));
    // One line exactly: the error is neither reported twice nor accompanied by output from the
    // wrapper.
    QVERIFY2(err.split(u'\n', Qt::SkipEmptyParts).size() == 1, qPrintable(err));
    // Nothing was left behind.
    QCOMPARE(base.entryList(QDir::Files | QDir::Hidden).size(), 3);
    // The count above covers only the top folder, so the two folders used as destinations are
    // checked on their own for leftovers.
    QVERIFY(QDir(base.filePath(QStringLiteral("folder"))).isEmpty());
    QVERIFY(QDir(base.filePath(QStringLiteral("locked"))).isEmpty());
}

// Inputs that take the encoder down different paths: nothing at all, a single byte, text that
// compresses, noise that does not, and both kinds in one file.
void tst_CodecCommands::encodeWritesTheCodecsBlock_data()
{
    QTest::addColumn<QByteArray>("content");
    QByteArray text;
    for (int i = 0; text.size() < (5 << 20); ++i)
        text += "INSERT INTO materiais VALUES (" + QByteArray::number(i) + ", 'PARAFUSO');\n";
    QByteArray noise(3 << 20, Qt::Uninitialized);
    // The constant seed gives the same noise on every run, so a failure can be repeated. The
    // buffer starts uninitialized, and 3 MiB divides evenly by 4, so the 786432 numbers fill it to
    // the last byte.
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one byte") << QByteArray("x");
    QTest::newRow("5 MiB of text") << text;
    QTest::newRow("3 MiB of noise (a stored block)") << noise;
    QTest::newRow("text after noise") << noise + text;
}

// The command keeps its input between the encoder's passes: the block it writes is the one the
// codec writes in constant memory, byte for byte.
void tst_CodecCommands::encodeWritesTheCodecsBlock()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("tarvo.mdb"));
    QVERIFY(writeFile(src, content));
    const QString byCommand = dir.filePath(QStringLiteral("command.bk"));
    const Ran r = admin({QStringLiteral("encode"), src, byCommand});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    const QString byCodec = dir.filePath(QStringLiteral("codec.bk"));
    clsHuffman codec;
    // EncodeFile returns a value only on failure, so an empty result means that the reference
    // block was written.
    QVERIFY(!codec.EncodeFile(src, byCodec).has_value());
    QVERIFY(readFile(byCommand) == readFile(byCodec));
}

// An input larger than what is kept between the passes is let go behind both: the command's
// peak memory stays far below the file's size.
void tst_CodecCommands::largeInputInConstantMemory()
{
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("the sanitizer's shadow memory grows with what is read");
#endif
    // QProcess gives no memory figures for its child, so this test forks and waits by itself:
    // wait4 returns the resource usage of exactly this process.
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("large"));
    {
        QFile f(src);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write("abcdefghij", 10) == 10);
        // Ten bytes of text, then zeros up to 300 MiB, which take no room on disk but must still
        // be read in full by the command.
        if (!f.resize(qint64(300) << 20)) // sparse: no blocks are written
            QSKIP("the file system holds no sparse file that large");
    }
    // The paths are converted before the fork so that the child has nothing left to do but execl.
    // If that fails, _exit ends it without running the test's own cleanup, and 127 makes the exit
    // status check fail.
    const QByteArray program = QFile::encodeName(adminPath());
    const QByteArray in = QFile::encodeName(src);
    const QByteArray out = QFile::encodeName(dir.filePath(QStringLiteral("large.bk")));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(program.constData(), program.constData(), "encode", in.constData(), out.constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    QVERIFY(pid > 0);
    int status = 0;
    rusage usage{};
    QCOMPARE(::wait4(pid, &status, 0, &usage), pid);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    // Linux gives ru_maxrss in KiB, so the bound is 96 MiB, less than a third of the input. A
    // command that held the whole file in memory would go well past it.
    QVERIFY2(usage.ru_maxrss < 96 * 1024, qPrintable(QString::number(usage.ru_maxrss)));
}

namespace {

// The processes that still have open the file that was at path before it was replaced (its inode
// number alone could be another file's by now), by pid.
QStringList holdersOf(const QString& path, dev_t dev, ino_t ino)
{
    // When an open file's name is removed or taken over by another file, Linux shows its link
    // under /proc with this suffix. Together with device and inode it tells the old file from the
    // new one at the same path.
    const QString replaced = path + QStringLiteral(" (deleted)");
    QStringList holders;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString& pid : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QDir fds(proc.filePath(pid + QStringLiteral("/fd")));
        // QDir::System also lists links whose target no longer exists, which is just what a
        // replaced file's descriptor looks like; without it the holders would be missed.
        for (const QString& fd : fds.entryList(QDir::Files | QDir::System)) {
            struct stat st {};
            // stat follows the link to the open file itself, even though its name is gone. A
            // process or descriptor that ended in the meantime makes the call fail and is passed
            // over. A pid appears once per matching descriptor, so it can be repeated; the caller
            // only asks whether the list is empty.
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 &&
                st.st_dev == dev && st.st_ino == ino &&
                QFile::symLinkTarget(fds.filePath(fd)) == replaced)
                holders << pid;
        }
    }
    return holders;
}

} // namespace

void tst_CodecCommands::replacedFileIsLetGo_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("otherName");
    QTest::newRow("encode") << "encode" << false;
    QTest::newRow("decode") << "decode" << false;
    QTest::newRow("decode, the old file also under another name") << "decode" << true;
}

// The command frees the file it replaced after answering, out of the user's way: no process keeps
// it open for long, and a file still reachable under another name keeps its content.
void tst_CodecCommands::replacedFileIsLetGo()
{
    // Both commands start from the same pair, the file and its block, and write over a target that
    // already holds about 4 MB (7 bytes, 600000 times).
    QFETCH(QString, command);
    QFETCH(bool, otherName);
    QTemporaryDir dir;
    QByteArray content;
    for (int i = 0; content.size() < (1 << 20); ++i)
        content += "UPDATE estoque SET saldo = " + QByteArray::number(i) + ";\n";
    const QString db = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString bk = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    QVERIFY(writeFile(db, content));
    QCOMPARE(admin({QStringLiteral("encode"), db, bk}).exitCode, 0);
    const QString target = dir.filePath(QStringLiteral("alvo"));
    const QByteArray old = QByteArray("antigo ").repeated(600000);
    QVERIFY(writeFile(target, old));
    const QString other = dir.filePath(QStringLiteral("outro nome"));
    // A hard link: both names lead to the same inode, so emptying the old file to free its space
    // would also destroy the content under the other name.
    if (otherName)
        QCOMPARE(
            ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    // Must be taken before the command runs: afterwards the path leads to the new file, and the
    // old one could no longer be identified.
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &before), 0);

    const Ran r = admin({command, command == QLatin1String("encode") ? db : bk, target});
    QVERIFY2(r.exitCode == 0, qPrintable(r.err));
    // Encoding the same file again must give the same block, so the earlier bk serves as the
    // expected result; decoding must give back the original content.
    QVERIFY(readFile(target) == (command == QLatin1String("encode") ? readFile(bk) : content));
    // Generous: on a loaded machine the helper may wait long to be scheduled.
    QTRY_COMPARE_WITH_TIMEOUT(holdersOf(target, before.st_dev, before.st_ino), QStringList(),
                              30000);
    if (otherName)
        QVERIFY(readFile(other) == old);
}

// failing is the number of the large write that the preloaded library turns into an error; it
// counts writes of at least 64 KiB into regular files. The numbers depend on how the command
// divides its output: if a run makes fewer such writes, nothing fails and the test reports exit
// code 0. Adjust them when the write size changes.
void tst_CodecCommands::failedWriteLeavesTarget_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("src");
    QTest::addColumn<int>("failing");
    QTest::newRow("encode, the first write") << "encode"
                                             << "text" << 1;
    QTest::newRow("encode, the third write") << "encode"
                                             << "text" << 3;
    QTest::newRow("decode, the first write") << "decode"
                                             << "packed" << 1;
    QTest::newRow("decode, the last write") << "decode"
                                            << "packed" << 6;
    QTest::newRow("decode of a stored block") << "decode"
                                              << "stored" << 1;
}

// A write that fails half-way (the disk's error, not a full disk) stops the command with the
// system's reason, leaves the target as it was and nothing beside it.
void tst_CodecCommands::failedWriteLeavesTarget()
{
    QFETCH(QString, command);
    QFETCH(QString, src);
    QFETCH(int, failing);
    QTemporaryDir dir;
    const QDir base(dir.path());
    QByteArray text;
    for (int i = 0; text.size() < (6 << 20); ++i)
        text += "INSERT INTO saidas VALUES (" + QByteArray::number(i) + ", 'LUVA');\n";
    QVERIFY(writeFile(base.filePath(QStringLiteral("text")), text));
    QCOMPARE(
        admin({QStringLiteral("encode"), base.filePath("text"), base.filePath("packed")}).exitCode,
        0);
    // Guards the row that fails the third write: the block has to be large enough to be written in
    // several large pieces.
    QVERIFY(QFileInfo(base.filePath("packed")).size() > (3 << 20));
    QVERIFY(writeFile(base.filePath(QStringLiteral("stored")), "HE0\r" + text));
    const QString target = base.filePath(QStringLiteral("alvo"));
    QVERIFY(writeFile(target, "o arquivo de antes"));
    // Listed once all inputs and the target exist, hidden files included, so that the comparison
    // at the end shows a leftover temporary file by its name.
    const QStringList before = base.entryList(QDir::Files | QDir::Hidden);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set only in this child's environment. The encode that prepared packed ran before and without
    // the library, so its writes neither fail nor count.
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARVO_FAIL_SHIM));
    env.insert(QStringLiteral("TARVO_FAIL_WRITE"), QString::number(failing));
    p.setProcessEnvironment(env);
    p.start(adminPath(), {command, base.filePath(src), target});
    QVERIFY(p.waitForFinished(20000));
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QCOMPARE(p.exitCode(), 1);
    // 5 is the number of EIO on Linux, the error the library sets: the command must report the
    // system's code and not a general failure.
    QVERIFY2(err.contains(QStringLiteral("Não foi possível gravar o arquivo")) &&
                 err.contains(QStringLiteral("alvo")) && err.contains(QStringLiteral("(5)")),
             qPrintable(err));
    QVERIFY2(err.split(u'\n', Qt::SkipEmptyParts).size() == 1, qPrintable(err));
    QCOMPARE(readFile(target), QByteArray("o arquivo de antes"));
    QCOMPARE(base.entryList(QDir::Files | QDir::Hidden), before);
}

// No graphical application is created, so the tests run without a display. The moc include is
// needed because the Q_OBJECT class is declared in this source file; the slots defined below it
// belong to the class all the same.
QTEST_GUILESS_MAIN(tst_CodecCommands)
#include "tst_CodecCommands.moc"

void tst_CodecCommands::outputsThatAreNoFiles_data()
{
    // Three commands times seven kinds of output give 21 rows, named like "decode, fifo". written
    // tells whether the command should go through and replace a file, or refuse the output.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("written");
    for (const char* command : {"encode", "decode", "print"}) {
        const auto row = [&](const char* kind, bool written) {
            QTest::addRow("%s, %s", command, kind) << command << kind << written;
        };
        row("fifo", false);
        row("device", false);
        row("link to a fifo", false);
        row("link to nowhere", false);
        row("someone else's link to a file", false);
        row("own link to a file", true);
        row("file", true);
    }
}

// An output that is not a regular file is refused and left as it was; a regular file replaced
// keeps its mode; the user's own link to a file has that file replaced.
void tst_CodecCommands::outputsThatAreNoFiles()
{
    // The kind decides what stands at out before the run. Afterwards the test checks either that
    // all of it is untouched or that exactly the right file was replaced.
    QFETCH(QString, command);
    QFETCH(QString, kind);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QDir base(dir.path());
    const QByteArray content = QByteArray("abcabcabd").repeated(500);
    const QString src = base.filePath(QStringLiteral("src"));
    QVERIFY(writeFile(src, content));
    QStringList args{command};
    if (command == u"decode") {
        QVERIFY(admin({QStringLiteral("encode"), src, base.filePath(QStringLiteral("block"))})
                    .exitCode == 0);
        args << base.filePath(QStringLiteral("block"));
    } else if (command == u"print") {
        // print takes a table name and a database in place of a source file, so the list is built
        // anew; the destination is added last for all three commands.
        args = QStringList{QStringLiteral("print"), QStringLiteral("produtos"),
                           QStringLiteral("--database"),
                           Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"))};
    } else {
        args << src;
    }
    const QString dst = base.filePath(QStringLiteral("out"));
    const QByteArray out = QFile::encodeName(dst);
    const QString real = base.filePath(QStringLiteral("real"));
    const QByteArray other = QFile::encodeName(base.filePath(QStringLiteral("other")));
    if (kind == u"fifo") {
        QVERIFY(::mkfifo(out.constData(), 0600) == 0);
    } else if (kind == u"device") {
        if (::geteuid() != 0 || ::mknod(out.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            QSKIP("a device node needs root");
    } else if (kind == u"link to a fifo") {
        QVERIFY(::mkfifo(other.constData(), 0600) == 0);
        QVERIFY(::symlink(other.constData(), out.constData()) == 0);
    } else if (kind == u"link to nowhere") {
        // other is never created for this kind, so the link points at a name that does not exist.
        QVERIFY(::symlink(other.constData(), out.constData()) == 0);
    } else {
        // The mode 0640 is set by chmod, which the umask does not affect, and is compared at the
        // end. For the plain file kind, real is then renamed to out, so it carries the same
        // content and mode.
        QVERIFY(writeFile(real, "old"));
        QVERIFY(::chmod(QFile::encodeName(real).constData(), 0640) == 0);
        if (kind != u"file")
            QVERIFY(::symlink(QFile::encodeName(real).constData(), out.constData()) == 0);
        // lchown changes the owner of the link itself and leaves the file behind it alone. The
        // owner of the link is thus the only difference from the own link row.
        if (kind == u"someone else's link to a file" &&
            (::geteuid() != 0 || ::lchown(out.constData(), 65534, 65534) != 0))
            QSKIP("a link of another user needs root");
        if (kind == u"file")
            QVERIFY(QFile::rename(real, dst));
    }
    // lstat describes out itself and does not follow a link, so the later comparison notices a
    // link that was replaced by a file.
    struct stat before {};
    QVERIFY(::lstat(out.constData(), &before) == 0);
    QProcess p;
    p.start(adminPath(), args << dst);
    // Opening a FIFO for writing waits until somebody reads from it, and nobody does here. The
    // time limit turns such a hang into a failure, and the kill ends the process before the check
    // stops the test.
    const bool ended = p.waitForFinished(20000);
    if (!ended)
        p.kill();
    QVERIFY2(ended, "tarvo-admin did not end");
    const QString err = QString::fromUtf8(p.readAllStandardError());
    struct stat after {};
    QVERIFY(::lstat(out.constData(), &after) == 0);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    if (!written) {
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(err.contains(u"não é um arquivo comum") || err.contains(u"atalho"),
                 qPrintable(err));
        // The same inode means that out was not removed and created again, even as the same type.
        QCOMPARE(after.st_ino, before.st_ino);
        // real exists only for the kinds that involve a file; where it does, it must still hold
        // its first content.
        QVERIFY(!QFileInfo(real).exists() || readFile(real) == "old");
        QCOMPARE(base.entryList({QStringLiteral("out*"), QStringLiteral("real*")},
                                QDir::AllEntries | QDir::System | QDir::Hidden)
                     .size(),
                 QFileInfo::exists(real) ? 2 : 1);
        return;
    }
    QVERIFY2(p.exitCode() == 0, qPrintable(err));
    // For the user's own link the new content belongs in the file it points to, while the type
    // check above has shown that out is still a link.
    const QString file = kind == u"file" ? dst : real;
    const QByteArray now = readFile(file);
    if (command == u"decode")
        QCOMPARE(now, content);
    else
        QVERIFY(now.startsWith(command == u"print" ? "%PDF" : "HE"));
    struct stat mode {};
    QVERIFY(::stat(QFile::encodeName(file).constData(), &mode) == 0);
    // The mask drops the file type and leaves the permission bits, which must have passed from the
    // old file to the new one.
    QCOMPARE(mode.st_mode & 07777, mode_t(0640));
}
