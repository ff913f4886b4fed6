/*
 * Obtains a password from the terminal or from the first line of a file and returns it as a
 * QString, or nullopt when none could be taken. Both terminal entries go through readLine, which
 * keeps an EchoOff alive just for the reading. Prompts and messages go to standard error, apart
 * from a command's results on standard output.
 */
#include "tools/PasswordPrompt.h"

#include "data/FileError.h"

#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

// The longest line read as a password, its line break included.
constexpr qint64 Linha_Maxima = 1024;

// Echo off for as long as it lives.
class EchoOff {
public:
    EchoOff()
    {
        // ok_ remembers whether the old settings were obtained; without them echo is left alone
        // and the destructor has nothing to restore.
        ok_ = tcgetattr(STDIN_FILENO, &old_) == 0;
        if (ok_) {
            termios quiet = old_;
            quiet.c_lflag &= ~tcflag_t(ECHO);
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff()
    {
        if (ok_)
            tcsetattr(STDIN_FILENO, TCSAFLUSH, &old_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios old_{};
    bool ok_ = false;
};

std::optional<QString> readLine(const QString& prompt)
{
    QTextStream err(stderr);
    QByteArray line;
    {
        // Echo goes off before the prompt shows, so nothing typed after it is echoed.
        EchoOff quiet;
        err << prompt << Qt::flush;
        char buffer[256];
        // fgets takes at most 255 characters a turn, so a longer line is gathered over several
        // turns until its line break.
        while (line.size() <= Linha_Maxima && std::fgets(buffer, sizeof buffer, stdin)) {
            line += buffer;
            if (line.endsWith('\n'))
                break;
        }
    }
    // With echo off the user's Enter does not move the cursor, so the line break is written here.
    err << "\n" << Qt::flush;
    // Only end of input or a read error leaves the line empty: pressing Enter alone still gives
    // "\n", which becomes an empty password and not nullopt.
    if (line.isEmpty())
        return std::nullopt;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

} // namespace

std::optional<QString> PasswordPrompt::fromTerminal(const QString& prompt)
{
    QTextStream err(stderr);
    if (!isatty(STDIN_FILENO)) {
        err << "A senha é pedida no terminal; sem terminal, use --admin-password-file.\n";
        return std::nullopt;
    }
    const auto first = readLine(prompt);
    if (!first)
        return std::nullopt;
    const auto second = readLine(QStringLiteral("Repita a senha: "));
    if (!second || *first != *second) {
        err << "As senhas digitadas não conferem.\n";
        return std::nullopt;
    }
    return first;
}

std::optional<QString> PasswordPrompt::onceFromTerminal(const QString& prompt)
{
    if (!isatty(STDIN_FILENO)) {
        QTextStream(stderr) << "A senha é pedida no terminal; sem terminal, use --password-file.\n";
        return std::nullopt;
    }
    return readLine(prompt);
}

std::optional<QString> PasswordPrompt::fromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << FileError::texto(FileError::Acao::Ler, path,
                                                QFile::exists(path) ? EACCES : ENOENT)
                            << "\n";
        return std::nullopt;
    }
    // A password is a few characters: a line longer than this (or a device that never ends)
    // is no password file.
    QByteArray line = f.readLine(Linha_Maxima + 1);
    // The read asks for one byte beyond the limit, so 1025 bytes mean the line is too long while
    // exactly 1024 still pass.
    if (line.size() > Linha_Maxima) {
        QTextStream(stderr) << "O arquivo de senha não tem uma senha na primeira linha (mais de "
                            << Linha_Maxima << " bytes): " << path << "\n";
        return std::nullopt;
    }
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}
