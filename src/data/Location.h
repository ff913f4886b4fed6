#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Database;

// Pointing a workstation at its data: a data file or a PostgreSQL server. Used by the location
// screen, the first start and tarvo-admin locate alike.
namespace Location {

struct Servidor {
    QString host; // a name, an address or a socket folder; empty: the local socket
    int porta = 5432;
    QString banco;
    QString usuario;
};

// postgresql://usuario@host:porta/banco (a socket folder goes as ?host=), never a password.
QString url(const Servidor& s);
// The server named by a postgresql:// URL (its password ignored).
Servidor servidor(const QString& url);

// Opens target as the program will (senha: the password to try, else the settings' or the
// libpq password file's) and requires a Tarvo data file there. Throws DbError.
void testa(const QString& alvo, const QString& senha);

// The libpq password file: PGPASSFILE, else ~/.pgpass.
QString arquivoSenhas();
// Writes (or replaces) the line of that server, database and user in the libpq password
// file, which is left readable by its owner only. False with *erro when it cannot be written.
bool gravaSenha(const Servidor& s, const QString& senha, QString* erro);

// Writes Caminho of rede.ini in the program folder. False with *erro when it cannot.
bool gravaCaminho(const QString& pastaPrograma, const QString& caminho, QString* erro);

struct Conexao {
    int pid = 0;   // the server process
    QString texto; // "tarvo@estacao2 (192.168.0.12), desde 26/12/2026 08:01"
};
// The other connections to base's data: PostgreSQL's program, workstation and since when;
// base's own and those of proprias are left out. SQLite keeps no list of its connections:
// empty. Throws DbError.
std::vector<Conexao> outrasConexoes(Database& base, const std::vector<Database*>& proprias = {});
QStringList textos(const std::vector<Conexao>& conexoes);
// Ends those connections (a restore cuts them, so they open again on the restored data and no
// open transaction of theirs holds the restore up). Those already gone are no error.
void encerra(Database& base, const std::vector<Conexao>& conexoes);

} // namespace Location
