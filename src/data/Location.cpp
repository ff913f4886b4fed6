#include "data/Location.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/FileError.h"
#include "data/Ini.h"
#include "data/OpenBase.h"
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
    texto.replace(u'\\', QStringLiteral("\\\\"));
    texto.replace(u':', QStringLiteral("\\:"));
    return texto;
}

// The first four fields of a password file line, as written (escapes kept).
QString chave(const QString& linha)
{
    int campos = 0;
    for (qsizetype i = 0; i < linha.size(); ++i) {
        if (linha[i] == u'\\') {
            ++i;
        } else if (linha[i] == u':' && ++campos == 4) {
            return linha.left(i);
        }
    }
    return {};
}

} // namespace

namespace Location {

QString url(const Servidor& s)
{
    QUrl u;
    u.setScheme(QStringLiteral("postgresql"));
    u.setUserName(s.usuario);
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
    s.host = q.hasQueryItem(QStringLiteral("host"))
                 ? q.queryItemValue(QStringLiteral("host"), QUrl::FullyDecoded)
                 : u.host();
    s.porta = u.port(5432);
    s.banco = u.path(QUrl::FullyDecoded).mid(1);
    s.usuario = u.userName(QUrl::FullyDecoded);
    return s;
}

void testa(const QString& alvo, const QString& senha)
{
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
    const QString nova = QStringList{campo(host), QString::number(s.porta > 0 ? s.porta : 5432),
                                     campo(s.banco), campo(s.usuario)}
                             .join(u':');
    const QString arquivo = arquivoSenhas();
    QStringList linhas;
    QFile antigo(arquivo);
    if (antigo.exists()) {
        if (!antigo.open(QIODevice::ReadOnly)) {
            *erro = FileError::texto(FileError::Acao::Ler, arquivo, EACCES);
            return false;
        }
        linhas = QString::fromUtf8(antigo.readAll()).split(u'\n');
        if (!linhas.isEmpty() && linhas.last().isEmpty())
            linhas.removeLast();
    }
    // A line of the same server, database and user is replaced; the others stay.
    linhas.erase(std::remove_if(linhas.begin(), linhas.end(),
                                [&](const QString& l) { return chave(l) == nova; }),
                 linhas.end());
    linhas << nova + u':' + campo(senha);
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

} // namespace Location
