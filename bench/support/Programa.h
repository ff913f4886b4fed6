#pragma once

// What every benchmark program shares: how it starts and runs, the number series its data is
// made from, its data files made once per size, and how it states a goal.
#include "support/FakeServices.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace bench {

// Screens drawn off screen unless QT_QPA_PLATFORM names a display to watch them on.
inline void Sem_Tela()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Google Benchmark's options, then every registered benchmark, reported by reporter (the
// console table when null).
inline void Roda(int& argc, char** argv, benchmark::BenchmarkReporter* reporter = nullptr)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
}

// The numbers 1..n as a query of one column i.
inline QString Serie(int n, bool postgres = false)
{
    return (postgres ? QStringLiteral("SELECT i FROM generate_series(1, %1) AS n(i)")
                     : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                      "FROM n WHERE i < %1) SELECT i FROM n"))
        .arg(n);
}

inline const char* Meta(bool met)
{
    return met ? "goal met" : "goal MISSED";
}

// The console table as usual, and the adjusted real time of every benchmark that ran, in ms.
class Coleta : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, as the library's own reporter does.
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

// Data files made once per size: each filled by enche the first time its size is asked for
// and kept for every benchmark of that size; Limpa() before the application object goes.
class Por_Tamanho {
public:
    using Enche = std::function<void(TestContext&, int)>;
    explicit Por_Tamanho(Enche enche) : enche_(std::move(enche)) {}
    TestContext& operator()(int tamanho)
    {
        auto& t = feitos_[tamanho];
        if (!t) {
            t = std::make_unique<TestContext>();
            t->withDatabase();
            enche_(*t, tamanho);
        }
        return *t;
    }
    void Limpa() { feitos_.clear(); }

private:
    Enche enche_;
    std::map<int, std::unique_ptr<TestContext>> feitos_;
};

} // namespace bench
