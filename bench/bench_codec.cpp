// The backup codec against the tools a user would pick instead, on a 64 MiB database image, text,
// random bytes and nearly random bytes. Run by hand: bin/bench_codec [--benchmark_filter=...]
// (on a loaded machine: --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true)
#include "maintenance/BitLoops.h"
#include "maintenance/HuffmanDecoder.h"
#include "maintenance/HuffmanEncoder.h"
#include "maintenance/HuffmanOutput.h"
#include "maintenance/HuffmanProgress.h"
#include "maintenance/clsHuffman.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#ifdef TARVO_HAVE_ZLIB
#include <zlib.h>
#endif
#ifdef TARVO_HAVE_ZSTD
#include <zstd.h>
#endif

namespace {

// 67,108,864 bytes. It divides by 4 and by 16, so randomImage() fills its array exactly with
// 32-bit words and nearlyRandomImage() ends on a whole group of 16.
constexpr qsizetype Image_Size = qsizetype(64) << 20;

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows shaped like the stockroom's own: codes, upper-case descriptions, units, quantities, cents,
// dates.
bool growDatabase(const QString& path, qsizetype target)
{
    // Inserts batches of rows until the file reaches target; a file already that large gets no
    // rows. The inner block matters: db and q must be destroyed before removeDatabase(), which
    // otherwise finds the connection still in use. The name has to be freed because this function
    // is called twice, for the image and for the commands.
    bool ok = true;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral(
                       "CREATE TABLE IF NOT EXISTS bench_movimentos (codigo INTEGER PRIMARY KEY, "
                       "material TEXT, descricao TEXT, unidade TEXT, quantidade INTEGER, "
                       "valor_centavos INTEGER, data TEXT, fornecedor TEXT, observacao TEXT)"));
        // The index repeats the descriptions in sorted order, so the image holds index pages
        // beside the table's pages.
        ok = ok && q.exec(QStringLiteral(
                       "CREATE INDEX IF NOT EXISTS bench_mov_desc ON bench_movimentos(descricao)"));
        const QStringList items = {QStringLiteral("PARAFUSO SEXTAVADO"),
                                   QStringLiteral("ARRUELA LISA"),
                                   QStringLiteral("LÂMPADA FLUORESCENTE"),
                                   QStringLiteral("CABO FLEXÍVEL"),
                                   QStringLiteral("FITA ISOLANTE"),
                                   QStringLiteral("LUVA DE PROTEÇÃO"),
                                   QStringLiteral("PAPEL A4"),
                                   QStringLiteral("CANETA ESFEROGRÁFICA"),
                                   QStringLiteral("DETERGENTE NEUTRO"),
                                   QStringLiteral("AÇÚCAR REFINADO")};
        const QStringList suppliers = {
            QStringLiteral("Casa do Parafuso Ltda"), QStringLiteral("Elétrica Central"),
            QStringLiteral("Papelaria São José"), QStringLiteral("Distribuidora Sul")};
        const QStringList units = {QStringLiteral("UN"), QStringLiteral("KG"), QStringLiteral("CX"),
                                   QStringLiteral("MT"), QStringLiteral("PC")};
        // A fixed seed makes the inserted values the same from run to run, so results can be
        // compared.
        QRandomGenerator g(11);
        q.prepare(QStringLiteral(
            "INSERT INTO bench_movimentos (material, descricao, unidade, quantidade, "
            "valor_centavos, data, fornecedor, observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        // The size is read afresh before each batch of 20,000 rows, so the file may end above
        // target; databaseImage() cuts off the excess.
        while (ok && QFileInfo(path).size() < target) {
            db.transaction();
            for (int i = 0; i < 20000 && ok; ++i) {
                const QString item = items[g.bounded(items.size())];
                // Padded to six digits: 42 becomes 000042.
                q.addBindValue(
                    QStringLiteral("%1").arg(g.bounded(100000), 6, 10, QLatin1Char('0')));
                q.addBindValue(item + QLatin1Char(' ') + QString::number(g.bounded(1, 200)) +
                               QStringLiteral("MM"));
                q.addBindValue(units[g.bounded(units.size())]);
                q.addBindValue(g.bounded(1, 1000));
                q.addBindValue(g.bounded(5, 500000));
                // Each arg() fills the lowest marker left, so the order is day, month, year. The
                // upper bounds are exclusive: days go from 1 to 28, which exist in each month, and
                // years from 2010 to 2026, as in 07/03/2019.
                q.addBindValue(QStringLiteral("%1/%2/20%3")
                                   .arg(g.bounded(1, 29), 2, 10, QLatin1Char('0'))
                                   .arg(g.bounded(1, 13), 2, 10, QLatin1Char('0'))
                                   .arg(g.bounded(10, 27)));
                q.addBindValue(suppliers[g.bounded(suppliers.size())]);
                q.addBindValue(g.bounded(4) == 0 ? QStringLiteral("Entrega parcial, conferir nota")
                                                 : QString());
                // The eight values above fill the question marks in order. Running the statement
                // starts the count again, so the next row binds from the first one.
                ok = q.exec();
            }
            db.commit();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return ok;
}

// A real data file made by tarvo-admin when it is built, else an empty SQLite file; grown to 64
// MiB.
QByteArray databaseImage(QString* origin)
{
    // The folder and both files in it vanish on return; the caller keeps the bytes that were read
    // into memory.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString admin = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
    *origin = QStringLiteral("synthetic SQLite file (tarvo-admin not built or failed)");
    const QString secret = dir.filePath(QStringLiteral("admin.pwd"));
    QFile pwd(secret);
    if (pwd.open(QIODevice::WriteOnly))
        pwd.write(QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                  '\n'); // 1 to 10 characters
    // Closing writes out the buffered password before tarvo-admin opens the file.
    pwd.close();
    // When the command is absent or fails, origin keeps the text set above, and growDatabase()
    // adds its table to whatever is at path, creating the file if there is none.
    if (QFile::exists(admin) &&
        QProcess::execute(admin, {QStringLiteral("create"), path, QStringLiteral("--demo"),
                                  QStringLiteral("--admin-password-file"), secret}) == 0) {
        *origin = QStringLiteral("tarvo-admin create --demo (%1 KiB), grown by inserting rows")
                      .arg(QFileInfo(path).size() / 1024);
    }
    // A failure to grow does not stop the run. It is noted in origin, which main() prints, and the
    // image may then be shorter than 64 MiB.
    if (!growDatabase(path, Image_Size))
        *origin += QStringLiteral(" [growing failed]");
    // The cut can fall inside the database, which does no harm because the benchmarks treat the
    // image as plain bytes and do not open it with SQLite.
    return readFile(path).left(Image_Size);
}

// The repository's own text files, repeated to 64 MiB.
QByteArray textImage(qsizetype* distinct)
{
    QByteArray corpus;
    QDirIterator it(QStringLiteral(TARVO_SOURCE_DIR),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.md"),
                     QStringLiteral("*.sql"), QStringLiteral("*.txt")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        // Paths containing "/build" are left out, which keeps generated files in build folders
        // from changing the corpus.
        if (!p.contains(QStringLiteral("/build")))
            corpus += readFile(p);
    }
    *distinct = corpus.size();
    // An empty corpus would make the loop below run forever, since adding it does not lengthen
    // out. distinct has been set already, so the report still shows 0.
    if (corpus.isEmpty())
        corpus = "sem texto\n";
    QByteArray out;
    // Space for the 64 MiB is taken at once. The last repetition may go past it, by less than one
    // corpus, and is then cut.
    out.reserve(Image_Size);
    while (out.size() < Image_Size)
        out += corpus;
    return out.left(Image_Size);
}

// Bytes with no pattern to exploit, from a fixed seed. The array starts uninitialized because
// fillRange() writes all of it, as 16,777,216 words of 32 bits.
QByteArray randomImage()
{
    QByteArray b(Image_Size, Qt::Uninitialized);
    QRandomGenerator g(5);
    g.fillRange(reinterpret_cast<quint32*>(b.data()), b.size() / 4);
    return b;
}

// Nearly random: one byte in 16 is zero, so the codes are 4, 8 and 9 bits long and the decoder
// cannot take the byte-for-byte path that a code of only 8-bit codes allows.
QByteArray nearlyRandomImage()
{
    QByteArray b = randomImage();
    // With these zeros added to those that occur by chance, zero makes up about 6.6 percent of the
    // bytes, worth 3.9 bits, and each other value about 0.37 percent, worth 8.1 bits. That is
    // where the short code and the mix of 8 and 9 bits come from.
    for (qsizetype i = 0; i < b.size(); i += 16)
        b[i] = 0;
    return b;
}

// in is the size of the plain data for encoding and decoding alike, so the speeds of both
// directions can be compared. The ratio is a percentage: 16 MiB from 64 MiB gives 25.
void report(benchmark::State& state, qsizetype in, qsizetype out)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * in);
    state.counters["compressed_MiB"] = double(out) / (1 << 20);
    state.counters["ratio_pct"] = 100.0 * double(out) / double(in);
}

void BM_Huffman_Encode(benchmark::State& state, const QByteArray& in)
{
    clsHuffman codec;
    qsizetype out = 0;
    for (auto _ : state) {
        // EncodeByte replaces the contents of its argument, so each iteration starts from a new
        // handle on the input, and in keeps its bytes for the next one.
        QByteArray b = in;
        codec.EncodeByte(b, quint32(b.size()));
        out = b.size();
        benchmark::DoNotOptimize(b.data());
    }
    report(state, in.size(), out);
}

void BM_Huffman_Decode(benchmark::State& state, const QByteArray& in)
{
    clsHuffman codec;
    QByteArray block = in;
    // Encoded once before the loop, so the decode benchmark measures decoding without the cost of
    // making its input.
    codec.EncodeByte(block, quint32(block.size()));
    for (auto _ : state) {
        QByteArray b = block;
        codec.DecodeByte(b, quint32(b.size()));
        benchmark::DoNotOptimize(b.data());
    }
    report(state, in.size(), block.size());
}

// Into one output array used again and again, as the zstd rows decode.
class ReusedOutput final : public HuffmanOutput {
public:
    // The whole capacity is set here and does not grow later. The 8 extra bytes keep room() from
    // being empty when size bytes have been written.
    explicit ReusedOutput(std::size_t size) : m_bytes(size + 8) {}
    // Going back to the start is what lets one buffer serve run after run. The announced length is
    // ignored because the capacity is fixed.
    void expect(std::uint64_t) override { m_at = 0; }
    // Gives the free rest of the buffer. The caller writes straight into it and then reports the
    // number of bytes through wrote(), which moves the position.
    std::span<unsigned char> room() override
    {
        return {m_bytes.data() + m_at, m_bytes.size() - m_at};
    }
    bool bounded() const override { return false; }
    void wrote(std::size_t n) override { m_at += n; }
    // For bytes that lie elsewhere: it copies them and moves the position in one step. Neither
    // this nor wrote() checks the capacity, so the constructor's size must cover the whole output.
    void put(const unsigned char* p, std::size_t n) override
    {
        std::memcpy(m_bytes.data() + m_at, p, n);
        m_at += n;
    }
    // The bytes written since the last expect(), which after the loop is the output size of the
    // last run.
    std::size_t size() const { return m_at; }

private:
    // The vector is filled with zeros on construction, so its memory has been touched before the
    // measuring starts.
    std::vector<unsigned char> m_bytes;
    std::size_t m_at = 0;
};

void BM_Huffman_DecodeReused(benchmark::State& state, const QByteArray& in)
{
    clsHuffman codec;
    QByteArray block = in;
    codec.EncodeByte(block, quint32(block.size()));
    ReusedOutput out(std::size_t(in.size()));
    // The input points into block without owning it, so block must stay alive and unchanged during
    // the loop.
    const HuffmanInput input{
        reinterpret_cast<const unsigned char*>(block.constData()), std::uint64_t(block.size()), {}};
    for (auto _ : state) {
        HuffmanProgress progress({});
        HuffmanDecoder::decode(input, out, progress);
        // Makes the compiler assume that the output is read, so it cannot drop the writes.
        benchmark::ClobberMemory();
    }
    report(state, in.size(), block.size());
}

// Into one output used again and again, as the zstd rows with a reused output do: the codec alone,
// without the kernel's zeroing of a fresh array.
void BM_Huffman_EncodeReused(benchmark::State& state, const QByteArray& in)
{
    // The extra 65,536 bytes leave room for a result larger than its input, which random bytes can
    // give.
    ReusedOutput out(std::size_t(in.size()) + 64 * 1024);
    const HuffmanInput input{
        reinterpret_cast<const unsigned char*>(in.constData()), std::uint64_t(in.size()), {}};
    for (auto _ : state) {
        HuffmanProgress progress({});
        HuffmanEncoder::encode(input, out, progress);
        benchmark::ClobberMemory();
    }
    report(state, in.size(), qsizetype(out.size()));
}

// The same with the loops of processors without AVX-512.
void BM_Huffman_EncodeReusedWithoutAvx512(benchmark::State& state, const QByteArray& in)
{
    // encoderVectors() hands out a reference, so the choice stays in force after this statement,
    // for later encodes too, until it is assigned again below.
    encoderVectors() = EncoderVectors::None;
    BM_Huffman_EncodeReused(state, in);
    encoderVectors() = EncoderVectors::Avx512;
}

// A plain copy of the same bytes, as a yardstick for how fast memory alone allows an in-memory
// codec to be. Its ratio is 100 by definition.
void BM_Memcpy(benchmark::State& state, const QByteArray& in)
{
    std::vector<char> out(std::size_t(in.size()));
    for (auto _ : state) {
        std::memcpy(out.data(), in.constData(), out.size());
        benchmark::ClobberMemory();
    }
    report(state, in.size(), in.size());
}

#ifdef TARVO_HAVE_ZLIB
QByteArray deflate1(const QByteArray& in)
{
    // compressBound gives the largest size the result can have, so compress2 does not run out of
    // room. size goes in as the capacity and comes back as the bytes written, to which out is then
    // cut.
    uLongf size = compressBound(uLong(in.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.constData()), uLong(in.size()), 1);
    out.resize(qsizetype(size));
    return out;
}

void BM_Gzip1_Encode(benchmark::State& state, const QByteArray& in)
{
    qsizetype out = 0;
    for (auto _ : state) {
        const QByteArray b = deflate1(in);
        out = b.size();
    }
    report(state, in.size(), out);
}

void BM_Gzip1_Decode(benchmark::State& state, const QByteArray& in)
{
    const QByteArray packed = deflate1(in);
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        // uncompress overwrites size with the length it wrote, so the capacity is set again in
        // each iteration.
        uLongf size = uLongf(out.size());
        uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                   reinterpret_cast<const Bytef*>(packed.constData()), uLong(packed.size()));
        benchmark::ClobberMemory();
    }
    report(state, in.size(), packed.size());
}
#endif

#ifdef TARVO_HAVE_ZSTD
QByteArray zstd1(const QByteArray& in)
{
    QByteArray out(qsizetype(ZSTD_compressBound(std::size_t(in.size()))), Qt::Uninitialized);
    const std::size_t n = ZSTD_compress(out.data(), std::size_t(out.size()), in.constData(),
                                        std::size_t(in.size()), 1);
    // ZSTD_compress returns its errors through the same number as the size, so it is tested before
    // use. A failure gives an empty array, which shows up as a ratio of 0.
    out.resize(ZSTD_isError(n) ? 0 : qsizetype(n));
    return out;
}

void BM_Zstd1_Encode(benchmark::State& state, const QByteArray& in)
{
    qsizetype out = 0;
    for (auto _ : state) {
        const QByteArray b = zstd1(in);
        out = b.size();
    }
    report(state, in.size(), out);
}

void BM_Zstd1_EncodeReused(benchmark::State& state, const QByteArray& in)
{
    std::vector<char> out(ZSTD_compressBound(std::size_t(in.size())));
    // The context and the output buffer are both kept across iterations, so this row leaves out
    // the allocations that zstd1() repeats in each call.
    ZSTD_CCtx* const ctx = ZSTD_createCCtx();
    std::size_t n = 0;
    for (auto _ : state) {
        n = ZSTD_compressCCtx(ctx, out.data(), out.size(), in.constData(), std::size_t(in.size()),
                              1);
        benchmark::ClobberMemory();
    }
    ZSTD_freeCCtx(ctx);
    report(state, in.size(), ZSTD_isError(n) ? 0 : qsizetype(n));
}

void BM_Zstd1_Decode(benchmark::State& state, const QByteArray& in)
{
    const QByteArray packed = zstd1(in);
    // Decodes into one array kept for the whole loop. printRatios() uses this row as the peer of
    // both decoding rows, the fresh and the reused one.
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        ZSTD_decompress(out.data(), std::size_t(out.size()), packed.constData(),
                        std::size_t(packed.size()));
        benchmark::ClobberMemory();
    }
    report(state, in.size(), packed.size());
}
#endif

// key includes the colon. From a line such as "VmRSS:   1234 kB" the key is cut off, the rest is
// trimmed and the first word gives 1234. The result is -1 when the file cannot be read or has no
// such line.
long procStatusKiB(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Peak memory of EncodeFile and DecodeFile, each in a child process whose high-water mark is reset
// first.
void measurePeak(const QByteArray& image)
{
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString bk = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    const QString back = dir.filePath(QStringLiteral("Tarvo_bk.mdb"));
    QFile f(db);
    if (!f.open(QIODevice::WriteOnly) || f.write(image) != image.size())
        return;
    // Closing writes the image out in full before a child opens the file.
    f.close();
    // Step 0 encodes and step 1 decodes the file that step 0 wrote, so the order is fixed.
    for (int step = 0; step < 2; ++step) {
        // Text still in the buffer would be copied into the child by fork() and printed a second
        // time when the child flushes.
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            // Writing 5 to clear_refs sets the peak, VmHWM, back to the present resident size, so
            // an earlier peak does not hide that of the codec.
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            clear.close();
            // The child starts with memory inherited from the parent, images included. This
            // reading is the base that is subtracted from the peak.
            const long before = procStatusKiB("VmRSS:");
            clsHuffman codec;
            if (step == 0)
                (void)codec.EncodeFile(db, bk);
            else
                codec.DecodeFile(bk, back);
            const long peak = procStatusKiB("VmHWM:");
            const double in = double(QFileInfo(step == 0 ? db : bk).size()) / (1 << 20);
            const double out = double(QFileInfo(step == 0 ? bk : back).size()) / (1 << 20);
            // The extra is the growth beyond holding input and output whole: 64 MiB in, 40 MiB out
            // and a growth of 110 MiB leave 6 MiB. It is negative when the files are not held
            // whole in memory.
            std::printf("peak %s: input %.2f MiB + output %.2f MiB, peak growth %.2f MiB (extra "
                        "%.2f MiB)\n",
                        step == 0 ? "EncodeFile" : "DecodeFile", in, out,
                        double(peak - before) / 1024, double(peak - before) / 1024 - in - out);
            std::fflush(stdout);
            // The child must end here. Going on would make it fork in the next step itself and, on
            // return, delete the folder the parent still needs. _exit does not flush, hence the
            // call before it.
            _exit(0);
        }
        int status = 0;
        // The parent waits so that the encoded file is complete before the next step reads it.
        waitpid(pid, &status, 0);
    }
}

// The commands as a user runs them, whole processes on an 80 MiB data file: tarvo-admin encode
// and decode against zstd -1 -T1 and zstd -d -T1.
struct CommandFiles {
    // Owns the folder the paths below point into. main() keeps the object until the benchmarks
    // have run, since the registered commands hold these paths as text.
    QTemporaryDir dir;
    QString db, bk, zst, out;
};

// Times one whole process per iteration, start-up included. Its standard output is discarded,
// while its errors still reach the terminal.
void BM_Command(benchmark::State& state, const QString& program, const QStringList& args)
{
    for (auto _ : state) {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        // -1 waits without a time limit. A program that cannot start makes waitForFinished()
        // return false, so it is caught here as well as a crash or a non-zero exit code.
        if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            state.SkipWithError("the command failed");
            break;
        }
    }
}

void addCommands(CommandFiles& f)
{
    f.db = f.dir.filePath(QStringLiteral("tarvo.mdb"));
    f.bk = f.dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    f.zst = f.dir.filePath(QStringLiteral("tarvo.mdb.zst"));
    f.out = f.dir.filePath(QStringLiteral("saida"));
    const QString admin = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
    const QString zstd = QStringLiteral("zstd");
    // The tests run from left to right and also make the inputs: the data file, then its .bk and
    // .zst forms for the decoding rows. If one fails, no command is registered, and printRatios()
    // leaves those lines out.
    if (!growDatabase(f.db, qsizetype(80) << 20) || !QFile::exists(admin) ||
        QProcess::execute(admin, {QStringLiteral("encode"), f.db, f.bk}) != 0 ||
        QProcess::execute(zstd, {QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-1"),
                                 QStringLiteral("-T1"), f.db, QStringLiteral("-o"), f.zst}) != 0) {
        std::printf("commands: skipped (tarvo-admin or zstd missing)\n");
        return;
    }
    std::printf("commands: data file %.1f MiB\n", double(QFileInfo(f.db).size()) / (1 << 20));
    const auto add = [](const char* name, const QString& program, const QStringList& args) {
        // The lambda copies the program and its arguments because it runs much later, when the
        // references passed to add are gone.
        benchmark::RegisterBenchmark(
            name, [program, args](benchmark::State& s) { BM_Command(s, program, args); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(2);
    };
    const QString q = QStringLiteral("-q"), force = QStringLiteral("-f"),
                  one = QStringLiteral("-T1"), o = QStringLiteral("-o");
    // Each command writes to the same f.out, over the previous result; zstd needs -f to do so
    // without asking.
    add("command_encode/tarvo_admin", admin, {QStringLiteral("encode"), f.db, f.out});
    add("command_encode/zstd1", zstd, {q, force, QStringLiteral("-1"), one, f.db, o, f.out});
    add("command_decode/tarvo_admin", admin, {QStringLiteral("decode"), f.bk, f.out});
    add("command_decode/zstd1", zstd, {q, force, QStringLiteral("-d"), one, f.zst, o, f.out});
    // Start-up alone: tarvo-admin itself, and a command it hands to the full program.
    add("command_start/tarvo_admin", admin, {QStringLiteral("--version")});
    add("command_start/handed_over", admin, {QStringLiteral("check"), QStringLiteral("--help")});
    add("command_start/zstd", zstd, {QStringLiteral("--version")});
}

// Each run's time per iteration by name (without the options Google Benchmark appends), to print
// every figure beside its peer's at the end. With --benchmark_repetitions the median of the
// repetitions stands for the benchmark (with --benchmark_enable_random_interleaving=true the
// repetitions of ours and the peer's alternate, so a change of the machine's load hits both).
class Times : public benchmark::ConsoleReporter {
public:
    // Records the times under their short names, then passes the runs on to the base class, which
    // prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            // With repetitions the library also reports the mean and the deviation; those are
            // skipped and the median is kept.
            const bool aggregate = r.run_type == Run::RT_Aggregate;
            if (aggregate && r.aggregate_name != "median")
                continue;
            std::string name = r.benchmark_name();
            // Cuts the name at the first occurrence of each option:
            // "command_encode/zstd1/min_time:2.000/real_time" becomes "command_encode/zstd1", the
            // name printRatios() asks for.
            for (const char* option : {"/min_time:", "/real_time", "/repeats:", "_median"})
                if (const auto at = name.find(option); at != std::string::npos)
                    name.erase(at);
            // The commands are other processes: their wall time. In memory: this thread's time,
            // which a loaded machine disturbs less.
            const bool process = name.rfind("command_", 0) == 0;
            // The accumulated time is in seconds for all iterations together: 1.5 s over 10
            // iterations gives 150 ms.
            const double t = 1000 * (process ? r.real_accumulated_time : r.cpu_accumulated_time) /
                             double(r.iterations);
            if (aggregate)
                medians[name] = t;
            else
                ms[name] = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // A median wins over the single runs, of which ms holds just the last one for each name. -1
    // means that the benchmark did not run.
    double time(const std::string& name) const
    {
        if (const auto m = medians.find(name); m != medians.end())
            return m->second;
        const auto t = ms.find(name);
        return t == ms.end() ? -1 : t->second;
    }

private:
    std::map<std::string, double> ms;
    std::map<std::string, double> medians;
};

// Our time / the peer's time, measured in this run: lower is faster, and 0.50 is twice as fast.
void printRatios(const Times& t, const char* const (&images)[4])
{
    struct Row {
        std::string what, ours, theirs;
        double goal; // the ratio to reach, or 0
    };
    std::vector<Row> rows;
    for (const char* image : images) {
        const std::string i = image;
        // Of the four images, the goals apply to the database, the kind of data the backup codec
        // is for. A goal of 1.0 / 3 asks for a third of the peer's time, and 1 / 1.2 for about
        // 0.83 of it.
        const bool db = i == "database";
        rows.push_back({"encode in memory, fresh array, " + i, "huffman_encode/" + i,
                        "zstd1_encode/" + i, db ? 1.0 / 3 : 0});
        rows.push_back({"encode in memory, reused output, " + i, "huffman_encode_reused/" + i,
                        "zstd1_encode_reused/" + i, db ? 1.0 / 3 : 0});
        rows.push_back({"encode in memory, reused output, without AVX-512, " + i,
                        "huffman_encode_reused_without_avx512/" + i, "zstd1_encode_reused/" + i,
                        db ? 1.0 / 3 : 0});
        rows.push_back(
            {"decode in memory, fresh array, " + i, "huffman_decode/" + i, "zstd1_decode/" + i, 0});
        rows.push_back({"decode in memory, reused output, " + i, "huffman_decode_reused/" + i,
                        "zstd1_decode/" + i, db ? 1 / 1.2 : 0});
    }
    rows.push_back({"tarvo-admin encode vs zstd -1 -T1 (whole processes)",
                    "command_encode/tarvo_admin", "command_encode/zstd1", 0.5});
    rows.push_back({"tarvo-admin decode vs zstd -d -T1 (whole processes)",
                    "command_decode/tarvo_admin", "command_decode/zstd1", 1.0});
    rows.push_back({"tarvo-admin --version vs zstd --version (start-up)",
                    "command_start/tarvo_admin", "command_start/zstd", 0});
    rows.push_back({"tarvo-admin check --help (handed over) vs zstd --version",
                    "command_start/handed_over", "command_start/zstd", 0});
    std::printf("\n%-56s %10s %10s %7s %6s\n", "our time / the peer's (lower is faster)", "ours ms",
                "peer ms", "ratio", "goal");
    for (const Row& r : rows) {
        const double a = t.time(r.ours);
        const double b = t.time(r.theirs);
        // Pairs with a missing side are passed over, as happens with a filter, without the zstd
        // library or when the commands were skipped.
        if (a < 0 || b < 0)
            continue;
        const double ratio = a / b;
        // The goal is tested on the exact ratio, not the printed one: 0.334 against 1.0 / 3 prints
        // as 0.33 beside a goal of 0.33 and still counts as missed.
        std::printf("%-56s %10.1f %10.1f %7.2f %6s%s\n", r.what.c_str(), a, b, ratio,
                    r.goal > 0 ? qPrintable(QString::number(r.goal, 'f', 2)) : "",
                    r.goal > 0 ? (ratio <= r.goal ? "  met" : "  missed") : "");
    }
}

} // namespace

// Builds the four images, measures peak memory, registers the benchmarks and runs them, then
// compares the recorded times. The inputs are prepared even when a filter leaves their benchmarks
// out, because the filter is applied at the run.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString origin;
    qsizetype textCorpus = 0;
    // The braces evaluate from left to right. The array must outlive the run, since the registered
    // benchmarks refer to its elements instead of copying 64 MiB each.
    const QByteArray data[4] = {databaseImage(&origin), textImage(&textCorpus), randomImage(),
                                nearlyRandomImage()};
    // In the same order as data. The names become part of the benchmark names, and printRatios()
    // builds its lookups from them, with "database" selecting the rows that have goals.
    const char* const names[4] = {"database", "text", "random", "nearly_random"};
    std::printf("database image: %.1f MiB, %s\n", double(data[0].size()) / (1 << 20),
                qPrintable(origin));
    std::printf("text image: %.1f MiB from %.2f MiB of repository text\n",
                double(data[1].size()) / (1 << 20), double(textCorpus) / (1 << 20));
    measurePeak(data[0]);

    const auto add = [](const std::string& name, void (*fn)(benchmark::State&, const QByteArray&),
                        const QByteArray& in) {
        // fn is copied, while in is captured by reference and so refers to the element of data
        // itself, which is still there when the lambda runs.
        benchmark::RegisterBenchmark(name.c_str(), [fn, &in](benchmark::State& s) {
            fn(s, in);
        })->Unit(benchmark::kMillisecond);
    };
    for (int i = 0; i < 4; ++i) {
        const std::string n = names[i];
        add("huffman_encode/" + n, BM_Huffman_Encode, data[i]);
        add("huffman_decode/" + n, BM_Huffman_Decode, data[i]);
        add("huffman_decode_reused/" + n, BM_Huffman_DecodeReused, data[i]);
        add("huffman_encode_reused/" + n, BM_Huffman_EncodeReused, data[i]);
        add("huffman_encode_reused_without_avx512/" + n, BM_Huffman_EncodeReusedWithoutAvx512,
            data[i]);
#ifdef TARVO_HAVE_ZLIB
        // The zlib rows, like the memcpy ones, appear in the benchmark table but have no line in
        // printRatios().
        add("gzip1_encode/" + n, BM_Gzip1_Encode, data[i]);
        add("gzip1_decode/" + n, BM_Gzip1_Decode, data[i]);
#endif
#ifdef TARVO_HAVE_ZSTD
        add("zstd1_encode/" + n, BM_Zstd1_Encode, data[i]);
        add("zstd1_encode_reused/" + n, BM_Zstd1_EncodeReused, data[i]);
        add("zstd1_decode/" + n, BM_Zstd1_Decode, data[i]);
#endif
        add("memcpy/" + n, BM_Memcpy, data[i]);
    }
    CommandFiles commands;
    addCommands(commands);
    benchmark::Initialize(&argc, argv);
    // Used as the reporter in place of the default one, so the same object that prints the table
    // holds the times for the ratios.
    Times times;
    benchmark::RunSpecifiedBenchmarks(&times);
    printRatios(times, names);
    benchmark::Shutdown();
    return 0;
}
