#include "data/Dialect.h"

#include "data/BatchTable.h"
#include "data/DbError.h"
#include "data/FileError.h"
#include "data/Money.h"
#include "data/SqliteJournal.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <fcntl.h>
#include <libpq-fe.h>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How a database administrator tells Tarvo's connections apart: program@workstation, in the
// characters a conninfo value takes unquoted, within the server's 63.
QString applicationName()
{
    QString programa = QCoreApplication::applicationName().toLower();
    if (!programa.startsWith(u"tarvo"))
        programa = QStringLiteral("tarvo");
    QString host;
    for (const QChar c : QSysInfo::machineHostName())
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'-' || c == u'.' || c == u'_')
            host += c;
    return (programa + u'@' + host).left(63);
}

void sqliteSearchKey(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QByteArray key = Dialect::searchKey(QString::fromUtf8(text)).toUtf8();
    sqlite3_result_text(ctx, key.constData(), int(key.size()), SQLITE_TRANSIENT);
}

// Names sort as people read them: without regard to case or accents first, the exact
// text only breaking ties (so equality stays exact).
int sqliteNameOrder(void*, int n1, const void* s1, int n2, const void* s2)
{
    const QString a = QString::fromUtf8(static_cast<const char*>(s1), n1);
    const QString b = QString::fromUtf8(static_cast<const char*>(s2), n2);
    const int folded = Dialect::searchKey(a).compare(Dialect::searchKey(b));
    if (folded != 0)
        return folded;
    return a.compare(b);
}

} // namespace

QString Dialect::driverName() const
{
    return engine_ == Engine::SQLite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL");
}

QString Dialect::schemaResource() const
{
    return engine_ == Engine::SQLite ? QStringLiteral(":/tarvo/sql/schema_sqlite.sql")
                                     : QStringLiteral(":/tarvo/sql/schema_postgres.sql");
}

QString Dialect::ledgerResource() const
{
    return engine_ == Engine::SQLite ? QStringLiteral(":/tarvo/sql/ledger_sqlite.sql")
                                     : QStringLiteral(":/tarvo/sql/ledger_postgres.sql");
}

QString Dialect::lastInsertedKey() const
{
    return engine_ == Engine::SQLite ? QStringLiteral("SELECT last_insert_rowid() AS codigo")
                                     : QStringLiteral("SELECT lastval() AS codigo");
}

QString Dialect::searchKey(QStringView text)
{
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_D);
    QString out;
    out.reserve(decomposed.size());
    for (QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out.toUpper();
}

QString Dialect::likePattern(const QString& pattern) const
{
    if (engine_ != Engine::PostgreSQL)
        return pattern;
    QString p = pattern;
    return p.replace(u'\\', QStringLiteral("\\\\"));
}

void Dialect::prepareTarget(const QString& target, bool creating) const
{
    if (engine_ != Engine::SQLite)
        return;
    const QByteArray path = QFile::encodeName(target);
    if (creating) {
        if (QFileInfo::exists(target))
            throw DbError(QStringLiteral("3204"),
                          QStringLiteral("O banco de dados já existe: %1").arg(target));
        // Owner-only from the first byte on.
        const int fd = ::open(path.constData(), O_CREAT | O_EXCL | O_WRONLY, 0600);
        if (fd < 0)
            throw DbError(QStringLiteral("3044"),
                          FileError::texto(FileError::Acao::Criar, target, errno));
        ::close(fd);
        return;
    }
    // Said here, naming the file, rather than as the engine's "unable to open database file".
    // Looked at without opening it: closing a descriptor of the file would let go of every lock
    // this process holds on it through its other connections (and a fifo would block).
    struct stat st {};
    int erro = 0;
    if (::stat(path.constData(), &st) != 0 ||
        (S_ISREG(st.st_mode) && ::access(path.constData(), R_OK) != 0))
        erro = errno;
    if (erro == ENOENT)
        throw DbError(QStringLiteral("3024"),
                      QStringLiteral("Não foi possível encontrar o arquivo '%1'.").arg(target));
    if (erro != 0)
        throw DbError(QStringLiteral("3051"), FileError::texto(FileError::Acao::Ler, target, erro));
    const bool comum = S_ISREG(st.st_mode);
    if (!comum)
        throw DbError(QStringLiteral("3051"),
                      FileError::naoComum(FileError::Acao::Ler, target, S_ISDIR(st.st_mode)));
}

void Dialect::configure(QSqlDatabase& db, const QString& target, const QString& password) const
{
    if (engine_ == Engine::SQLite) {
        Instala_Diario_Em_Blocos();
        db.setDatabaseName(target);
        // Writers take the file one at a time: the wait outlasts a queue of workstations' saves, a
        // long report or a backup's snapshot, so a clerk never sees "database is locked" for them.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=30000"));
        return;
    }
    // libpq reads the URL itself: every form and parameter it takes is taken, and one it does
    // not know is refused by name.
    char* erro = nullptr;
    PQconninfoOption* opcoes = PQconninfoParse(target.toUtf8().constData(), &erro);
    if (!opcoes) {
        const QString motivo = erro ? QString::fromUtf8(erro).trimmed() : QString();
        PQfreemem(erro);
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("Endereço do PostgreSQL inválido (%1): %2")
                          .arg(QUrl(target).toString(QUrl::RemovePassword), motivo));
    }
    const std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> livra(opcoes,
                                                                               PQconninfoFree);
    if (QUrlQuery(QUrl(target)).hasQueryItem(QStringLiteral("password")))
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("A senha não é lida do endereço do PostgreSQL (?password=): "
                                     "guarde-a em ~/.pgpass ou em tarvo.conf "
                                     "(postgresql/password)."));
    QStringList outras;
    bool prazo = false;
    bool nome = false;
    for (const PQconninfoOption* o = opcoes; o->keyword; ++o) {
        if (!o->val)
            continue;
        const QString chave = QString::fromUtf8(o->keyword);
        const QString valor = QString::fromUtf8(o->val);
        if (chave == u"dbname") {
            db.setDatabaseName(valor);
        } else if (chave == u"host") {
            db.setHostName(valor);
        } else if (chave == u"port") {
            bool ok = false;
            const int porta = valor.toInt(&ok);
            if (!ok)
                throw DbError(
                    QStringLiteral("3000"),
                    QStringLiteral("Porta inválida no endereço do PostgreSQL: %1").arg(valor));
            db.setPort(porta);
        } else if (chave == u"user") {
            db.setUserName(valor);
        } else if (chave == u"password") {
            // A password written in the URL (that is, in rede.ini) is never used.
        } else {
            // The driver splits its options at ';'.
            if (valor.contains(u';'))
                throw DbError(
                    QStringLiteral("3000"),
                    QStringLiteral("Valor não aceito no endereço do PostgreSQL: %1").arg(chave));
            QString v = valor;
            v.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
            outras << QStringLiteral("%1='%2'").arg(chave, v);
            prazo = prazo || chave == u"connect_timeout";
            nome = nome || chave == u"application_name";
        }
    }
    // A password written in the URL (that is, in rede.ini) is never used.
    if (!password.isEmpty())
        db.setPassword(password);
    if (!prazo)
        outras << QStringLiteral("connect_timeout=10");
    if (!nome)
        outras << QStringLiteral("application_name=") + applicationName();
    db.setConnectOptions(outras.join(u';'));
}

void Dialect::prepare(QSqlDatabase& db) const
{
    QSqlQuery probe(db);
    if (engine_ == Engine::PostgreSQL) {
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables")))
            throw error(probe.lastError());
        return;
    }
    sqlite3* h = sqliteHandle(db);
    // The search columns are generated by this function; every connection that writes
    // materials or suppliers needs it.
    sqlite3_create_function(h, "tarvo_chave", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                            sqliteSearchKey, nullptr, nullptr);
    // The collation of the name columns (see the schema).
    sqlite3_create_collation(h, "TARVO_NOME", SQLITE_UTF8, nullptr, sqliteNameOrder);
    // A document's lines, read by the batch statements.
    Registra_Tabela_Lote(h);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw error(probe.lastError(), db.databaseName());
    probe.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    fitCache(db);
}

void Dialect::fitCache(QSqlDatabase& db) const
{
    if (engine_ != Engine::SQLite)
        return;
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -%1")
                           .arg(sqliteCacheKiB(QFileInfo(db.databaseName()).size())));
}

qint64 Dialect::sqliteCacheKiB(qint64 fileBytes)
{
    // The whole file and room to grow: a save into a long history dirties index pages all over
    // it, and a cache smaller than those spills them to the file in the middle of the
    // transaction. Pages are allocated only as they are read, so a small file costs nothing more.
    constexpr qint64 Floor = 2048;         // the engine's own default
    constexpr qint64 Ceiling = 512 * 1024; // a bound for memory on a very large file
    return std::clamp(fileBytes / 1024 + fileBytes / 4096 + Floor, Floor, Ceiling);
}

void Dialect::requireEmpty(QSqlDatabase& db) const
{
    // A new SQLite file was made empty by prepareTarget.
    if (engine_ != Engine::PostgreSQL)
        return;
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                   "WHERE table_schema = current_schema()")))
        throw error(probe.lastError());
    if (probe.next() && probe.value(0).toInt() > 0)
        throw DbError(QStringLiteral("3204"), QStringLiteral("O banco de dados já tem tabelas."));
}

QString Dialect::placeholder(std::optional<ParamType> type) const
{
    if (engine_ == Engine::SQLite || !type)
        return QStringLiteral("?");
    switch (*type) {
    case ParamType::Text:
        return QStringLiteral("CAST(? AS text)");
    case ParamType::Int:
        return QStringLiteral("CAST(? AS bigint)");
    case ParamType::Number:
        return QStringLiteral("CAST(? AS numeric(15,3))");
    case ParamType::Money:
        return QStringLiteral("CAST(? AS numeric(15,2))");
    case ParamType::Date:
        return QStringLiteral("CAST(? AS date)");
    case ParamType::Flag:
        return QStringLiteral("CAST(? AS boolean)");
    }
    return QStringLiteral("?");
}

QVariant Dialect::bindValue(const QVariant& value, std::optional<ParamType> type) const
{
    if (value.isNull() || !type)
        return value;
    switch (*type) {
    case ParamType::Money: {
        const Money m = Money::fromCents(value.toLongLong());
        if (engine_ == Engine::SQLite)
            return m.toDouble();
        const qint64 c = m.cents();
        const quint64 a = c < 0 ? quint64(0) - quint64(c) : quint64(c);
        return QString::asprintf("%s%llu.%02llu", c < 0 ? "-" : "", a / 100, a % 100);
    }
    case ParamType::Date:
        return engine_ == Engine::SQLite ? QVariant(value.toDate().toString(Qt::ISODate)) : value;
    case ParamType::Flag:
        return engine_ == Engine::SQLite ? QVariant(value.toBool() ? 1 : 0) : value;
    default:
        return value;
    }
}

QVariant Dialect::readValue(const QVariant& value, QMetaType declared) const
{
    if (engine_ == Engine::SQLite && declared.id() == QMetaType::Bool && !value.isNull())
        return value.toBool(); // kept as 0/1; reads as a flag, as on PostgreSQL
    if (engine_ == Engine::SQLite && value.typeId() == QMetaType::QString) {
        // SQLite keeps dates as ISO text; they read as dates as on PostgreSQL.
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        const QString s = value.toString();
        if (s.size() == 10 && iso.match(s).hasMatch()) {
            const QDate d = QDate::fromString(s, Qt::ISODate);
            if (d.isValid())
                return d;
        }
    }
    return value;
}

QString Dialect::beginStatement(bool snapshot) const
{
    // IMMEDIATE takes the write lock at once, so two workstations drawing a number
    // wait for each other instead of failing on a lock upgrade.
    if (engine_ == Engine::SQLite)
        return QStringLiteral("BEGIN IMMEDIATE");
    return snapshot ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                    : QStringLiteral("BEGIN");
}

QString Dialect::fromRow(const QString& select) const
{
    // SQLite takes an offset only after a limit.
    return engine_ == Engine::SQLite
               ? QStringLiteral("SELECT * FROM (%1) AS linhas LIMIT -1 OFFSET ?").arg(select)
               : QStringLiteral("SELECT * FROM (%1) AS linhas OFFSET CAST(? AS bigint)")
                     .arg(select);
}

namespace {

void* handleOf(const QSqlDatabase& db, const char* type, const char* engine)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), type) != 0)
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("Conexão %1 sem acesso ao motor.").arg(QLatin1String(engine)));
    return *static_cast<void* const*>(handle.data());
}

} // namespace

sqlite3* Dialect::sqliteHandle(const QSqlDatabase& db)
{
    return static_cast<sqlite3*>(handleOf(db, "sqlite3*", "SQLite"));
}

pg_conn* Dialect::postgresHandle(const QSqlDatabase& db)
{
    return static_cast<pg_conn*>(handleOf(db, "pg_conn*", "PostgreSQL"));
}

DbError Dialect::error(const QSqlError& e, const QString& target) const
{
    QString numero = e.nativeErrorCode();
    QString mensagem = e.databaseText().trimmed();
    if (mensagem.isEmpty())
        mensagem = e.driverText().trimmed();
    // Never a number without a text: a closed connection, say, comes with neither. A statement
    // that failed with no error at all was refused by Qt on a connection the driver had closed
    // (a PostgreSQL server that dropped it): a lost connection.
    const bool fechada = e.type() == QSqlError::NoError;
    if (mensagem.isEmpty())
        mensagem = e.type() == QSqlError::ConnectionError || fechada
                       ? QStringLiteral("Sem conexão com o banco de dados.")
                       : QStringLiteral("O banco de dados recusou a operação sem dizer o motivo.");
    if (numero.isEmpty())
        numero = fechada && engine_ == Engine::PostgreSQL ? QStringLiteral("08003")
                                                          : QStringLiteral("3000");
    if (engine_ == Engine::SQLite && !target.isEmpty())
        if (const QString dito = fileMessage(numero.toInt() & 0xff, target); !dito.isEmpty())
            mensagem = dito;
    return DbError(numero, mensagem);
}

QString Dialect::fileMessage(int sqliteCode, const QString& target)
{
    switch (sqliteCode) {
    case SQLITE_NOTADB:
        return notOurs(target).mensagem();
    case SQLITE_FULL:
        return FileError::texto(FileError::Acao::Gravar, target, ENOSPC);
    case SQLITE_READONLY:
        return FileError::texto(FileError::Acao::Gravar, target, EACCES);
    case SQLITE_CANTOPEN: {
        // Looked at without opening it, as prepareTarget does.
        const QByteArray path = QFile::encodeName(target);
        struct stat st {};
        int erro = 0;
        if (::stat(path.constData(), &st) != 0)
            erro = errno;
        else if (S_ISDIR(st.st_mode))
            erro = EISDIR;
        else if (::access(path.constData(), R_OK | W_OK) != 0)
            erro = errno;
        return erro == 0 ? QString() : FileError::texto(FileError::Acao::Ler, target, erro);
    }
    default:
        return {};
    }
}

DbError Dialect::notOurs(const QString& target)
{
    if (isPostgres(target))
        return DbError(QStringLiteral("3343"),
                       QStringLiteral("O banco de dados %1 não é um banco de dados do Tarvo.")
                           .arg(QUrl(target).toString(QUrl::RemovePassword)));
    return DbError(QStringLiteral("3343"),
                   QStringLiteral("O arquivo %1 não é um arquivo de dados do Tarvo.")
                       .arg(QDir::toNativeSeparators(target)));
}

bool Dialect::connectionLost(const QSqlError& e) const
{
    if (engine_ != Engine::PostgreSQL)
        return false;
    // Errors of the server come with their SQLSTATE; the client library's own (no connection,
    // the server closed it) come without one.
    const QString state = e.nativeErrorCode();
    return state.isEmpty() || state.startsWith(u"08") || state == u"57P01" || state == u"57P02" ||
           state == u"57P03";
}

bool Dialect::mayRetry(const DbError& e) const
{
    if (engine_ == Engine::PostgreSQL)
        return e.numero() == u"40P01" || e.numero() == u"40001";
    bool ok = false;
    const int code = e.numero().toInt(&ok) & 0xff;
    return ok && (code == SQLITE_BUSY || code == SQLITE_LOCKED);
}
