/*
 * Turns a server's parts into a URL and back, tries a target by opening it, and stores what is
 * needed to reach it: the path in an ini file and the password in libpq's password file. url and
 * servidor work as a pair, so a change in how one writes a part must be matched in the other. On
 * PostgreSQL, outrasConexoes lists the other sessions of the database, and the same list can go to
 * textos for display or to encerra to be ended.
 */
#include "data/Location.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/FileError.h"
#include "data/Ini.h"
#include "data/OpenBase.h"
#include "data/Rows.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace {

// libpq's own default socket folder is matched as "localhost" in the password file.
const QString Socket_Padrao = QStringLiteral("/var/run/postgresql");

bool ehSocket(const QString& host)
{
    return host.startsWith(u'/');
}

// A field of a password file line: ':' and '\' escaped.
QString campo(QString texto)
{
    // Backslashes go first: done second, this would double the ones added before colons. So a:b
    // becomes a\:b.
    texto.replace(u'\\', QStringLiteral("\\\\"));
    texto.replace(u':', QStringLiteral("\\:"));
    return texto;
}

// The first four fields of a password file line, as written (escapes kept).
QString chave(const QString& linha)
{
    // Counts unescaped colons and cuts before the fourth: localhost:5432:estoque:ana:x gives
    // localhost:5432:estoque:ana. A backslash skips the character after it, so an escaped colon
    // ends no field.
    int campos = 0;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] == u'\\') {
            ++i;
        } else if (linha[i] == u':' && ++campos == 4) {
            return linha.left(i);
        }
    }
    // A line with fewer than four separators, such as a blank one, yields an empty key. It equals
    // no key built by gravaSenha, so such lines are kept.
    return {};
}

} // namespace

namespace Location {

QString url(const Servidor& s)
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(s.usuario);
    // A socket folder cannot stand in the host part of a URL, so localhost fills that place and
    // the folder travels in the query. An empty host becomes plain localhost and is read back as
    // that name.
    if (s.host.isEmpty() || ehSocket(s.host)) {
        u.setHost(QStringLiteral("localhost"));
        if (ehSocket(s.host)) {
            QUrlQuery q;
            q.addQueryItem(QStringLiteral("host"), s.host);
            u.setQuery(q);
        }
    } else {
        u.setHost(s.host);
    }
    // The default port is left out, as is a zero or negative one; servidor reads a URL without a
    // port as 5432.
    if (s.porta > 0 && s.porta != 5432)
        u.setPort(s.porta);
    u.setPath(u'/' + s.banco);
    return u.toString();
}

Servidor servidor(const QString& texto)
{
    const QUrl u(texto);
    const QUrlQuery q(u);
    Servidor s;
    // The query's host wins over the URL's own, which is just a placeholder when a socket folder
    // is given.
    s.host = q.hasQueryItem(QStringLiteral("host"))
                 ? q.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                 : u.host();
    s.porta = u.port(5432);
    // Drops the leading slash that url puts before the database name.
    s.banco = u.path(QUrl::FullyDecoded).mid(1);
    s.usuario = u.userName(QUrl::FullyDecoded);
    return s;
}

void testa(const QString& alvo, const QString& senha)
{
    // The checks build on each other: the target must open, then be a Tarvo base, then hold the
    // stored query SP_SENHA. The first to fail throws, and a plain return means all passed.
    auto base = Database::open(alvo, senha);
    Schema::exigeTarvo(*base);
    if (!base->hasStoredQuery(QStringLiteral("SP_SENHA")))
        throw DbError(QStringLiteral("3265"),
                      QStringLiteral("Item não encontrado nesta coleção (consulta SP_SENHA)."));
}

QString arquivoSenhas()
{
    const QString env = qEnvironmentVariable("PGPASSFILE");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral(".pgpass")) : env;
}

bool gravaSenha(const Servidor& s, const QString& senha, QString* erro)
{
    QString host =
        s.host.isEmpty() || s.host == Socket_Padrao ? QStringLiteral("localhost") : s.host;
    // Built with the same escapes that chave keeps, so the two compare as written, without
    // unescaping either side.
    const QString nova = QStringList{campo(host), QString::number(s.porta > 0 ? s.porta : 5432),
                                     campo(s.banco), campo(s.usuario)}
                             .join(u':');
    const QString arquivo = arquivoSenhas();
    QStringList linhas;
    QFile antigo(arquivo);
    if (antigo.exists()) {
        // Leaving here matters: going on with an empty list would replace the file and lose the
        // other servers' lines.
        if (!antigo.open(QIODevice::ReadOnly)) {
            *erro = FileError::texto(FileError::Acao::Ler, arquivo, EACCES);
            return false;
        }
        linhas = QString::fromUtf8(antigo.readAll()).split(u'\n');
        // A file ending in a newline splits into one extra empty element. Without this, each save
        // would add a blank line, since the write below puts its own newline at the end.
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
    }
    // A line of the same server, database and user is replaced; the others stay.
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(),
                                [&](const QString& l) { return chave(l) == nova; }),
                 linhas.end());
    linhas << nova + u':' + campo(senha);
    // QSaveFile writes to a temporary file and replaces the real one on commit, so a failed step
    // leaves the old passwords in place. Permissions are narrowed before the password is written;
    // on Unix, libpq ignores a password file that group or others can access.
    QSaveFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly) ||
        !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        f.write((linhas.join(u'\n') + u'\n').toUtf8()) < 0 || !f.commit()) {
        *erro = QStringLiteral("Não foi possível gravar o arquivo de senhas %1: %2.")
                    .arg(QDir::toNativeSeparators(arquivo), f.errorString());
        return false;
    }
    return true;
}

bool gravaCaminho(const QString& pastaPrograma, const QString& caminho, QString* erro)
{
    const QString rede = Arquivo_Rede(pastaPrograma);
    if (Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), caminho, rede))
        return true;
    *erro =
        QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(rede));
    return false;
}

std::vector<Conexao> outrasConexoes(Database& base, const std::vector<Database*>& proprias)
{
    if (base.engine() != Engine::PostgreSQL)
        return {};
    // The query below leaves out only base's own process, so the processes of proprias are asked
    // for here, each over its own connection. Null entries and those on another engine are
    // skipped.
    QVariantList pids;
    for (Database* d : proprias)
        if (d && d->engine() == Engine::PostgreSQL)
            pids << d->Abre_Consulta(QStringLiteral("SELECT pg_backend_pid() AS pid"))
                        .first()
                        .value(u"pid");
    const Rows linhas = base.Abre_Consulta(
        QStringLiteral("SELECT pid, application_name AS programa, client_hostname AS nome, "
                       "host(client_addr) AS endereco, to_char(backend_start, "
                       "'DD/MM/YYYY HH24:MI') AS desde FROM pg_stat_activity WHERE datname = "
                       "current_database() AND pid <> pg_backend_pid() AND backend_type = "
                       "'client backend' ORDER BY backend_start"));
    std::vector<Conexao> conexoes;
    for (const Rows::Row& r : linhas) {
        if (pids.contains(r.value(u"pid")))
            continue;
        QString programa = r.value(u"programa").toString();
        if (programa.isEmpty())
            programa = QStringLiteral("(programa sem nome)");
        const QString nome = r.value(u"nome").toString();
        const QString endereco = r.value(u"endereco").toString();
        // A connection through a local socket has no client address. The host name is null unless
        // the server resolves names, and then the address stands alone.
        const QString onde = endereco.isEmpty() ? QStringLiteral("no próprio servidor")
                             : nome.isEmpty()   ? endereco
                                                : nome + QStringLiteral(" ") + endereco;
        // The three texts go in one arg call, so a %2 inside a program's name is not taken for a
        // placeholder.
        conexoes.push_back(
            {r.value(u"pid").toInt(), QStringLiteral("%1 (%2), desde %3")
                                          .arg(programa, onde, r.value(u"desde").toString())});
    }
    return conexoes;
}

QStringList textos(const std::vector<Conexao>& conexoes)
{
    QStringList t;
    for (const Conexao& c : conexoes)
        t << c.texto;
    return t;
}

void encerra(Database& base, const std::vector<Conexao>& conexoes)
{
    // Another role's connection may not be ended by this one: the restore then waits for it.
    for (const Conexao& c : conexoes) {
        // Caught per connection, so that a refusal for one does not keep the rest from being
        // ended.
        try {
            base.Abre_Consulta(QStringLiteral("SELECT pg_terminate_backend(:pid) AS feito"),
                               {{QStringLiteral("pid"), c.pid}});
        } catch (const DbError&) {
        }
    }
}

} // namespace Location
