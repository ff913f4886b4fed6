#pragma once

// What the document benchmarks share: the documents they save and the reporter that keeps
// each benchmark's time for the summary printed after the table.
#include "movements/ReceiptSave.h"
#include "movements/WithdrawalSave.h"

#include <QDate>
#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <unistd.h>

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

// The console table as usual, and the adjusted real time of every benchmark that ran, in ms.
class Coleta : public benchmark::ConsoleReporter {
public:
    Coleta() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                ms[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of that benchmark, or -1 when it did not run.
    double tempo(const std::string& nome) const
    {
        const auto it = ms.find(nome);
        return it == ms.end() ? -1.0 : it->second;
    }
    std::map<std::string, double> ms;
};

} // namespace bench
