/*
 * Creates the databases that tests run on, as local files or on a PostgreSQL server, and fills
 * them with the schema, the admin user and, on request, demo data. The creating functions hand
 * back a path or URL rather than a connection, and the caller opens it separately. The server
 * functions all start from Servidor_Postgres and give an empty string when it finds none, which a
 * test can use to skip itself.
 */
#include "support/TestData.h"

#include "data/DemoData.h"
#include "data/Password.h"
#include "data/Schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

// Low on purpose: tests hash many passwords.
constexpr int IteracoesTeste = 1000;

} // namespace

QString Cria_Base_Teste(const QString& folder, const QString& fileName, bool demo)
{
    const QString path = QDir(folder).filePath(fileName);
    // A file left by an earlier run is removed first, so the schema is created in an empty one.
    QFile::remove(path);
    auto base = Database::create(path);
    Schema::cria(*base, Codifica_Senha(QStringLiteral("admin"), IteracoesTeste));
    // The demo date is the day FixedClock starts on by default, so the demo rows and the tests'
    // clock agree.
    if (demo)
        Dados_Demo(*base, QDate(2026, 12, 22));
    return path;
}

std::unique_ptr<Database> Abre_Base_Teste(const QString& path)
{
    return Database::open(path);
}

QString Servidor_Postgres()
{
    // The environment variable wins over the file the fixture wrote.
    const QString env = qEnvironmentVariable("TARVO_PG_URL");
    if (!env.isEmpty())
        return env;
    // Written by the test fixture that starts the server, beside the test programs.
    QFile f(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../pg-test/url")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).trimmed();
}

QString Base_Postgres_Vazia(const QString& name)
{
    // One character plus up to 62 more keeps to PostgreSQL's limit of 63 bytes for a name. Lower
    // case matters as well, because the name goes unquoted into the statement and the server folds
    // such names to lower case.
    static const QRegularExpression valid(QStringLiteral("^[a-z_][a-z0-9_]{0,62}$"));
    const QString server = Servidor_Postgres();
    if (server.isEmpty() || !valid.match(name).hasMatch())
        return {};
    // CREATE DATABASE takes no bound name; the name was checked above and is new.
    Database::open(server)->Executa(QStringLiteral("CREATE DATABASE %1").arg(name));
    // Only the path is replaced, so the user, host, port and options of the server URL carry over.
    QUrl url(server);
    url.setPath(u'/' + name);
    return url.toString();
}

QString Cria_Base_Postgres(const QString& name, bool demo)
{
    const QString target = Base_Postgres_Vazia(name);
    if (target.isEmpty())
        return {};
    auto base = Database::create(target);
    Schema::cria(*base, Codifica_Senha(QStringLiteral("admin"), IteracoesTeste));
    if (demo)
        Dados_Demo(*base, QDate(2026, 12, 22));
    return target;
}

QString Cria_Base_Postgres_Senha(const QString& name, QString* senha)
{
    QFile f(QDir(QCoreApplication::applicationDirPath())
                .filePath(QStringLiteral("../pg-test/password")));
    // Both conditions are tested before anything is created, so a run without a server or password
    // file leaves no database behind.
    if (Servidor_Postgres().isEmpty() || !f.open(QIODevice::ReadOnly))
        return {};
    *senha = QString::fromLatin1(f.readAll()).trimmed();
    QUrl url(Base_Postgres_Vazia(name));
    // OWNER takes no bound name; the name was checked and made just now.
    Database::open(Servidor_Postgres())
        ->Executa(QStringLiteral("ALTER DATABASE %1 OWNER TO tarvo_pw").arg(name));
    // The role takes ownership before the schema is created, because the tables are then made
    // under its login. The password is passed apart and stays out of the URL.
    url.setUserName(QStringLiteral("tarvo_pw"));
    Schema::cria(*Database::create(url.toString(), *senha),
                 Codifica_Senha(QStringLiteral("admin"), IteracoesTeste));
    return url.toString();
}

QString Grava_Em_Outro_Processo(const QString& arquivo, const QString& sql)
{
    QProcess outra;
    // The arguments go as a list, with no command shell between, so the SQL needs no extra
    // quoting.
    outra.start(QStringLiteral("sqlite3"), {arquivo, sql});
    outra.waitForFinished(20000);
    return outra.exitCode() == 0 ? QString() : QString::fromUtf8(outra.readAllStandardError());
}
