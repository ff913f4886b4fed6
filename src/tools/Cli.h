#pragma once

#include <QString>
#include <QStringList>
#include <QTextStream>

// The command line's common manners, shared by every command of tarvo-admin: exit statuses,
// usage and help texts, --quiet, progress on a terminal.
namespace Cli {

// Exit statuses, as the manual page gives them.
enum Saida : int {
    Ok = 0,    // the work was done
    Falha = 1, // the work failed
    Uso = 2,   // a wrong command line
};

// The usage of one command ("uso: tarvo-admin backup PASTA ..."), or of all of them for an
// empty or unknown command. Ends with a new line.
QString uso(const QString& comando = {});

// A wrong command line: "tarvo-admin COMANDO: MOTIVO" when there is a reason, then the command's
// usage, on standard error. Returns Uso.
int usoErrado(const QString& comando, const QString& motivo = {});

// --help or -h anywhere among args: the command's usage on standard output.
bool pedeAjuda(const QStringList& args);
int ajuda(const QString& comando);

// Removes --quiet (and -q) from args; true when one was there.
bool tiraQuieto(QStringList& args);

// Where a command's report goes: standard output, or nowhere after setQuiet(true). Errors and
// warnings are written to err() and are never silenced.
void setQuiet(bool quieto);
bool quiet();
QTextStream& out();
QTextStream& err();

// Progress of long work as a percentage on standard error, only when standard error is a
// terminal and the command is not quiet. The line is cleared when the object ends.
class Progresso {
public:
    explicit Progresso(QString rotulo);
    ~Progresso();
    Progresso(const Progresso&) = delete;
    Progresso& operator=(const Progresso&) = delete;

    // feito of total; written only when the whole percentage changes.
    void mostra(qint64 feito, qint64 total);
    void percentual(int valor);
    bool ativo() const { return ativo_; }

private:
    QString rotulo_;
    bool ativo_ = false;
    int ultimo_ = -1;
};

// For a command that is not a terminal program of its own: the toolkit's own warnings
// (QStandardPaths, fonts, platform) never reach standard error unless TARVO_DEBUG is set.
void silenciaAvisosQt();

} // namespace Cli
