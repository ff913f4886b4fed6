/*
 * Runs copies of the running program as child processes and steers them over their standard
 * streams. The calls go in order: inicia for each child, larga, terminam, then saidas. larga reads
 * the "pronto" line from each child and then writes "go" to them all; Aguarda_Largada is the
 * child's half of that exchange. Failures come back as text, with the child's index counted from
 * 0.
 */
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QProcess>
#include <cstdio>
#include <cstring>

namespace {

constexpr char Marca[] = "--estacao";

} // namespace

std::optional<QStringList> Argumentos_Estacao(int argc, char** argv)
{
    // The mark must be the first argument: "prog --estacao a b" gives {"a", "b"}, and the mark
    // alone gives an empty list, which still differs from nullopt.
    if (argc < 2 || std::strcmp(argv[1], Marca) != 0)
        return std::nullopt;
    QStringList r;
    for (int i = 2; i < argc; ++i)
        r << QString::fromLocal8Bit(argv[i]);
    return r;
}

bool Aguarda_Largada()
{
    std::fputs("pronto\n", stdout);
    // A piped stdout is block buffered; without the flush the parent would wait for a line still
    // held here.
    std::fflush(stdout);
    char linha[16];
    return std::fgets(linha, sizeof linha, stdin) != nullptr;
}

Estacoes::Estacoes() = default;

Estacoes::~Estacoes()
{
    for (auto& p : processos_)
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(10000);
        }
}

void Estacoes::inicia(const QStringList& argumentos)
{
    auto p = std::make_unique<QProcess>();
    p->start(QCoreApplication::applicationFilePath(),
             QStringList{QString::fromLatin1(Marca)} + argumentos);
    processos_.push_back(std::move(p));
}

QString Estacoes::larga()
{
    for (size_t i = 0; i < processos_.size(); ++i) {
        QProcess& p = *processos_[i];
        if (!p.waitForStarted(10000))
            return QStringLiteral("estação %1 não iniciou: %2").arg(i).arg(p.errorString());
        // Ends on a full line or when the child stops running, so an early exit reaches the check
        // below.
        while (!p.canReadLine() && p.state() == QProcess::Running)
            p.waitForReadyRead(10000);
        if (p.readLine() != "pronto\n")
            return QStringLiteral("estação %1 não ficou pronta: %2")
                .arg(i)
                .arg(QString::fromLocal8Bit(p.readAllStandardError()));
    }
    // Written out at once: QProcess would otherwise send a child its line only when that
    // child is waited for, and the workstations would run one by one.
    for (size_t i = 0; i < processos_.size(); ++i) {
        processos_[i]->write("go\n");
        if (!processos_[i]->waitForBytesWritten(10000))
            return QStringLiteral("estação %1 não recebeu a largada").arg(i);
    }
    return {};
}

QString Estacoes::terminam(int ms)
{
    saidas_.clear();
    for (size_t i = 0; i < processos_.size(); ++i) {
        QProcess& p = *processos_[i];
        if (!p.waitForFinished(ms))
            return QStringLiteral("estação %1 não terminou").arg(i);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return QStringLiteral("estação %1 (saída %2): %3")
                .arg(i)
                .arg(p.exitCode())
                .arg(QString::fromLocal8Bit(p.readAllStandardError()));
        saidas_.push_back(p.readAllStandardOutput());
    }
    return {};
}
