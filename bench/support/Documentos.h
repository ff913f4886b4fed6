#pragma once

// What the document benchmarks share: the documents they save and the durable server they
// save them on.
#include "bench/support/Programa.h"
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"

#include "data/Database.h"
#include "support/TestData.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace bench {

// A receipt of supplier 1 with one line per material 1..linhas: 1.5 units at R$ 1.00.
inline Receipt Nota(int linhas)
{
    Receipt n{
        QString(), QStringLiteral("1"), QStringLiteral("22/12/2026"), Money::fromCents(150000), {}};
    for (int l = 1; l <= linhas; ++l)
        n.linhas.push_back({QString::number(l), Quantity::fromThousandths(1500),
                            Money::fromCents(100), Money::fromCents(150)});
    return n;
}

// A withdrawal by employee 1 of a quarter unit of each material 1..linhas.
inline Withdrawal Retirada(int linhas)
{
    Withdrawal r{QString(), QStringLiteral("1"), QDate(2026, 12, 22), {}};
    for (int l = 1; l <= linhas; ++l)
        r.linhas.push_back({QString::number(l), Quantity::fromThousandths(250)});
    return r;
}

// The PostgreSQL server of the figures: TARVO_PG_URL's when set, else one started here with the
// server's own durability (fsync and synchronous_commit on, as users run it; the test suite's
// server has them off), stopped when this object goes. Sets TARVO_PG_URL for the fixtures.
class Servidor_Duravel {
public:
    Servidor_Duravel()
    {
        if (!qEnvironmentVariable("TARVO_PG_URL").isEmpty())
            return;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_PG_DURABLE"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("sh"), {script(), QStringLiteral("start"), dir_.path()});
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "PostgreSQL not started: %s\n", p.readAllStandardError().data());
            return;
        }
        QFile url(QDir(dir_.path()).filePath(QStringLiteral("url")));
        if (url.open(QIODevice::ReadOnly))
            qputenv("TARVO_PG_URL", url.readAll().trimmed());
        iniciado_ = true;
    }
    ~Servidor_Duravel()
    {
        if (iniciado_)
            QProcess::execute(QStringLiteral("sh"),
                              {script(), QStringLiteral("stop"), dir_.path()});
    }
    Servidor_Duravel(const Servidor_Duravel&) = delete;
    Servidor_Duravel& operator=(const Servidor_Duravel&) = delete;

    // "fsync on, synchronous_commit on", as the server says.
    static QString duravel(Database& base)
    {
        QStringList out;
        for (const char* nome : {"fsync", "synchronous_commit", "full_page_writes"})
            out << QStringLiteral("%1 %2").arg(
                QLatin1String(nome),
                base.Abre_Consulta(QStringLiteral("SELECT current_setting('%1') AS v")
                                       .arg(QLatin1String(nome)))
                    .first()
                    .text(u"v"));
        return out.join(QStringLiteral(", "));
    }

private:
    static QString script() { return QStringLiteral(TARVO_SOURCE_DIR "/tests/data/pg_server.sh"); }
    QTemporaryDir dir_;
    bool iniciado_ = false;
};

// SQLite's summary with its goals, then the server's beside it with the server's durability.
template <class Resumo> void Resumos(const Coleta& coleta, Resumo resumo)
{
    resumo(coleta, "SQLite", true);
    if (Servidor_Postgres().isEmpty())
        return;
    std::printf("\nPostgreSQL server: %s\n",
                qPrintable(Servidor_Duravel::duravel(*Database::open(Servidor_Postgres()))));
    resumo(coleta, "PostgreSQL", false);
}

} // namespace bench
