// The backup codec against the tools a user would pick instead, on a 64 MiB database image, text,
// random bytes and nearly random bytes. Run by hand: bin/bench_codec [--benchmark_filter=...]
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

constexpr qsizetype Image_Size = qsizetype(64) << 20;

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Rows shaped like the stockroom's own: codes, upper-case descriptions, units, quantities, cents,
// dates.
bool growDatabase(const QString& path, qsizetype target)
{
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
        QRandomGenerator g(11);
        q.prepare(QStringLiteral(
            "INSERT INTO bench_movimentos (material, descricao, unidade, quantidade, "
            "valor_centavos, data, fornecedor, observacao) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        while (ok && QFileInfo(path).size() < target) {
            db.transaction();
            for (int i = 0; i < 20000 && ok; ++i) {
                const QString item = items[g.bounded(items.size())];
                q.addBindValue(
                    QStringLiteral("%1").arg(g.bounded(100000), 6, 10, QLatin1Char('0')));
                q.addBindValue(item + QLatin1Char(' ') + QString::number(g.bounded(1, 200)) +
                               QStringLiteral("MM"));
                q.addBindValue(units[g.bounded(units.size())]);
                q.addBindValue(g.bounded(1, 1000));
                q.addBindValue(g.bounded(5, 500000));
                q.addBindValue(QStringLiteral("%1/%2/20%3")
                                   .arg(g.bounded(1, 29), 2, 10, QLatin1Char('0'))
                                   .arg(g.bounded(1, 13), 2, 10, QLatin1Char('0'))
                                   .arg(g.bounded(10, 27)));
                q.addBindValue(suppliers[g.bounded(suppliers.size())]);
                q.addBindValue(g.bounded(4) == 0 ? QStringLiteral("Entrega parcial, conferir nota")
                                                 : QString());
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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString admin = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
    *origin = QStringLiteral("synthetic SQLite file (tarvo-admin not built or failed)");
    const QString secret = dir.filePath(QStringLiteral("admin.pwd"));
    QFile pwd(secret);
    if (pwd.open(QIODevice::WriteOnly))
        pwd.write(QByteArray::number(QRandomGenerator::global()->generate(), 36) +
                  '\n'); // 1 to 10 characters
    pwd.close();
    if (QFile::exists(admin) &&
        QProcess::execute(admin, {QStringLiteral("create"), path, QStringLiteral("--demo"),
                                  QStringLiteral("--admin-password-file"), secret}) == 0) {
        *origin = QStringLiteral("tarvo-admin create --demo (%1 KiB), grown by inserting rows")
                      .arg(QFileInfo(path).size() / 1024);
    }
    if (!growDatabase(path, Image_Size))
        *origin += QStringLiteral(" [growing failed]");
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
        if (!p.contains(QStringLiteral("/build")))
            corpus += readFile(p);
    }
    *distinct = corpus.size();
    if (corpus.isEmpty())
        corpus = "sem texto\n";
    QByteArray out;
    out.reserve(Image_Size);
    while (out.size() < Image_Size)
        out += corpus;
    return out.left(Image_Size);
}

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
    for (qsizetype i = 0; i < b.size(); i += 16)
        b[i] = 0;
    return b;
}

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
    codec.EncodeByte(block, quint32(block.size()));
    for (auto _ : state) {
        QByteArray b = block;
        codec.DecodeByte(b, quint32(b.size()));
        benchmark::DoNotOptimize(b.data());
    }
    report(state, in.size(), block.size());
}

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

void BM_Zstd1_Decode(benchmark::State& state, const QByteArray& in)
{
    const QByteArray packed = zstd1(in);
    QByteArray out(in.size(), Qt::Uninitialized);
    for (auto _ : state) {
        ZSTD_decompress(out.data(), std::size_t(out.size()), packed.constData(),
                        std::size_t(packed.size()));
        benchmark::ClobberMemory();
    }
    report(state, in.size(), packed.size());
}
#endif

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
    f.close();
    for (int step = 0; step < 2; ++step) {
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid == 0) {
            QFile clear(QStringLiteral("/proc/self/clear_refs"));
            if (clear.open(QIODevice::WriteOnly))
                clear.write("5");
            clear.close();
            const long before = procStatusKiB("VmRSS:");
            clsHuffman codec;
            if (step == 0)
                (void)codec.EncodeFile(db, bk);
            else
                codec.DecodeFile(bk, back);
            const long peak = procStatusKiB("VmHWM:");
            const double in = double(QFileInfo(step == 0 ? db : bk).size()) / (1 << 20);
            const double out = double(QFileInfo(step == 0 ? bk : back).size()) / (1 << 20);
            std::printf("peak %s: input %.2f MiB + output %.2f MiB, peak growth %.2f MiB (extra "
                        "%.2f MiB)\n",
                        step == 0 ? "EncodeFile" : "DecodeFile", in, out,
                        double(peak - before) / 1024, double(peak - before) / 1024 - in - out);
            std::fflush(stdout);
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString origin;
    qsizetype textCorpus = 0;
    const QByteArray data[4] = {databaseImage(&origin), textImage(&textCorpus), randomImage(),
                                nearlyRandomImage()};
    const char* const names[4] = {"database", "text", "random", "nearly_random"};
    std::printf("database image: %.1f MiB, %s\n", double(data[0].size()) / (1 << 20),
                qPrintable(origin));
    std::printf("text image: %.1f MiB from %.2f MiB of repository text\n",
                double(data[1].size()) / (1 << 20), double(textCorpus) / (1 << 20));
    measurePeak(data[0]);

    const auto add = [](const std::string& name, void (*fn)(benchmark::State&, const QByteArray&),
                        const QByteArray& in) {
        benchmark::RegisterBenchmark(name.c_str(), [fn, &in](benchmark::State& s) {
            fn(s, in);
        })->Unit(benchmark::kMillisecond);
    };
    for (int i = 0; i < 4; ++i) {
        const std::string n = names[i];
        add("huffman_encode/" + n, BM_Huffman_Encode, data[i]);
        add("huffman_decode/" + n, BM_Huffman_Decode, data[i]);
#ifdef TARVO_HAVE_ZLIB
        add("gzip1_encode/" + n, BM_Gzip1_Encode, data[i]);
        add("gzip1_decode/" + n, BM_Gzip1_Decode, data[i]);
#endif
#ifdef TARVO_HAVE_ZSTD
        add("zstd1_encode/" + n, BM_Zstd1_Encode, data[i]);
        add("zstd1_decode/" + n, BM_Zstd1_Decode, data[i]);
#endif
        add("memcpy/" + n, BM_Memcpy, data[i]);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
