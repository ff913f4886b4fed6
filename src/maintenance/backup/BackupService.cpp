#include "maintenance/backup/BackupService.h"

#include "copy/TableCopier.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/FileError.h"
#include "data/IndexCheck.h"
#include "data/Schema.h"
#include "maintenance/HuffmanBlock.h"
#include "maintenance/HuffmanFiles.h"
#include "maintenance/backup/AtomicFile.h"
#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupFolder.h"
#include "maintenance/backup/Sha256.h"
#include "maintenance/clsHuffman.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <barrier>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <future>
#include <limits>
#include <optional>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const QString Snapshot = QStringLiteral("fileBack.mdb");
const QString Decodificado = QStringLiteral("Tarvo_bk.mdb");
const QString DecodeSource = QStringLiteral("clsHuffman.DecodeFile()");
const QString Origem_Encode = QStringLiteral("clsHuffman.EncodeFile()");

// A backup or restore in progress elsewhere has up to this long to let go.
constexpr int Espera_Trava = 10000;
// How long a restore waits for other connections to finish writing.
constexpr int Espera_Gravacao = 30000;
// Read as it stands, a file holds the other workstations' saves for the whole check (about 8 s a
// GiB here); a larger one is copied first, so that no save comes near its 30 s busy wait.
constexpr qint64 Maior_Como_Esta = qint64(1) << 30;

void removeWithJournals(const QString& path)
{
    for (const char* extra : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(extra));
}

// Removes a temporary data file however the work ends.
class TempFile {
public:
    explicit TempFile(QString path) : path_(std::move(path)) { removeWithJournals(path_); }
    ~TempFile() { removeWithJournals(path_); }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

// Serialises the backups and restores that use one folder's temporary files: an advisory lock
// on the folder itself, which every user who can read it may take and which leaves no file
// behind. A process that dies lets go of it with its last breath.
class WorkLock {
public:
    explicit WorkLock(const QString& folder, int espera = Espera_Trava)
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const QDeadlineTimer prazo(espera);
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if (errno != EWOULDBLOCK || prazo.hasExpired()) {
                ::close(fd_);
                fd_ = -1;
                break;
            }
            QThread::msleep(50);
        }
        if (fd_ < 0)
            throw BackupError(BackupError::Busy,
                              QStringLiteral("Outro backup ou restauração desta base de dados está "
                                             "em andamento. Tente novamente em instantes."));
    }
    ~WorkLock() { ::close(fd_); }
    WorkLock(const WorkLock&) = delete;
    WorkLock& operator=(const WorkLock&) = delete;

private:
    int fd_ = -1;
};

BackupError databaseError(const DbError& e)
{
    return BackupError(BackupError::Database, e.texto());
}

HuffmanError fileError(const QString& source, const QString& path, const QFile& file, int err)
{
    return HuffmanError(
        err != 0 ? err : qint32(file.error()), source,
        QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()),
        err == ENOMEDIUM);
}

// A checksum file: a line, never more than a few KiB, and a regular file (a fifo would block).
std::optional<QByteArray> readSmall(const QString& path)
{
    QFile f;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        return std::nullopt;
    }
    constexpr qint64 Limite = 4096;
    const QByteArray bytes = f.read(Limite + 1);
    if (bytes.size() > Limite)
        return std::nullopt;
    return bytes;
}

// A new file, the owner's only from its first byte (it holds the whole database), written in
// large pieces as the codec makes them.
class PlainOutput final : public HuffmanOutput {
public:
    PlainOutput(const QString& path, const QString& source) : path_(path), source_(source)
    {
        errno = 0;
        const int fd = ::open(QFile::encodeName(path).constData(),
                              O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
        if (fd < 0)
            falha(errno);
        if (!file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            throw BackupError(fileError(source_, path_, file_, errno));
        }
    }
    void expect(std::uint64_t) override {}
    std::span<unsigned char> room() override { return {buffer_.data(), buffer_.size()}; }
    void wrote(std::size_t n) override { put(buffer_.data(), n); }
    void put(const unsigned char* bytes, std::size_t n) override
    {
        errno = 0;
        if (file_.write(reinterpret_cast<const char*>(bytes), qint64(n)) != qint64(n))
            throw BackupError(fileError(source_, path_, file_, errno));
        size += qint64(n);
    }
    void finish()
    {
        errno = 0;
        if (!file_.flush())
            throw BackupError(fileError(source_, path_, file_, errno));
        file_.close();
    }
    qint64 size = 0;

private:
    [[noreturn]] void falha(int err)
    {
        throw BackupError(HuffmanError(
            err, source_, FileError::texto(FileError::Acao::Gravar, path_, err), err == ENOMEDIUM));
    }
    QString path_;
    QString source_;
    QFile file_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(std::size_t(1) << 20);
};

// The digest of a mapped file, its pages let go behind.
QString somaDe(const HuffmanInput& entrada)
{
    Sha256::Stream soma;
    constexpr std::uint64_t Passo = 8 << 20;
    for (std::uint64_t feito = 0; feito < entrada.length;) {
        const std::uint64_t n = std::min(Passo, entrada.length - feito);
        soma.add(entrada.data + feito, std::size_t(n));
        feito += n;
        entrada.pass(feito);
    }
    entrada.pass(0);
    return soma.hex();
}

sqlite3* handleOf(const Database& db)
{
    return Dialect::sqliteHandle(db.connection());
}

QString engineText(int code)
{
    return QStringLiteral("%1 - %2").arg(code).arg(QString::fromUtf8(sqlite3_errstr(code)));
}

void recusaSe(const QStringList& problemas)
{
    if (!problemas.isEmpty())
        throw BackupError(BackupError::Foreign,
                          QStringLiteral("O arquivo não é um backup de uma base de dados deste "
                                         "sistema:\n") +
                              problemas.mid(0, 5).join(u'\n'));
}

// How a check reads the file. Mapped, a third faster than through read calls, for a check on its
// own (tarvo-admin check). A backup's or a restore's, beside the encoding or the copy: through
// read calls and a small cache, so the process holds a few MiB of the file however large it is
// (a connection's own cache is sized for the whole file, and a mapping counts whole).
enum class Leitura { Mapeada, Contida };

// KiB of the data file a restore keeps in its cache before the copied pages spill into the file.
constexpr int Cache_Da_Restauracao = 4096;

void prepara(Database& db, Leitura leitura)
{
    if (leitura == Leitura::Mapeada)
        db.Executa(QStringLiteral("PRAGMA mmap_size = 2147418112"));
    else
        db.Executa(QStringLiteral("PRAGMA cache_size = -4096"));
}

void mapeia(Database& db)
{
    prepara(db, Leitura::Mapeada);
}

// The check's connections side by side, besides the one that checks the contents.
const int Conexoes_Conferencia = std::clamp(QThread::idealThreadCount(), 2, 4);

// One piece of the integrity check: the whole file's quick check; a table and its indexes, by
// the whole pragma; or, for a table whose indexes IndexCheck can check, its rows in one range
// of rowids against its indexes, and the count of each index's entries.
struct Fatia {
    enum Tipo { Rapida, Tabela, Pedaco, Contagem };
    Tipo tipo = Rapida;
    QString tabela;
    int cruzamento = -1; // the IndexCheck of a Pedaco or a Contagem
    qint64 de = 0;
    qint64 ate = 0;
    qint64 custo = 0; // about the rows it reads, each index counted: the longest run first
};

struct Achado {
    QStringList problemas;
    IndexCheck::Pedaco pedaco;
    std::vector<qint64> entradas;
};

// A piece of a table's rows: small enough for the connections to finish together.
constexpr qint64 Linhas_Por_Pedaco = 32768;
constexpr int Maximo_De_Pedacos = 64;

// Connections that read one SQLite file in one state, each on a thread of its own: each takes a
// read transaction, all of them together or none. The file keeps a rollback journal, so while
// one of them is held no connection anywhere can commit: every one reads the bytes the others
// read, whichever ends last. The first (the one given `serve`) waits for its lock as long as a
// save may take; the others then take theirs at once, beside a lock their process already holds.
// Should one still be refused (a writer waiting to commit keeps new readers out while it waits
// for those already in), all let go for a moment and try again, so no one waits for the other.
// No lock is taken before every connection is open: opening one looks at the file through a
// descriptor of its own, and closing that lets go of every lock the process holds on the file
// (locks on a file belong to the process, not to the descriptor).
class Juntos {
public:
    explicit Juntos(std::ptrdiff_t quantos)
        : rodada_(quantos, Fim_Da_Fase{this}), prazo_(Espera_Gravacao)
    {
    }
    Juntos(const Juntos&) = delete;
    Juntos& operator=(const Juntos&) = delete;

    // Takes db's read transaction as the others take theirs. False when they were not all taken
    // (abandoned, or the time ran out): db then holds none.
    bool junta(Database& db, const std::function<bool()>& serve = {})
    {
        sqlite3* h = handleOf(db);
        const bool primeira = bool(serve);
        sqlite3_busy_timeout(h, 0);
        rodada_.arrive_and_wait();
        for (;;) {
            if (primeira)
                tenta(h, serve, int(prazo_.remainingTime()));
            rodada_.arrive_and_wait();
            if (!primeira && estado_ != Desiste)
                tenta(h, serve, 0);
            rodada_.arrive_and_wait();
            if (estado_ == Todos)
                return true;
            if (sqlite3_get_autocommit(h) == 0)
                sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
            if (estado_ == Desiste)
                return false;
            QThread::msleep(20);
        }
    }
    // One that cannot take part (its connection failed to open).
    void sai() { rodada_.arrive_and_drop(); }

private:
    void tenta(sqlite3* h, const std::function<bool()>& serve, int espera)
    {
        sqlite3_busy_timeout(h, std::max(espera, 0));
        const int lido = sqlite3_exec(h, "BEGIN; SELECT 1 FROM sqlite_master LIMIT 1", nullptr,
                                      nullptr, nullptr) &
                         0xff;
        sqlite3_busy_timeout(h, 0);
        bool tem = lido == SQLITE_OK;
        // Only a lock is waited for; anything else, or a file not to be read as it stands, ends
        // the try.
        if ((!tem && lido != SQLITE_BUSY && lido != SQLITE_LOCKED) || (tem && serve && !serve())) {
            abandonado_ = true;
            tem = false;
        }
        if (!tem)
            ++recusas_;
    }

    enum Estado { Tenta, Todos, Desiste };
    // Phases: every connection open; then, each round, the first's lock, the others'.
    struct Fim_Da_Fase {
        Juntos* j;
        void operator()() noexcept
        {
            const int fase = j->fase_++;
            const bool fimDaRodada = fase > 0 && fase % 2 == 0;
            if (j->abandonado_ || (j->recusas_ > 0 && j->prazo_.hasExpired()))
                j->estado_ = Desiste;
            else if (!fimDaRodada)
                j->estado_ = Tenta;
            else
                j->estado_ = j->recusas_ == 0 ? Todos : Tenta;
            if (fimDaRodada)
                j->recusas_ = 0;
        }
    };
    std::barrier<Fim_Da_Fase> rodada_;
    QDeadlineTimer prazo_;
    std::atomic<int> recusas_{0};
    std::atomic<bool> abandonado_{false};
    int fase_ = 0;
    Estado estado_ = Tenta;
};

// The check's connections. With juntos, each reads in the state the others read (see Juntos):
// one that could not join reads nothing, and the check says so.
const QString Nao_Juntou = QStringLiteral("a leitura conjunta não foi obtida");

// The slices of the check, in the order their findings are shown.
void planeja(Database& db, std::vector<Fatia>& fatias, std::vector<IndexCheck>& cruzamentos)
{
    fatias.push_back({Fatia::Rapida, QString(), -1, 0, 0, 0});
    const Rows tabelas =
        db.Abre_Consulta(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
    for (const auto row : tabelas) {
        const QString tabela = row.text(u"name");
        std::optional<IndexCheck> c = IndexCheck::para(db, tabela);
        if (!c) {
            const qint64 custo = IndexCheck::custo(db, tabela);
            fatias.push_back({Fatia::Tabela, tabela, -1, 0, 0, custo});
            fatias.front().custo += custo;
            continue;
        }
        const int indice = int(cruzamentos.size());
        const qint64 porLinha = 1 + c->indices().size();
        for (const auto& [de, ate] : c->faixas(Linhas_Por_Pedaco, Maximo_De_Pedacos)) {
            const qint64 linhas = std::min(ate, c->maior()) - std::max(de, c->menor()) + 1;
            fatias.push_back({Fatia::Pedaco, tabela, indice, de, ate, linhas * porLinha});
            // quick_check reads every row of the file once.
            fatias.front().custo += linhas;
        }
        fatias.push_back({Fatia::Contagem, tabela, indice, 0, 0, 0});
        cruzamentos.push_back(std::move(*c));
    }
}

void executa(Database& c, const Fatia& f, const std::vector<IndexCheck>& cruzamentos, Achado& a)
{
    switch (f.tipo) {
    case Fatia::Rapida:
        a.problemas = Schema::integridade(c, QString(), true);
        break;
    case Fatia::Tabela:
        a.problemas = Schema::integridade(c, f.tabela, false);
        break;
    case Fatia::Pedaco:
        a.pedaco = cruzamentos[std::size_t(f.cruzamento)].confere(c, f.de, f.ate);
        a.problemas = a.pedaco.problemas;
        break;
    case Fatia::Contagem: {
        IndexCheck::Entradas e = cruzamentos[std::size_t(f.cruzamento)].entradas(c);
        a.entradas = std::move(e.porIndice);
        a.problemas = std::move(e.problemas);
        break;
    }
    }
}

// What the slices found, in their order. A table checked in pieces that shows anything is
// checked again by the whole pragma, whose findings are the ones shown: the pieces only have to
// find what it finds.
QStringList junta(const std::vector<Fatia>& fatias, const std::vector<Achado>& achados,
                  const std::vector<IndexCheck>& cruzamentos,
                  const std::function<QStringList(const QString&)>& pragma)
{
    std::vector<qint64> linhas(cruzamentos.size(), 0);
    std::vector<bool> inteiros(cruzamentos.size(), true);
    std::vector<bool> achou(cruzamentos.size(), false);
    for (std::size_t i = 0; i < fatias.size() && i < achados.size(); ++i) {
        const Fatia& f = fatias[i];
        const Achado& a = achados[i];
        if (f.cruzamento < 0)
            continue;
        const auto c = std::size_t(f.cruzamento);
        achou[c] = achou[c] || !a.problemas.isEmpty();
        if (f.tipo == Fatia::Pedaco) {
            linhas[c] += a.pedaco.linhas;
            inteiros[c] = inteiros[c] && a.pedaco.inteiro;
        } else if (f.tipo == Fatia::Contagem && inteiros[c])
            achou[c] = achou[c] || !cruzamentos[c].compara(a.entradas, linhas[c]).isEmpty();
    }
    QStringList problemas;
    for (std::size_t i = 0; i < fatias.size() && i < achados.size(); ++i) {
        const Fatia& f = fatias[i];
        if (f.cruzamento < 0)
            problemas << achados[i].problemas;
        else if (f.tipo == Fatia::Contagem && achou[std::size_t(f.cruzamento)])
            problemas << pragma(f.tabela);
    }
    return problemas;
}

QStringList confere(const QString& arquivo, bool consultasDoPrograma, Leitura leitura,
                    Juntos* juntos = nullptr)
{
    // With juntos, every connection of the check takes part, or leaves it, exactly once.
    int fora = 1 + Conexoes_Conferencia;
    auto saem = [&] {
        for (; juntos && fora > 0; --fora)
            juntos->sai();
    };
    try {
        auto db = Database::open(arquivo);
        if (db->engine() != Engine::SQLite) {
            saem();
            return {QStringLiteral("não é um arquivo de dados")};
        }
        prepara(*db, leitura);
        // The integrity check is most of a restore's time. Checked in slices on connections of
        // their own, side by side: quick_check for every tree's pages and every row's columns
        // (and what only the whole file shows: the free list, pages no tree owns), and for each
        // table its indexes against its rows, by rowid range where IndexCheck can, else by
        // integrity_check of the table; together, all the whole check looks at. The slices are
        // known once every connection reads; the longest run first.
        std::vector<Fatia> fatias;
        std::vector<IndexCheck> cruzamentos;
        std::vector<std::size_t> ordem;
        std::promise<void> listadas;
        const std::shared_future<void> prontas = listadas.get_future().share();
        std::atomic<bool> separados{false};
        std::vector<Achado> achados;
        std::atomic<std::size_t> proxima{0};
        auto trabalho = [&](Database& c) {
            for (std::size_t i; !separados && (i = proxima++) < ordem.size();)
                executa(c, fatias[ordem[i]], cruzamentos, achados[ordem[i]]);
        };
        auto trabalha = [&] {
            std::unique_ptr<Database> c;
            try {
                c = Database::open(arquivo);
                prepara(*c, leitura);
            } catch (const DbError& e) {
                if (juntos)
                    juntos->sai();
                prontas.wait();
                const std::size_t i = proxima++;
                if (i < ordem.size())
                    achados[ordem[i]].problemas << e.texto();
                return;
            }
            if (juntos && !juntos->junta(*c))
                separados = true;
            prontas.wait();
            trabalho(*c);
        };
        std::vector<std::future<void>> obras;
        for (; fora > 1; --fora)
            obras.push_back(std::async(std::launch::async, trabalha));
        --fora;
        if (juntos && !juntos->junta(*db))
            separados = true;
        QStringList conteudo;
        try {
            if (!separados) {
                planeja(*db, fatias, cruzamentos);
                achados.resize(fatias.size());
                ordem.resize(fatias.size());
                for (std::size_t i = 0; i < ordem.size(); ++i)
                    ordem[i] = i;
                std::stable_sort(ordem.begin(), ordem.end(), [&](std::size_t a, std::size_t b) {
                    return fatias[a].custo > fatias[b].custo;
                });
            }
        } catch (const DbError& e) {
            fatias.clear();
            achados.clear();
            ordem.clear();
            conteudo << e.texto();
        }
        listadas.set_value();
        if (separados)
            conteudo << Nao_Juntou;
        else if (conteudo.isEmpty()) {
            conteudo << Schema::confereConteudo(*db);
            if (conteudo.isEmpty() && consultasDoPrograma)
                conteudo << Schema::consultasDiferentes(*db);
            // Then it takes slices too.
            trabalho(*db);
        }
        for (auto& o : obras)
            o.get();
        return junta(fatias, achados, cruzamentos,
                     [&](const QString& tabela) { return Schema::integridade(*db, tabela); })
               << conteudo;
    } catch (const DbError& e) {
        saem();
        return {e.texto()};
    }
}

// Every table of one database into another on the other engine: a PostgreSQL database into a
// fresh data file (a backup) and such a file back into PostgreSQL (a restore). The stored-query
// catalogue stays the target's own; a file that lacks a table or column of the target is no
// backup of this program.
void copyTables(Database& from, Database& to)
{
    TableCopier::Options copia;
    copia.compare = false;
    try {
        TableCopier::copy(from, to, copia);
    } catch (const MissingInSource& e) {
        throw BackupError(BackupError::Foreign,
                          e.column.isEmpty()
                              ? QStringLiteral("A tabela %1 não existe na cópia.").arg(e.table)
                              : QStringLiteral("A tabela %1 não tem a coluna %2 na cópia.")
                                    .arg(e.table, e.column));
    }
}

qlonglong pragma(Database& db, const QString& name)
{
    const Rows r = db.Abre_Consulta(QStringLiteral("PRAGMA ") + name);
    return r.found() ? r.first().value(r.fields().value(0)).toLongLong() : 0;
}

// The backup as written, read back and decoded, must be the snapshot, before it replaces the
// last good one.
// Output that goes nowhere but into a digest: the written backup decoded and compared without
// holding it.
class DigestOutput final : public HuffmanOutput {
public:
    void expect(std::uint64_t) override {}
    std::span<unsigned char> room() override { return {buffer_.data(), buffer_.size()}; }
    void wrote(std::size_t n) override { digest.add(buffer_.data(), n); }
    void put(const unsigned char* bytes, std::size_t n) override { digest.add(bytes, n); }
    Sha256::Stream digest;

private:
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(std::size_t(1) << 20);
};

// The block into a file being written, in large pieces, with its digest taken on the way.
class AtomicOutput final : public HuffmanOutput {
public:
    explicit AtomicOutput(AtomicFile& file) : file_(file) {}
    void expect(std::uint64_t) override {}
    std::span<unsigned char> room() override { return {buffer_.data(), buffer_.size()}; }
    void wrote(std::size_t n) override { put(buffer_.data(), n); }
    void put(const unsigned char* bytes, std::size_t n) override
    {
        digest.add(bytes, n);
        file_.append(reinterpret_cast<const char*>(bytes), qint64(n));
        size += qint64(n);
    }
    Sha256::Stream digest;
    qint64 size = 0;

private:
    AtomicFile& file_;
    std::vector<unsigned char> buffer_ = std::vector<unsigned char>(std::size_t(1) << 20);
};

void confereGravado(const QString& gravado, const QString& nome, const QString& original)
{
    const QString& origem = Origem_Encode;
    QString lido;
    try {
        const MappedInput bloco(gravado, origem, qint64(HuffmanBlock::Largest_Block),
                                QStringLiteral("larger than any block"));
        clsHuffman codec;
        DigestOutput saida;
        try {
            codec.Decode(bloco.input(), saida);
            lido = saida.digest.hex();
        } catch (const HuffmanError&) {
        }
    } catch (const HuffmanError& e) {
        throw BackupError(e);
    } catch (const std::bad_alloc&) {
        throw BackupError(HuffmanError::codec(origem, QStringLiteral("Out of memory")));
    }
    if (lido != original)
        throw BackupError(BackupError::Damaged,
                          QStringLiteral("O backup gravado em %1 não confere com a base de dados "
                                         "ao ser lido de volta; o backup anterior foi mantido.")
                              .arg(QDir::toNativeSeparators(nome)));
}

std::unique_ptr<MappedInput> mapeiaFonte(const QString& arquivo)
{
    try {
        return std::make_unique<MappedInput>(
            arquivo, Origem_Encode, clsHuffman::Tamanho_Maximo,
            QStringLiteral("The data is too large (the block can hold at most 4294967295 bytes)"));
    } catch (const HuffmanError& e) {
        throw BackupError(e);
    }
}

// The data encoded into the backup file as it is read: mapped and let go behind the codec, the
// block written in pieces. Returns the data's own digest, taken on the codec's first pass; the
// block's digest and size go to feito.
QString encodeSnapshot(HuffmanInput entrada, clsHuffman& codec, AtomicFile& backup,
                       BackupService::Backup_Feito& feito)
{
    try {
        Sha256::Stream lido;
        const unsigned char* const dados = entrada.data;
        std::uint64_t visto = 0;
        entrada.passed = [&, solta = entrada.passed](std::uint64_t ate) {
            if (ate > visto) {
                lido.add(dados + visto, std::size_t(ate - visto));
                visto = ate;
            }
            solta(ate);
        };
        backup.begin();
        AtomicOutput saida(backup);
        codec.Encode(entrada, saida);
        backup.finish();
        feito.sha256 = saida.digest.hex();
        feito.bytes = saida.size;
        return lido.hex();
    } catch (const HuffmanError& e) {
        throw BackupError(e);
    } catch (const std::bad_alloc&) {
        throw BackupError(HuffmanError::codec(Origem_Encode, QStringLiteral("Out of memory")));
    }
}

} // namespace

BackupService::BackupService(QString target, QString pgPassword, QString pastaTrabalho)
    : target_(std::move(target)), pgPassword_(std::move(pgPassword)),
      pastaTrabalho_(std::move(pastaTrabalho))
{
}

bool BackupService::postgres() const
{
    return isPostgres(target_);
}

QString BackupService::workFolder() const
{
    // Beside the data file: on its file system, and surely writable (SQLite writes its journal
    // there).
    return postgres() ? pastaTrabalho_ : QFileInfo(target_).absolutePath();
}

QString BackupService::temp(const QString& name) const
{
    // A data file that happens to bear the name is never taken for a leftover.
    const bool clash =
        !postgres() && QFileInfo(target_).fileName().compare(name, Qt::CaseInsensitive) == 0;
    return QDir(workFolder()).filePath(clash ? u'~' + name : name);
}

QString BackupService::snapshotPath() const
{
    return temp(Snapshot);
}

QString BackupService::decodedPath() const
{
    return temp(Decodificado);
}

void BackupService::removeSobras() const
{
    for (const QString& sobra : {snapshotPath(), decodedPath()})
        removeWithJournals(sobra);
}

void BackupService::Remove_Sobras() const
{
    try {
        WorkLock lock(workFolder(), 0);
        removeSobras();
    } catch (const BackupError&) {
        // A backup or restore in progress: its files are its own.
    }
}

std::unique_ptr<Database> BackupService::openTarget() const
{
    try {
        return Database::open(target_, pgPassword_);
    } catch (const DbError& e) {
        throw databaseError(e);
    }
}

BackupService::Backup_Feito BackupService::Backup(const QString& pasta, clsHuffman& codec,
                                                  int manter, const QDateTime& quando)
{
    Backup_Feito feito;
    // An empty folder name would put the file at the root.
    if (pasta.trimmed().isEmpty())
        throw BackupError(BackupError::Codec,
                          QStringLiteral("Nenhuma pasta de backup foi indicada."));
    feito.arquivo = BackupFolder::arquivo(pasta);
    exigeAlvoTarvo(QStringLiteral("O backup não foi feito (o backup anterior foi mantido): "));
    const QString nome = QFileInfo(feito.arquivo).fileName();
    std::optional<AtomicFile> backup;
    {
        WorkLock lock(workFolder());
        removeSobras();
        if (postgres() || !backupDoArquivo(pasta, codec, backup.emplace(feito.arquivo), feito))
            backupDaCopia(pasta, codec, backup.emplace(feito.arquivo), feito);
    }
    AtomicFile soma(BackupFolder::sha256De(feito.arquivo));
    soma.write(Sha256::line(feito.sha256, nome));
    std::unique_ptr<AtomicFile> datado, somaDatado;
    if (manter > 0) {
        const QString arquivo =
            BackupFolder::datado(pasta, quando.isValid() ? quando : QDateTime::currentDateTime());
        datado = std::make_unique<AtomicFile>(arquivo);
        datado->writeSameAs(*backup);
        somaDatado = std::make_unique<AtomicFile>(BackupFolder::sha256De(arquivo));
        somaDatado->write(Sha256::line(feito.sha256, QFileInfo(arquivo).fileName()));
    }
    // The old checksum goes before the old file: a file and a checksum side by side always agree.
    AtomicFile::remove(BackupFolder::sha256De(feito.arquivo));
    backup->commit();
    soma.commit();
    if (datado) {
        datado->commit();
        somaDatado->commit();
        feito.datado = datado->target();
        feito.removidos = BackupFolder::poda(pasta, manter);
    }

    if (!postgres()) {
        try {
            feito.compactada = compactIfAlone();
        } catch (const BackupError&) {
        } catch (const DbError&) {
            // The live file stays as it was; the backup is complete all the same.
        }
    }
    return feito;
}

// The data file encoded as it stands, when that is what a snapshot would hold: a rollback
// journal (the file is all the data), no free pages (the snapshot would copy it page for page),
// nothing to bring in line. The check reads the file in the state it is encoded in (Juntos), so
// what it passes is, byte for byte, what goes into the backup; the copy, and the check waiting
// for it, are saved. False when the file is not such a file or the check finds a fault: the
// copy's way then decides, with its own messages.
bool BackupService::backupDoArquivo(const QString& pasta, clsHuffman& codec, AtomicFile& backup,
                                    Backup_Feito& feito)
{
    std::unique_ptr<Database> live;
    try {
        live = openTarget();
        // The encoder reads the engine's own mapping of the file: a descriptor of our own, closed
        // at the end, would let go of the locks of every connection of this process.
        mapeia(*live);
    } catch (const BackupError&) {
        return false;
    } catch (const DbError&) {
        return false;
    }
    sqlite3_file* arquivo = nullptr;
    sqlite3_file_control(handleOf(*live), "main", SQLITE_FCNTL_FILE_POINTER, &arquivo);
    void* mapa = nullptr;
    const qint64 tamanho = QFileInfo(target_).size();
    auto busca = [&] {
        return arquivo && arquivo->pMethods && arquivo->pMethods->iVersion >= 3 && tamanho > 0 &&
               tamanho <= Maior_Como_Esta && tamanho <= clsHuffman::Tamanho_Maximo &&
               tamanho <= std::numeric_limits<int>::max() &&
               arquivo->pMethods->xFetch(arquivo, 0, int(tamanho), &mapa) == SQLITE_OK && mapa;
    };
    Juntos juntos(2 + Conexoes_Conferencia);
    auto conferencia = std::async(
        std::launch::async, [&] { return confere(target_, false, Leitura::Contida, &juntos); });
    if (!juntos.junta(*live, [&] { return comoCopia(*live, std::uint64_t(tamanho)) && busca(); })) {
        if (mapa)
            arquivo->pMethods->xUnfetch(arquivo, 0, mapa);
        conferencia.get();
        return false;
    }
    std::exception_ptr falha;
    QString original;
    try {
        BackupFolder::removeSobras(pasta);
        auto* const dados = static_cast<unsigned char*>(mapa);
        LetGoBehind solta(dados, std::uint64_t(tamanho));
        HuffmanInput entrada{dados, std::uint64_t(tamanho), {}};
        entrada.passed = [&](std::uint64_t ate) { solta(ate); };
        original = encodeSnapshot(entrada, codec, backup, feito);
    } catch (...) {
        falha = std::current_exception();
    }
    arquivo->pMethods->xUnfetch(arquivo, 0, mapa);
    // Read: the other workstations may write again once the check is done too.
    live.reset();
    try {
        if (!falha)
            confereGravado(backup.temporary(), backup.target(), original);
    } catch (...) {
        falha = std::current_exception();
    }
    if (!conferencia.get().isEmpty())
        return false;
    if (falha)
        std::rethrow_exception(falha);
    return true;
}

bool BackupService::comoCopia(Database& live, std::uint64_t mapeados) const
{
    try {
        if (pragma(live, QStringLiteral("freelist_count")) != 0)
            return false;
        const Rows modo = live.Abre_Consulta(QStringLiteral("PRAGMA journal_mode"));
        if (!modo.found() || modo.first().value(modo.fields().value(0)).toString() == u"wal")
            return false;
        // The file as mapped, all of it pages of the database.
        const qlonglong tamanho =
            pragma(live, QStringLiteral("page_count")) * pragma(live, QStringLiteral("page_size"));
        if (tamanho != QFileInfo(target_).size() || std::uint64_t(tamanho) != mapeados)
            return false;
        // What Schema::alinhaCatalogo would add or change in the snapshot.
        for (const char* sonda : {"SELECT nota_fiscal FROM nota_entrada WHERE 1 = 0",
                                  "SELECT id FROM livro_estoque WHERE 1 = 0",
                                  "SELECT ate FROM livro_estoque_indexado WHERE 1 = 0"})
            live.Abre_Consulta(QLatin1String(sonda));
        return Schema::consultasDiferentes(live).isEmpty();
    } catch (const DbError&) {
        return false;
    }
}

// A snapshot of the data, checked beside its encoding and reading back (the longest of the
// three); the old pair is replaced only once all three have passed.
void BackupService::backupDaCopia(const QString& pasta, clsHuffman& codec, AtomicFile& backup,
                                  Backup_Feito& feito)
{
    TempFile snapshot(snapshotPath());
    try {
        if (postgres())
            snapshotPostgres(snapshot.path());
        else
            snapshotSqlite(snapshot.path());
    } catch (const DbError& e) {
        throw databaseError(e);
    }
    try {
        // As a restore would take it: the program's stored queries, then the whole check.
        Schema::alinhaCatalogo(*Database::open(snapshot.path()));
    } catch (const DbError&) {
    }
    auto conferencia = std::async(std::launch::async, [arquivo = snapshot.path()] {
        return confere(arquivo, false, Leitura::Contida);
    });
    std::exception_ptr falha;
    try {
        BackupFolder::removeSobras(pasta);
        // Beside the old backup until it has been read back.
        const QString original =
            encodeSnapshot(mapeiaFonte(snapshot.path())->input(), codec, backup, feito);
        confereGravado(backup.temporary(), backup.target(), original);
    } catch (...) {
        falha = std::current_exception();
    }
    // A snapshot that fails the check says more than what its encoding met.
    const QStringList problemas = conferencia.get();
    if (!problemas.isEmpty())
        throw BackupError(BackupError::Unsound,
                          QStringLiteral("O backup não foi feito: a base de dados não passa "
                                         "na verificação (o backup anterior foi mantido):\n") +
                              problemas.mid(0, 5).join(u'\n'));
    if (falha)
        std::rethrow_exception(falha);
}

void BackupService::snapshotSqlite(const QString& destino)
{
    // The snapshot holds the whole database: the owner's only from its first byte.
    const int fd =
        ::open(QFile::encodeName(destino).constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
    if (fd >= 0)
        ::close(fd);
    auto live = openTarget();
    // Every page is read once: a cache the size of the file would only hold the whole file in
    // memory.
    live->Executa(QStringLiteral("PRAGMA cache_size = -2048"));
    // A file with free pages is rewritten compact; one without is copied page by page, which
    // gives the same snapshot several times faster.
    if (pragma(*live, QStringLiteral("freelist_count")) > 0) {
        live->Executa(QStringLiteral("VACUUM INTO :arquivo"),
                      {{QStringLiteral("arquivo"), destino}});
        return;
    }
    sqlite3* copia = nullptr;
    const int aberto = sqlite3_open_v2(QFile::encodeName(destino).constData(), &copia,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> fecha(copia, sqlite3_close);
    if (aberto != SQLITE_OK)
        throw BackupError(BackupError::Database, engineText(aberto));
    // A temporary file: nothing to keep across a crash.
    sqlite3_exec(copia, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr,
                 nullptr);
    const QDeadlineTimer prazo(Espera_Gravacao);
    for (;;) {
        sqlite3_backup* b = sqlite3_backup_init(copia, "main", handleOf(*live), "main");
        if (!b)
            throw BackupError(BackupError::Database, engineText(sqlite3_extended_errcode(copia)));
        const int passo = sqlite3_backup_step(b, -1);
        const int fim = sqlite3_backup_finish(b);
        if (passo == SQLITE_DONE && fim == SQLITE_OK)
            return;
        if ((passo != SQLITE_BUSY && passo != SQLITE_LOCKED) || prazo.hasExpired())
            throw BackupError(BackupError::Database,
                              engineText(passo == SQLITE_DONE ? fim : passo));
        QThread::msleep(50);
    }
}

void BackupService::snapshotPostgres(const QString& destino)
{
    auto origem = openTarget();
    auto copia = Database::create(destino);
    // A temporary file: nothing to keep across a crash, so no journal and no flushes.
    copia->Executa(QStringLiteral("PRAGMA journal_mode = OFF"));
    copia->Executa(QStringLiteral("PRAGMA synchronous = OFF"));
    Schema::cria(*copia, QString());
    Transaction leitura(*origem, Transaction::Snapshot);
    Transaction t(*copia);
    copyTables(*origem, *copia);
    t.commit();
    leitura.commit();
}

bool BackupService::compactIfAlone()
{
    auto live = openTarget();
    const qlonglong livres = pragma(*live, QStringLiteral("freelist_count"));
    const qlonglong paginas = pragma(*live, QStringLiteral("page_count"));
    // Worth a rewrite of the whole file only when a tenth of it is free space.
    if (livres == 0 || livres * 10 < paginas)
        return false;
    // Another workstation that is reading or writing holds a lock: the file is then left alone
    // rather than waited for. The rewrite reads every page once: no cache the size of the file.
    live->Executa(QStringLiteral("PRAGMA busy_timeout = 0"));
    live->Executa(QStringLiteral("PRAGMA cache_size = -2048"));
    try {
        live->Executa(QStringLiteral("VACUUM"));
    } catch (const DbError&) {
        return false;
    }
    return true;
}

QStringList BackupService::Confere_Arquivo(const QString& arquivo, bool consultasDoPrograma)
{
    return confere(arquivo, consultasDoPrograma, Leitura::Mapeada);
}

BackupService::Restore_Feito BackupService::Restore(const QString& arquivo, clsHuffman& codec,
                                                    bool semSoma)
{
    Restore_Feito feito;
    if (!QFileInfo(arquivo).isFile())
        throw BackupError(
            HuffmanError::codec(DecodeSource, QStringLiteral("Source file does not exist")));
    const QString somaArquivo = BackupFolder::sha256De(arquivo);
    if (!QFileInfo::exists(somaArquivo) && !semSoma)
        throw BackupError(BackupError::NoChecksum,
                          QStringLiteral("O arquivo de backup não tem soma SHA-256 (%1): só a "
                                         "soma de um byte do arquivo o confere, e um arquivo "
                                         "danificado pode passar.")
                              .arg(QDir::toNativeSeparators(somaArquivo)));
    exigeAlvoTarvo(QStringLiteral("A restauração foi recusada: "));
    // The backup is read mapped and let go behind each pass, the data decoded straight into its
    // file: the restore holds a few MiB of either however large they are.
    std::optional<MappedInput> fonte;
    try {
        fonte.emplace(arquivo, DecodeSource, qint64(HuffmanBlock::Largest_Block),
                      QStringLiteral("larger than any block"));
    } catch (const HuffmanError& e) {
        throw BackupError(e);
    }
    if (QFileInfo::exists(somaArquivo)) {
        const auto lida = readSmall(somaArquivo);
        const auto esperada = lida ? Sha256::parse(*lida) : std::nullopt;
        if (!esperada)
            throw BackupError(BackupError::Damaged,
                              QStringLiteral("O arquivo %1 não contém uma soma SHA-256.")
                                  .arg(QDir::toNativeSeparators(somaArquivo)));
        if (*esperada != somaDe(fonte->input()))
            throw BackupError(BackupError::Damaged,
                              QStringLiteral("O arquivo de backup está danificado: sua soma "
                                             "SHA-256 não confere com %1.")
                                  .arg(QDir::toNativeSeparators(somaArquivo)));
        feito.sha256 = true;
    }

    WorkLock lock(workFolder());
    removeSobras();
    BackupFolder::removeSobras(QFileInfo(arquivo).absolutePath());
    TempFile decodificado(decodedPath());
    try {
        PlainOutput saida(decodificado.path(), DecodeSource);
        codec.Decode(fonte->input(), saida);
        saida.finish();
        feito.bytes = saida.size;
    } catch (const HuffmanError& e) {
        throw BackupError(e);
    } catch (const std::bad_alloc&) {
        throw BackupError(HuffmanError::codec(DecodeSource, QStringLiteral("Out of memory")));
    }
    fonte.reset();
    const QString temporario = decodificado.path();
    try {
        // A backup of an older version brings that version's stored queries; restored, the
        // data runs this version's, as an opened file does. What is no data file of this
        // program is refused by the check below.
        try {
            Schema::alinhaCatalogo(*Database::open(temporario));
        } catch (const DbError&) {
        }
        if (postgres()) {
            recusaSe(confere(temporario, false, Leitura::Contida));
            restorePostgres(temporario);
        } else {
            restoreSqlite(temporario,
                          [temporario] { return confere(temporario, true, Leitura::Contida); });
        }
    } catch (const DbError& e) {
        throw databaseError(e);
    }
    return feito;
}

void BackupService::exigeAlvoTarvo(const QString& recusa) const
{
    // Only Tarvo's data is backed up or replaced: never another program's file, nor an empty
    // one.
    try {
        Schema::exigeTarvo(*openTarget());
    } catch (const DbError& e) {
        throw BackupError(BackupError::Unsound, recusa + e.texto());
    }
}

void BackupService::restoreSqlite(const QString& origem,
                                  const std::function<QStringList()>& confere)
{
    // The check reads the file beside the copy; the copy is committed only once it passed.
    auto conferencia = std::async(std::launch::async, confere);
    std::optional<QStringList> problemas;
    auto aguarda = [&] {
        if (!problemas)
            problemas = conferencia.get();
        return problemas->isEmpty();
    };
    auto live = openTarget();
    std::unique_ptr<Database> copia;
    try {
        copia = Database::open(origem);
    } catch (const DbError&) {
        aguarda();
        recusaSe(*problemas);
        throw;
    }
    // Both files through small caches: the pages copied spill into the data file as they come,
    // its old pages kept in the journal until the commit, so the restore holds a few MiB of
    // either however large they are.
    live->Executa(QStringLiteral("PRAGMA cache_size = -%1").arg(Cache_Da_Restauracao));
    copia->Executa(QStringLiteral("PRAGMA cache_size = -2048"));
    const qlonglong paginas = pragma(*copia, QStringLiteral("page_count"));
    if (paginas < 3 && !aguarda())
        recusaSe(*problemas);
    sqlite3* destino = handleOf(*live);
    sqlite3* fonte = handleOf(*copia);
    // Page by page into the open file, as one write transaction of the engine: a crash or a
    // failed check rolls it back, and every other connection reads the new data at its next
    // statement after the commit.
    const QDeadlineTimer prazo(Espera_Gravacao);
    for (;;) {
        sqlite3_backup* b = sqlite3_backup_init(destino, "main", fonte, "main");
        if (!b)
            throw BackupError(BackupError::Database, engineText(sqlite3_extended_errcode(destino)));
        // All pages but the last, the transaction left open while the check finishes.
        int passo = paginas < 3 ? SQLITE_OK : sqlite3_backup_step(b, int(paginas - 1));
        if (passo == SQLITE_OK) {
            if (!aguarda()) {
                sqlite3_backup_finish(b);
                recusaSe(*problemas);
            }
            passo = sqlite3_backup_step(b, -1);
        }
        const int fim = sqlite3_backup_finish(b);
        if (passo == SQLITE_DONE && fim == SQLITE_OK)
            return;
        if ((passo != SQLITE_BUSY && passo != SQLITE_LOCKED) || prazo.hasExpired())
            throw BackupError(BackupError::Database,
                              engineText(passo == SQLITE_DONE ? fim : passo));
        QThread::msleep(50);
    }
}

void BackupService::restorePostgres(const QString& origem)
{
    auto live = openTarget();
    auto copia = Database::open(origem);
    Transaction t(*live);
    copyTables(*copia, *live);
    t.commit();
}
