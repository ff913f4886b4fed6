/*
 * Copies new ledger rows, in batches, into a table ordered by material, and keeps a mark of the
 * last id copied. Pede_Indexacao queues a database's name and returns; one background thread takes
 * the names in turn, opens its own connection and runs Indexa_Livro. The queue, the busy and end
 * flags and the running totals share one mutex and one condition variable. Cauda_Do_Livro and
 * Cauda_Livro give a caller the uncopied tail and the length at which to ask for a merge.
 */
#include "data/StockIndex.h"

#include "data/Database.h"
#include "data/Dialect.h"

#include <sqlite3.h>

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

std::atomic<int> cauda{Cauda_Livro_Padrao};

// Reads the first column of the first row; no row, or a null such as MAX over an empty table,
// gives 0.
qint64 numero(const Rows& r)
{
    return r.found() ? r.first().value(r.fields().value(0)).toLongLong() : 0;
}

// One worker thread per process, started by the first request. Each request names a file; the
// merge opens its own connection to it and closes it after.
class Indexador {
public:
    // The inner block releases the mutex before the join: the worker needs it to finish, and
    // holding it here would hang both. A merge already running is waited for.
    ~Indexador()
    {
        {
            std::lock_guard l(m_);
            fim_ = true;
            fila_.clear(); // left to the next merge of whichever process saves next
        }
        cv_.notify_all();
        if (t_.joinable())
            t_.join();
    }
    void pede(const QString& alvo)
    {
        std::lock_guard l(m_);
        if (fim_)
            return;
        // A name still waiting is not queued twice. One being merged has already left the queue,
        // so a request made meanwhile gets another pass, which picks up rows committed too late
        // for the current one.
        if (std::find(fila_.begin(), fila_.end(), alvo) == fila_.end())
            fila_.push_back(alvo);
        if (!t_.joinable())
            t_ = std::thread([this] { roda(); });
        // The worker and the callers of espera wait on the same variable, so waking just one could
        // miss the worker.
        cv_.notify_all();
    }
    void espera()
    {
        std::unique_lock l(m_);
        // An empty queue is not enough: the worker takes the name out before it starts the merge.
        cv_.wait(l, [&] { return fila_.empty() && !ocupado_; });
    }
    Indexacoes feitas()
    {
        std::lock_guard l(m_);
        return feitas_;
    }

private:
    void roda()
    {
        std::unique_lock l(m_);
        for (;;) {
            cv_.wait(l, [&] { return fim_ || !fila_.empty(); });
            if (fila_.empty())
                return;
            const QString alvo = fila_.front();
            fila_.pop_front();
            ocupado_ = true;
            // The merge runs unlocked, so that a save can queue its request without waiting for
            // it.
            l.unlock();
            Indexacoes feito;
            try {
                QElapsedTimer relogio;
                relogio.start();
                const auto base = Database::open(alvo);
                const int antes = Paginas_Gravadas(*base);
                feito.linhas = Indexa_Livro(*base);
                feito.paginas = Paginas_Gravadas(*base) - antes;
                feito.ms = double(relogio.nsecsElapsed()) / 1e6;
                feito.vezes = 1;
            } catch (const std::exception&) {
                // An exception leaving the thread's function would end the process, so a failure
                // is just counted.
                feito.falhas = 1;
            }
            l.lock();
            feitas_.vezes += feito.vezes;
            feitas_.linhas += feito.linhas;
            feitas_.ms += feito.ms;
            feitas_.paginas += feito.paginas;
            feitas_.falhas += feito.falhas;
            ocupado_ = false;
            cv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::deque<QString> fila_;
    bool ocupado_ = false;
    bool fim_ = false;
    Indexacoes feitas_;
    std::thread t_;
};

Indexador& indexador()
{
    static Indexador i;
    return i;
}

} // namespace

int Paginas_Gravadas(Database& base)
{
    int atual = 0;
    int pico = 0;
    // The last argument leaves the connection's counter running, so the cost of a piece of work is
    // the difference between two readings.
    sqlite3_db_status(Dialect::sqliteHandle(base.connection()), SQLITE_DBSTATUS_CACHE_WRITE, &atual,
                      &pico, 0);
    return atual;
}

QString Marca_Do_Livro()
{
    return QStringLiteral("(SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado)");
}

int Cauda_Livro()
{
    return cauda.load();
}

void Define_Cauda_Livro(int linhas)
{
    // At least 1: with 0, even an empty tail would reach the limit and ask for a merge.
    cauda.store(std::max(1, linhas));
}

qint64 Cauda_Do_Livro(Database& base)
{
    // Ids are given in order and never reused (AUTOINCREMENT; a rolled-back save gives its ids
    // back), so the tail is the last id less the mark: two seeks.
    return numero(base.Abre_Consulta(
        QStringLiteral("SELECT COALESCE((SELECT MAX(id) FROM livro_estoque), 0) - %1")
            .arg(Marca_Do_Livro())));
}

qint64 Indexa_Livro(Database& base)
{
    if (base.engine() != Engine::SQLite)
        return 0;
    // Rows and mark change in one transaction. With a mark of 1000 and a last id of 1250, rows
    // 1001 to 1250 are copied and the mark becomes 1250; either step alone would lead to rows
    // copied twice or skipped.
    return Em_Transacao(base, [&]() -> qint64 {
        // The write lock is held from BEGIN IMMEDIATE: no row can commit below the last id now.
        const qint64 marca =
            numero(base.Abre_Consulta(QStringLiteral("SELECT %1").arg(Marca_Do_Livro())));
        const qint64 ultimo =
            numero(base.Abre_Consulta(QStringLiteral("SELECT MAX(id) FROM livro_estoque")));
        if (ultimo <= marca)
            return 0;
        const Params faixa{{QStringLiteral("marca"), marca}, {QStringLiteral("ultimo"), ultimo}};
        base.Executa(QStringLiteral("INSERT INTO livro_estoque_ordem (cod_mat, quando, id) "
                                    "SELECT cod_mat, quando, id FROM livro_estoque WHERE id > "
                                    ":marca AND id <= :ultimo ORDER BY cod_mat, quando, id"),
                     faixa);
        // Must come before the next INSERT, which would replace the count with its own.
        const qint64 linhas = numero(base.Abre_Consulta(QStringLiteral("SELECT changes()")));
        base.Executa(
            QStringLiteral("INSERT INTO livro_estoque_indexado (unico, ate) VALUES (1, "
                           ":ultimo) ON CONFLICT (unico) DO UPDATE SET ate = excluded.ate"),
            {{QStringLiteral("ultimo"), ultimo}});
        return linhas;
    });
}

void Pede_Indexacao(const QString& alvo)
{
    indexador().pede(alvo);
}

void Espera_Indexacao()
{
    indexador().espera();
}

Indexacoes Indexacoes_Feitas()
{
    return indexador().feitas();
}
