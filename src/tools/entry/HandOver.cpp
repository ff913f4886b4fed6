/*
 * Replaces the running process with the full command program, looked for beside this executable
 * and then in the private folder below it. esteArquivo finds the executable's real path, and
 * Entrega_Comando derives both places from it and tries execv on each in turn. A successful execv
 * does not return, so what follows the loop is the failure report.
 */
#include "tools/entry/HandOver.h"

#include "data/FileError.h"
#include "tools/Cli.h"

#include <QDir>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdlib>
#include <string>
#include <sys/auxv.h>
#include <unistd.h>

namespace {

// This program's own file, with every link resolved; empty when it cannot be told.
std::string esteArquivo()
{
    char caminho[PATH_MAX];
    // readlink adds no terminating null, so the string is built from the length it returns.
    const ssize_t n = ::readlink("/proc/self/exe", caminho, sizeof caminho - 1);
    if (n > 0)
        return std::string(caminho, std::size_t(n));
    // Without /proc: the name the program was started by.
    const auto* nome = reinterpret_cast<const char*>(::getauxval(AT_EXECFN));
    if (nome != nullptr && ::realpath(nome, caminho) != nullptr)
        return caminho;
    return {};
}

} // namespace

int Entrega_Comando(char** argv)
{
    const std::string eu = esteArquivo();
    // For "/opt/bin/tarvo-admin" this gives "/opt/bin". An empty eu leaves pasta empty, which
    // skips the loop and reports ENOENT.
    const std::string pasta = eu.substr(0, eu.rfind('/'));
    const std::string lugares[] = {pasta, pasta + "/" TARVO_ADMIN_PRIVATE_FOLDER};
    int erro = ENOENT;
    std::string falhou;
    if (!pasta.empty()) {
        ::setenv(Pasta_Entrada_Var, pasta.c_str(), 1);
        for (const std::string& lugar : lugares) {
            falhou = lugar + '/' + Programa_Completo;
            ::execv(falhou.c_str(), argv);
            erro = errno;
            // Only a missing file leads on to the second place. Any other error, such as EACCES,
            // ends the search so that it is the one reported, with the path in falhou.
            if (erro != ENOENT)
                break;
        }
    }
    std::setlocale(LC_ALL, ""); // the system's texts in the user's language
    QTextStream& e = Cli::err();
    e << "tarvo-admin: não foi possível executar ";
    if (erro == ENOENT)
        e << Programa_Completo << ": não está em "
          << QDir::cleanPath(QString::fromStdString(lugares[0])) << " nem em "
          << QDir::cleanPath(QString::fromStdString(lugares[1])) << ".\n";
    else
        e << QString::fromStdString(falhou) << ": "
          << FileError::motivo(QString::fromStdString(falhou), erro) << ".\n";
    e << Qt::flush;
    return Cli::Falha;
}
