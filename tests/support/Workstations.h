#pragma once

// A test that is its own set of workstations: the program runs itself again as child
// processes (first argument "--estacao"), all on one data file or server. A child opens its
// connection, calls Aguarda_Largada() (it says "pronto" and waits for the start line), works,
// prints what the test collects and exits with 0; any failure, with another status and the
// error on standard error.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class QProcess;

// In main(): the workstation's arguments when this process is one, else nothing.
std::optional<QStringList> Argumentos_Estacao(int argc, char** argv);
// In the workstation, once connected: says it is ready and waits for the start; false when
// the test is gone.
bool Aguarda_Largada();

class Estacoes {
public:
    Estacoes();
    ~Estacoes(); // ends the workstations still running (a test that failed half-way)

    // Starts one more workstation with those arguments.
    void inicia(const QStringList& argumentos);
    // Waits until every workstation is connected, then starts them all at once, so their
    // work really overlaps. Empty when done, else what went wrong.
    QString larga();
    // Waits up to ms for each to end; each must end normally with status 0. Empty when they
    // did, else what went wrong (the workstation's error).
    QString terminam(int ms);
    // What each printed after "pronto", in the order they were started (after terminam).
    const std::vector<QByteArray>& saidas() const { return saidas_; }

private:
    std::vector<std::unique_ptr<QProcess>> processos_;
    std::vector<QByteArray> saidas_;
};
