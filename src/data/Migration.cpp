#include "data/Migration.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"

#include <QDate>
#include <QHashFunctions>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Rows per INSERT on PostgreSQL: one array per column, unnested by the server.
constexpr int LoteLinhas = 4000;

// Tables the target gets from the program itself: the schema version and the catalogue
// of stored queries written for its own engine.
bool propriaDoPrograma(const QString& tabela)
{
    return tabela.compare(u"tarvo_meta", Qt::CaseInsensitive) == 0 ||
           tabela.compare(u"tarvo_consultas", Qt::CaseInsensitive) == 0;
}

// Names come from the program's own schema; anything else is refused rather than quoted.
const QString& nomeSimples(const QString& nome)
{
    static const QRegularExpression ok(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!ok.match(nome).hasMatch())
        throw DbError(QStringLiteral("3000"),
                      QStringLiteral("Nome inesperado no esquema: %1").arg(nome));
    return nome;
}

void executa(QSqlQuery& q, Database& base, const QString& sql)
{
    if (!q.exec(sql))
        throw base.dialect().error(q.lastError());
}

QSqlQuery consulta(Database& base, const QString& sql, const QVariantList& binds = {})
{
    QSqlQuery q(base.connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw base.dialect().error(q.lastError());
    for (const QVariant& v : binds)
        q.addBindValue(v);
    if (!q.exec())
        throw base.dialect().error(q.lastError());
    return q;
}

enum class Kind { Int, Flag, Number, Date, Text };

Kind kindOf(const QString& declared)
{
    const QString t = declared.toLower();
    if (t.contains(u"bool"))
        return Kind::Flag;
    if (t.contains(u"int"))
        return Kind::Int;
    if (t.contains(u"date"))
        return Kind::Date;
    if (t.contains(u"real") || t.contains(u"double") || t.contains(u"float") ||
        t.contains(u"numeric") || t.contains(u"decimal"))
        return Kind::Number;
    return Kind::Text;
}

QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

// A value's text as both engines agree to read it (numbers in their shortest exact form,
// flags as 1 or 0, dates in ISO form); null is not passed here.
QString textOf(const QVariant& v, Kind kind)
{
    switch (kind) {
    case Kind::Int:
        return QString::number(v.toLongLong());
    case Kind::Flag:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case Kind::Number:
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case Kind::Date: {
        const QDate d = dateOf(v);
        return d.isValid() ? d.toString(Qt::ISODate) : v.toString();
    }
    case Kind::Text:
        break;
    }
    return v.toString();
}

// One value of a row's checksum text: nulls differ from every text.
void addCanonical(QString& row, const QVariant& v, Kind kind, const QString& text)
{
    if (v.isNull())
        row += QStringLiteral("\\N");
    else if (kind == Kind::Text)
        (row += u'\'') += text;
    else
        row += text;
    row += QChar(0x1f);
}

// Sum of per-row hashes (two seeds, 128 bits): the same rows give the same sum in any
// order. It finds copying faults, not forgery, so a fast hash does.
class Checksum {
public:
    void add(const QString& row)
    {
        const auto bytes = size_t(row.size()) * sizeof(QChar);
        a_ += quint64(qHashBits(row.constData(), bytes, 0x5441'5256'4f31));
        b_ += quint64(qHashBits(row.constData(), bytes, 0x6d69'6772'6174));
    }
    QString text() const
    {
        return QStringLiteral("%1%2")
            .arg(a_, 16, 16, QLatin1Char('0'))
            .arg(b_, 16, 16, QLatin1Char('0'));
    }

private:
    quint64 a_ = 0;
    quint64 b_ = 0;
};

// Rows of a whole table, read in slices: a PostgreSQL result is otherwise either held
// in memory whole or fetched one row per round trip.
class Reader {
public:
    Reader(Database& base, const QString& select) : base_(base), q_(base.connection())
    {
        pg_ = base.engine() == Engine::PostgreSQL;
        if (pg_) {
            executa(q_, base_,
                    QStringLiteral("DECLARE tarvo_leitura NO SCROLL CURSOR FOR ") + select);
            fetch();
        } else {
            q_.setForwardOnly(true);
            executa(q_, base_, select);
        }
    }
    ~Reader()
    {
        if (pg_) {
            QSqlQuery fim(base_.connection());
            fim.exec(QStringLiteral("CLOSE tarvo_leitura"));
        }
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool next()
    {
        if (q_.next())
            return true;
        if (q_.lastError().isValid())
            throw base_.dialect().error(q_.lastError());
        if (!pg_ || q_.size() < Fatia)
            return false;
        fetch();
        return q_.next();
    }
    QVariant value(int i) const { return q_.value(i); }

private:
    static constexpr int Fatia = 20000;
    void fetch()
    {
        executa(q_, base_, QStringLiteral("FETCH FORWARD %1 FROM tarvo_leitura").arg(Fatia));
    }

    Database& base_;
    QSqlQuery q_;
    bool pg_ = false;
};

// An element of a PostgreSQL array literal.
void addElement(QString& array, const QVariant& v, Kind kind, QString text)
{
    array += u',';
    if (v.isNull()) {
        array += QStringLiteral("NULL");
        return;
    }
    if (kind != Kind::Text && kind != Kind::Date) {
        array += text;
        return;
    }
    text.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    ((array += u'"') += text) += u'"';
}

QVariant sqliteValue(const QVariant& v, Kind kind)
{
    if (v.isNull())
        return QVariant(QMetaType(QMetaType::QString));
    switch (kind) {
    case Kind::Int:
        return v.toLongLong();
    case Kind::Flag:
        return v.toBool() ? 1 : 0;
    case Kind::Number:
        return v.toDouble();
    case Kind::Date: {
        const QDate d = dateOf(v);
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : QVariant(v.toString());
    }
    case Kind::Text:
        break;
    }
    return v.toString();
}

} // namespace

struct Migration::Column {
    QString name;
    QString type; // the target's own type name (udt name on PostgreSQL)
    Kind kind;
};

struct Migration::Layout {
    QString table;
    std::vector<Column> columns;
    QString counter; // the column a sequence numbers; empty when none

    QString columnList() const
    {
        QStringList names;
        for (const Column& c : columns)
            names << c.name;
        return names.join(QStringLiteral(", "));
    }
};

Migration::Migration(Database& source) : source_(source)
{
    QSqlQuery q(source_.connection());
    if (source_.engine() == Engine::SQLite) {
        // The write lock without writing: a consistent copy, and no workstation can
        // write into the file while it is copied.
        if (!q.exec(QStringLiteral("BEGIN IMMEDIATE")))
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está sendo gravada por outra estação. "
                                         "Feche o Tarvo nas outras estações e tente de novo."));
    } else {
        QSqlQuery outros = consulta(
            source_, QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                    "current_database() AND pid <> pg_backend_pid() AND "
                                    "backend_type = 'client backend'"));
        if (outros.next() && outros.value(0).toInt() > 0)
            throw DbError(QStringLiteral("3261"),
                          QStringLiteral("A base de origem está aberta em outra estação (%1 "
                                         "conexão(ões)). Feche o Tarvo nas outras estações e "
                                         "tente de novo.")
                              .arg(outros.value(0).toInt()));
        executa(q, source_, QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    }
    int versao = 0;
    try {
        versao = Schema::versao(source_);
    } catch (const DbError&) {
        versao = 0;
    }
    if (versao != Schema::Versao) {
        QSqlQuery fim(source_.connection());
        fim.exec(QStringLiteral("ROLLBACK"));
        throw DbError(QStringLiteral("3262"),
                      versao == 0
                          ? QStringLiteral("A origem não é uma base de dados do Tarvo.")
                          : QStringLiteral("A origem tem a versão %1 do esquema; esta versão do "
                                           "programa conhece a versão %2.")
                                .arg(versao)
                                .arg(Schema::Versao));
    }
}

Migration::~Migration()
{
    QSqlQuery q(source_.connection());
    q.exec(QStringLiteral("ROLLBACK"));
}

std::vector<Migration::Table> Migration::plan()
{
    QSqlQuery nomes =
        source_.engine() == Engine::SQLite
            ? consulta(source_,
                       QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                      "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))
            : consulta(source_, QStringLiteral("SELECT table_name FROM information_schema.tables "
                                               "WHERE table_schema = current_schema() AND "
                                               "table_type = 'BASE TABLE' ORDER BY table_name"));
    QStringList tabelas;
    while (nomes.next())
        tabelas << nomes.value(0).toString();
    std::vector<Table> out;
    for (const QString& t : tabelas) {
        if (propriaDoPrograma(t))
            continue;
        QSqlQuery n =
            consulta(source_, QStringLiteral("SELECT count(*) FROM %1").arg(nomeSimples(t)));
        Table tabela;
        tabela.name = t;
        tabela.sourceRows = n.next() ? n.value(0).toLongLong() : 0;
        out.push_back(tabela);
    }
    return out;
}

std::vector<Migration::Layout> Migration::layoutOf(Database& target)
{
    std::vector<Layout> out;
    if (target.engine() == Engine::PostgreSQL) {
        QSqlQuery q = consulta(
            target,
            QStringLiteral(
                "SELECT c.table_name, c.column_name, c.udt_name, c.is_generated, c.is_identity "
                "FROM information_schema.columns c JOIN information_schema.tables t "
                "ON t.table_schema = c.table_schema AND t.table_name = c.table_name "
                "WHERE c.table_schema = current_schema() AND t.table_type = 'BASE TABLE' "
                "ORDER BY c.table_name, c.ordinal_position"));
        while (q.next()) {
            const QString tabela = q.value(0).toString();
            if (propriaDoPrograma(tabela))
                continue;
            if (out.empty() || out.back().table != tabela)
                out.push_back(Layout{nomeSimples(tabela), {}, {}});
            if (q.value(3).toString() == u"ALWAYS")
                continue; // generated from the other columns
            const QString coluna = nomeSimples(q.value(1).toString());
            const QString tipo = q.value(2).toString();
            out.back().columns.push_back(Column{coluna, tipo, kindOf(tipo)});
            if (q.value(4).toString() == u"YES")
                out.back().counter = coluna;
        }
        return out;
    }
    QSqlQuery tabelas = consulta(
        target, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name "
                               "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"));
    std::vector<std::pair<QString, bool>> lista;
    while (tabelas.next())
        lista.emplace_back(tabelas.value(0).toString(), tabelas.value(1).toString().contains(
                                                            u"AUTOINCREMENT", Qt::CaseInsensitive));
    for (const auto& [tabela, autoincremento] : lista) {
        if (propriaDoPrograma(tabela))
            continue;
        Layout l{nomeSimples(tabela), {}, {}};
        QSqlQuery c = consulta(target, QStringLiteral("PRAGMA table_xinfo(%1)").arg(tabela));
        while (c.next()) {
            const int oculta = c.value(6).toInt();
            if (oculta == 2 || oculta == 3)
                continue; // generated from the other columns
            const QString coluna = nomeSimples(c.value(1).toString());
            const QString tipo = c.value(2).toString();
            l.columns.push_back(Column{coluna, tipo, kindOf(tipo)});
            if (autoincremento && c.value(5).toInt() == 1)
                l.counter = coluna;
        }
        out.push_back(std::move(l));
    }
    return out;
}

void Migration::copyTable(const Layout& t, Database& target, Table& out)
{
    const QString colunas = t.columnList();
    Reader ler(source_, QStringLiteral("SELECT %1 FROM %2").arg(colunas, t.table));
    const int n = int(t.columns.size());
    const bool pg = target.engine() == Engine::PostgreSQL;

    QSqlQuery gravar(target.connection());
    std::vector<QString> lote(t.columns.size());
    int noLote = 0;
    if (pg) {
        QStringList arrays;
        for (const Column& c : t.columns)
            arrays << QStringLiteral("CAST(? AS %1[])").arg(c.type);
        if (!gravar.prepare(QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                                .arg(t.table, colunas, arrays.join(QStringLiteral(", ")))))
            throw target.dialect().error(gravar.lastError());
    } else {
        QStringList marcas(n, QStringLiteral("?"));
        if (!gravar.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(t.table, colunas, marcas.join(QStringLiteral(", ")))))
            throw target.dialect().error(gravar.lastError());
    }
    const auto gravaLote = [&] {
        if (noLote == 0)
            return;
        for (int i = 0; i < n; ++i) {
            QString& a = lote[size_t(i)];
            a[0] = u'{';
            a += u'}';
            gravar.bindValue(i, a);
            a.clear();
        }
        if (!gravar.exec())
            throw target.dialect().error(gravar.lastError());
        noLote = 0;
    };

    Checksum soma;
    qint64 linhas = 0;
    QString linha;
    while (ler.next()) {
        linha.clear();
        for (int i = 0; i < n; ++i) {
            const QVariant v = ler.value(i);
            const Kind k = t.columns[size_t(i)].kind;
            const QString texto = v.isNull() ? QString() : textOf(v, k);
            addCanonical(linha, v, k, texto);
            if (pg)
                addElement(lote[size_t(i)], v, k, texto);
            else
                gravar.bindValue(i, sqliteValue(v, k));
        }
        soma.add(linha);
        ++linhas;
        if (pg) {
            if (++noLote == LoteLinhas)
                gravaLote();
        } else if (!gravar.exec()) {
            throw target.dialect().error(gravar.lastError());
        }
    }
    if (pg)
        gravaLote();
    out.sourceRows = linhas;
    out.sourceSum = soma.text();

    // Read back what the target now holds, as a later reader will.
    QSqlQuery conferir =
        consulta(target, QStringLiteral("SELECT %1 FROM %2").arg(colunas, t.table));
    Checksum somaDestino;
    qint64 linhasDestino = 0;
    while (conferir.next()) {
        linha.clear();
        for (int i = 0; i < n; ++i) {
            const QVariant v = conferir.value(i);
            const Kind k = t.columns[size_t(i)].kind;
            addCanonical(linha, v, k, v.isNull() ? QString() : textOf(v, k));
        }
        somaDestino.add(linha);
        ++linhasDestino;
    }
    out.targetRows = linhasDestino;
    out.targetSum = somaDestino.text();
}

void Migration::restoreCounters(const Layout& t, Database& target)
{
    if (t.counter.isEmpty())
        return;
    // The highest code ever given, so that codes of deleted records are not given again.
    qint64 contador = 0;
    if (source_.engine() == Engine::SQLite) {
        QSqlQuery q = consulta(
            source_,
            QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = ? COLLATE NOCASE"),
            {t.table});
        if (q.next())
            contador = q.value(0).toLongLong();
    } else {
        QSqlQuery q = consulta(
            source_,
            QStringLiteral(
                "SELECT pg_sequence_last_value(CAST(pg_get_serial_sequence(?, ?) AS regclass))"),
            {t.table.toLower(), t.counter.toLower()});
        if (q.next() && !q.isNull(0))
            contador = q.value(0).toLongLong();
    }
    QSqlQuery maior =
        consulta(target, QStringLiteral("SELECT max(%1) FROM %2").arg(t.counter, t.table));
    if (maior.next())
        contador = std::max(contador, maior.value(0).toLongLong());
    if (contador < 1)
        return;
    if (target.engine() == Engine::PostgreSQL) {
        consulta(target,
                 QStringLiteral(
                     "SELECT setval(CAST(pg_get_serial_sequence(?, ?) AS regclass), ?, true)"),
                 {t.table.toLower(), t.counter.toLower(), contador});
    } else {
        consulta(target, QStringLiteral("DELETE FROM sqlite_sequence WHERE name = ?"), {t.table});
        consulta(target, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)"),
                 {t.table, contador});
    }
}

std::vector<Migration::Table> Migration::copyInto(Database& target,
                                                  const std::function<void(const QString&)>& note)
{
    Transaction tx(target);
    // The tables of this program's schema, then without the first rows it writes.
    Schema::cria(target, QString());
    const std::vector<Layout> layout = layoutOf(target);
    QSqlQuery q(target.connection());
    for (const Layout& t : layout)
        executa(q, target, QStringLiteral("DELETE FROM %1").arg(t.table));
    if (target.engine() == Engine::SQLite)
        executa(q, target, QStringLiteral("DELETE FROM sqlite_sequence"));

    std::vector<Table> out;
    for (const Layout& t : layout) {
        Table tabela;
        tabela.name = t.table;
        copyTable(t, target, tabela);
        restoreCounters(t, target);
        if (note)
            note(QStringLiteral("%1: %2 linha(s)").arg(t.table).arg(tabela.sourceRows));
        out.push_back(tabela);
    }
    for (const Table& t : out) {
        if (!t.same())
            return out; // not committed: the target stays empty
    }
    tx.commit();
    return out;
}
