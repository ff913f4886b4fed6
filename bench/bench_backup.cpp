// Backup and restore end to end on a 200 MiB data file, against what an administrator would run
// instead: sqlite3 .backup then zstd -1, and zstd -d then sqlite3 "PRAGMA integrity_check". The
// backup checks the whole data before it replaces the last good one, which the first peer does
// not: the fair peer, sqlite3 .backup, PRAGMA integrity_check of the copy, then zstd -1, is
// printed beside it.
// Run by hand: bin/bench_backup [--benchmark_filter=...]. The data file is built once and kept
// in the build folder (bench_backup_200mb.mdb).
#include "data/Database.h"
#include "maintenance/backup/BackupFolder.h"
#include "maintenance/backup/BackupService.h"
#include "maintenance/clsHuffman.h"
#include "support/Programa.h"
#include "support/TestData.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The shift gives 209,715,200 bytes. It is a floor, not an exact size: build() tests it between
// batches, so the finished file can be larger by up to one batch.
constexpr qint64 Tamanho = qint64(200) << 20;

QString dataFile()
{
    return QStringLiteral(TARVO_BINARY_DIR "/bench_backup_200mb.mdb");
}

// A stockroom grown large: materials, receipts and withdrawals, with the program's own schema.
bool build(const QString& path)
{
    // Kept while it is a data file of this build (the stored queries change with the program).
    if (QFileInfo(path).size() >= Tamanho && BackupService::Confere_Arquivo(path).isEmpty())
        return true;
    // QFile::rename does not overwrite an existing file, so a file that is too small or fails the
    // check has to go before the rename at the end.
    QFile::remove(path);
    QTemporaryDir dir;
    // The rows are written in a temporary folder and the file reaches path by the final rename, so
    // a build that stops halfway does not leave a partly filled file there.
    const QString fresh = Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), true);
    auto base = Database::open(fresh);
    QSqlDatabase db = base->connection();
    const QStringList itens = {"PARAFUSO SEXTAVADO", "ARRUELA LISA",         "LÂMPADA FLUORESCENTE",
                               "CABO FLEXÍVEL",      "FITA ISOLANTE",        "LUVA DE PROTEÇÃO",
                               "PAPEL A4",           "CANETA ESFEROGRÁFICA", "DETERGENTE NEUTRO",
                               "AÇÚCAR REFINADO"};
    const QStringList unidades = {"UN", "KG", "CX", "MT", "PC"};
    // The fixed seed gives the same sequence of values on each build, so figures from two builds
    // rest on the same rows.
    QRandomGenerator g(11);
    QSqlQuery produto(db), entrada(db), saida(db);
    // The three statements bind by position: the addBindValue calls below must keep the order of
    // the question marks. Seven values go to the material, six to the receipt and three to the
    // withdrawal.
    produto.prepare(QStringLiteral(
        "INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, Saldo_Min, "
        "CODIGO_INTERNO, obs, consumo, localizacao, Valor, Data_Cadastro, Cod_User_Cadastro, "
        "Saldo_Base) VALUES (?, 'Limpeza', ?, ?, 5, ?, ?, 0, ?, ?, '2026-12-22', 1, 0)"));
    entrada.prepare(QStringLiteral(
        "INSERT INTO estoque_entrada (nota_fiscal, cod_forne, Data_nota, valor_nota, cod_produto, "
        "quantidade, Valor_Unitario, Valor) VALUES (?, 1, '2026-11-03', ?, ?, ?, ?, ?)"));
    saida.prepare(QStringLiteral("INSERT INTO movimento (id, Retirado_por_ID, Data, Cod_Mat_ID, "
                                 "qtd, devolvido) VALUES (?, 1, '2026-12-01', ?, ?, 0)"));
    // n runs on from batch to batch. Both the receipt and the withdrawal of a round take n + 1 as
    // their material code, so they refer to the same material.
    qint64 n = 0;
    bool ok = true;
    // A new QFileInfo is made for each test because an existing one may answer from its cache, and
    // the loop would then not see the file grow.
    while (ok && QFileInfo(fresh).size() < Tamanho) {
        // One transaction holds up to 60,000 inserts. Without it SQLite would commit each insert
        // on its own, and building the file would take far longer.
        db.transaction();
        for (int i = 0; i < 20000 && ok; ++i, ++n) {
            produto.addBindValue(itens[g.bounded(itens.size())] + u' ' +
                                 QString::number(g.bounded(1, 200)) + QStringLiteral("MM"));
            produto.addBindValue(unidades[g.bounded(unidades.size())]);
            produto.addBindValue(g.bounded(0, 500));
            // The number is below 1,000,000,000 and padded to ten digits, so the code has 13
            // digits: 42 becomes 7890000000042.
            produto.addBindValue(
                QStringLiteral("789%1").arg(g.bounded(1000000000), 10, 10, QLatin1Char('0')));
            // About one row in four carries the note; the others bind a null string.
            produto.addBindValue(
                g.bounded(4) == 0 ? QStringLiteral("Entrega parcial, conferir nota") : QString());
            produto.addBindValue(QStringLiteral("Prateleira %1").arg(g.bounded(1, 60)));
            produto.addBindValue(double(g.bounded(5, 500000)) / 100);
            ok = produto.exec();
            // Five receipts in a row share an invoice number: n from 0 to 4 gives 100000, and n =
            // 5 gives 100001.
            entrada.addBindValue(QString::number(100000 + n / 5));
            entrada.addBindValue(double(g.bounded(100, 9000000)) / 100);
            entrada.addBindValue(n + 1);
            entrada.addBindValue(g.bounded(1, 100));
            entrada.addBindValue(double(g.bounded(5, 50000)) / 100);
            entrada.addBindValue(double(g.bounded(5, 500000)) / 100);
            // The test of ok before exec() skips the rest of the round after a failed insert. The
            // material's insert needs no such test, since the loop condition has just checked ok.
            ok = ok && entrada.exec();
            // Integer division puts three withdrawals in a row under one id: n = 0, 1 and 2 give
            // 0, and n = 3 gives 1.
            saida.addBindValue(n / 3);
            saida.addBindValue(n + 1);
            saida.addBindValue(g.bounded(1, 20));
            ok = ok && saida.exec();
        }
        // A batch cut short by a failed insert is committed too, but ok then ends the outer loop
        // and the file is not moved into place.
        db.commit();
    }
    base.reset();
    return ok && QFile::rename(fresh, path);
}

// A shell is needed for the && chains and $(...) in the commands. QProcess::execute waits for the
// end and returns a negative number when the shell cannot start or crashes, so that counts as
// failure too.
bool sh(const QString& command)
{
    return QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), command}) == 0;
}

// The single quotes keep a path with spaces in one piece for the shell. Inside a double-quoted
// .backup command the shell leaves them in, and sqlite3 reads them as its own quotes. The path
// itself must hold no single quote.
QString q(const QString& path)
{
    return u'\'' + path + u'\'';
}

struct Work {
    QTemporaryDir dir;
    QString live;  // the data in use, a copy of the built file
    QString pasta; // the backup folder
    QString zst;   // sqlite3 .backup + zstd -1 output
    Work()
    {
        live = dir.filePath(QStringLiteral("tarvo.mdb"));
        // Restores work on this copy, so the data file kept in the build folder stays as it was
        // built and can serve the next run.
        QFile::copy(dataFile(), live);
        pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);
        zst = dir.filePath(QStringLiteral("copia.db.zst"));
    }
};

// The folder is set up on the first call, which comes after main() has built the data file that
// the constructor copies. It lives until the program exits, so printPeaks() still finds the files.
Work& work()
{
    static Work w;
    return w;
}

void BM_Tarvo_Backup(benchmark::State& state)
{
    clsHuffman codec;
    // The service and the codec are made before the loop, so their construction, and the copying
    // of the data file if this is the first call of work(), stay out of the measured time.
    BackupService servico(work().live, {}, work().dir.path());
    qint64 out = 0;
    for (auto _ : state)
        out = servico.Backup(work().pasta, codec).bytes;
    // The size of the last backup as a percentage of the data: 50 MiB from 200 MiB gives 25.
    state.counters["ratio_pct"] = 100.0 * double(out) / double(QFileInfo(work().live).size());
}

void BM_Sqlite3_Backup_Zstd1(benchmark::State& state)
{
    const QString copia = work().dir.filePath(QStringLiteral("copia.db"));
    for (auto _ : state) {
        // Removing the copy makes sqlite3 write a new file in each iteration instead of going over
        // the pages of the previous one.
        QFile::remove(copia);
        // The arg() call with three strings replaces the markers in one pass, so a path that
        // happens to contain a percent sign and a digit is not substituted again.
        if (!sh(QStringLiteral("sqlite3 %1 \".backup %2\" && zstd -1 -q -f %2 -o %3")
                    .arg(q(work().live), q(copia), q(work().zst))))
            state.SkipWithError("sqlite3 or zstd failed");
    }
    // The plain copy goes, but the .zst file stays: the ratio below reads it, and
    // BM_Zstd_Decode_IntegrityCheck uses it as its input.
    QFile::remove(copia);
    state.counters["ratio_pct"] =
        100.0 * double(QFileInfo(work().zst).size()) / double(QFileInfo(work().live).size());
}

void BM_Sqlite3_Backup_IntegrityCheck_Zstd1(benchmark::State& state)
{
    const QString copia = work().dir.filePath(QStringLiteral("copia.db"));
    for (auto _ : state) {
        QFile::remove(copia);
        // sqlite3 reports what integrity_check finds as rows of text, not through its exit status,
        // so the output is compared with the word ok before zstd may run.
        if (!sh(QStringLiteral("sqlite3 %1 \".backup %2\" && test \"$(sqlite3 %2 'PRAGMA "
                               "integrity_check')\" = ok && zstd -1 -q -f %2 -o %3")
                    .arg(q(work().live), q(copia), q(work().zst))))
            state.SkipWithError("sqlite3 or zstd failed");
    }
    QFile::remove(copia);
}

// The floor of a backup that checks the whole data: the integrity check of the largest table
// (the materials) alone, one thread, with the cache the backup's check connections have.
void BM_Sqlite3_IntegrityCheck_Materials(benchmark::State& state)
{
    for (auto _ : state)
        if (!sh(QStringLiteral("test \"$(sqlite3 %1 'PRAGMA cache_size = -4096' 'PRAGMA "
                               "integrity_check(produtos)')\" = ok")
                    .arg(q(work().live))))
            state.SkipWithError("sqlite3 failed");
}

void BM_Tarvo_Restore(benchmark::State& state)
{
    clsHuffman codec;
    BackupService servico(work().live, {}, work().dir.path());
    const QString arquivo = BackupFolder::arquivo(work().pasta);
    // In a full run the backup benchmark has already left this file. With a filter that picks the
    // restore alone it is made here, outside the measured loop.
    if (!QFileInfo::exists(arquivo))
        servico.Backup(work().pasta, codec);
    for (auto _ : state)
        servico.Restore(arquivo, codec);
}

void BM_Zstd_Decode_IntegrityCheck(benchmark::State& state)
{
    const QString copia = work().dir.filePath(QStringLiteral("volta.db"));
    // The same fallback for a filtered run: the .zst file is made once, unmeasured, and the plain
    // copy is removed again.
    if (!QFileInfo::exists(work().zst))
        sh(QStringLiteral("sqlite3 %1 \".backup %2\" && zstd -1 -q -f %2 -o %3 && rm %2")
               .arg(q(work().live), q(copia), q(work().zst)));
    for (auto _ : state)
        if (!sh(QStringLiteral("zstd -d -q -f %1 -o %2 && sqlite3 %2 \"PRAGMA integrity_check\" "
                               ">/dev/null")
                    .arg(q(work().zst), q(copia))))
            state.SkipWithError("zstd or sqlite3 failed");
    QFile::remove(copia);
}

// Wall time is needed because the peers work in child processes, whose processor time does not
// count as this one's. Iterations(3) and UseRealTime() also add "/iterations:3/real_time" to the
// name that main() looks up, so a change here needs the same change there. Registration order puts
// the backups ahead of the restores that read their files.
BENCHMARK(BM_Tarvo_Backup)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sqlite3_Backup_Zstd1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Sqlite3_Backup_IntegrityCheck_Zstd1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Sqlite3_IntegrityCheck_Materials)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_Tarvo_Restore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Zstd_Decode_IntegrityCheck)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The largest resident size of a command (what /usr/bin/time -v calls its maximum), in KiB; -1 when
// it failed.
long peakKiB(const QStringList& command, const QString& home)
{
    // words owns the bytes that argv points into, so it is complete before the first pointer is
    // taken and is not changed afterwards.
    std::vector<QByteArray> words;
    for (const QString& w : command)
        words.push_back(QFile::encodeName(w));
    std::vector<char*> argv;
    for (QByteArray& w : words)
        argv.push_back(w.data());
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    const QByteArray casa = QFile::encodeName(home);
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        ::setenv("TARVO_HOME", casa.constData(), 1);
        // Standard output is discarded so that the command's messages do not mix with the figures;
        // standard error still shows.
        if (const int nada = ::open("/dev/null", O_WRONLY); nada >= 0)
            ::dup2(nada, 1);
        ::execvp(argv[0], argv.data());
        // Reached when execvp fails; the parent then sees status 127 and returns -1. _exit skips
        // the destructors of static objects, and the one in work() would delete the folder the
        // parent is still using.
        _exit(127);
    }
    int status = 0;
    rusage uso{};
    // The order of the tests matters: without a child there is nothing to wait for, and status is
    // read after wait4 has filled it. wait4 reports the usage of this one child, where getrusage
    // would give the largest of all children so far.
    if (pid < 0 || ::wait4(pid, &status, 0, &uso) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return uso.ru_maxrss;
}

// Runs whole commands one after the other, since two of them read what an earlier one wrote: zstd
// packs the copy sqlite3 made, and restore reads the backup that tarvo-admin has just written.
void printPeaks()
{
    const QString admin = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin");
    const QString copia = work().dir.filePath(QStringLiteral("pico.db"));
    QFile::remove(copia);
    const long ours = peakKiB(
        {admin, QStringLiteral("backup"), work().pasta, QStringLiteral("--database"), work().live},
        work().dir.path());
    const long sqlite =
        peakKiB({QStringLiteral("sqlite3"), work().live, QStringLiteral(".backup ") + copia},
                work().dir.path());
    const long zstd = peakKiB({QStringLiteral("zstd"), QStringLiteral("-1"), QStringLiteral("-q"),
                               QStringLiteral("-f"), copia, QStringLiteral("-o"), work().zst},
                              work().dir.path());
    QFile::remove(copia);
    const long restore = peakKiB({admin, QStringLiteral("restore"),
                                  BackupFolder::arquivo(work().pasta), QStringLiteral("--database"),
                                  work().live, QStringLiteral("--yes"), QStringLiteral("--quiet")},
                                 work().dir.path());
    // The figures come in KiB, hence the division by 1024. A command that failed shows as -0.0
    // MiB, from -1 / 1024.
    std::printf("peak memory, %.0f MiB data file: tarvo-admin backup %.1f MiB (goal: under 64); "
                "sqlite3 .backup %.1f MiB, zstd -1 %.1f MiB; tarvo-admin restore %.1f MiB\n",
                double(QFileInfo(work().live).size()) / (1 << 20), double(ours) / 1024,
                double(sqlite) / 1024, double(zstd) / 1024, double(restore) / 1024);
}

} // namespace

// The data file must exist before the benchmarks run, since work() copies it. The ratios need the
// times that coleta gathered, and the peaks are measured last, in processes of their own.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::printf("building the %lld MiB data file (once)...\n", Tamanho >> 20);
    if (!build(dataFile())) {
        std::fprintf(stderr, "could not build %s\n", qPrintable(dataFile()));
        return 1;
    }
    std::printf("data file: %s, %.1f MiB\n", qPrintable(dataFile()),
                double(QFileInfo(dataFile()).size()) / (1 << 20));
    bench::Coleta coleta;
    benchmark::RunSpecifiedBenchmarks(&coleta);
    // Our time / the peer's, in this run: lower is faster.
    auto ratio = [&](const char* what, const char* ours, const char* theirs, bool goal) {
        // The suffix must match the options given to BENCHMARK above, or the time is not found.
        const double a = coleta.tempo(std::string(ours) + "/iterations:3/real_time");
        const double b = coleta.tempo(std::string(theirs) + "/iterations:3/real_time");
        // A negative time leaves the line out, so a run with a filter prints just the pairs it can
        // compare.
        if (a < 0 || b < 0)
            return;
        // With 900 ms for ours and 1000 ms for the peer the ratio is 0.90, which meets a goal of
        // 1.00 or less.
        std::printf("%-58s ours %7.0f ms, peer %7.0f ms, ratio %.2f", what, a, b, a / b);
        if (goal)
            std::printf(" (goal: 1.00 or less, %s)", bench::Meta(a <= b));
        std::printf("\n");
    };
    ratio("backup vs sqlite3 .backup + zstd -1", "BM_Tarvo_Backup", "BM_Sqlite3_Backup_Zstd1",
          true);
    ratio("backup vs sqlite3 .backup + integrity_check + zstd -1", "BM_Tarvo_Backup",
          "BM_Sqlite3_Backup_IntegrityCheck_Zstd1", false);
    ratio("backup vs its floor, integrity_check(produtos) alone", "BM_Tarvo_Backup",
          "BM_Sqlite3_IntegrityCheck_Materials", false);
    ratio("restore vs zstd -d + sqlite3 integrity_check", "BM_Tarvo_Restore",
          "BM_Zstd_Decode_IntegrityCheck", true);
    printPeaks();
    benchmark::Shutdown();
    return 0;
}
