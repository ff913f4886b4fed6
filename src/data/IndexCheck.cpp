#include "data/IndexCheck.h"

#include "data/Database.h"
#include "data/DbError.h"
#include "data/Dialect.h"

#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <memory>
#include <sqlite3.h>

namespace {

// As many findings as the pragma gives before it stops.
constexpr int Limite = 100;

class Comando {
public:
    Comando(sqlite3* h, const QString& sql) : h_(h)
    {
        const QByteArray texto = sql.toUtf8();
        codigo_ = sqlite3_prepare_v2(h, texto.constData(), int(texto.size()), &s_, nullptr);
        pronto_ = codigo_ == SQLITE_OK;
    }
    ~Comando() { sqlite3_finalize(s_); }
    Comando(const Comando&) = delete;
    Comando& operator=(const Comando&) = delete;

    void liga(int i, const QString& texto)
    {
        const QByteArray b = texto.toUtf8();
        sqlite3_bind_text(s_, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    void liga(int i, qint64 n) { sqlite3_bind_int64(s_, i, n); }
    // True for each row; once it is false, erro() says whether it ended or failed.
    bool passo()
    {
        if (!pronto_)
            return false;
        codigo_ = sqlite3_step(s_);
        return codigo_ == SQLITE_ROW;
    }
    bool erro() const { return codigo_ != SQLITE_DONE && codigo_ != SQLITE_ROW; }
    // The engine's error as the program words the others.
    QString texto() const
    {
        return QStringLiteral("integridade: ") +
               DbError(QString::number(codigo_ & 0xff), QString::fromUtf8(sqlite3_errmsg(h_)))
                   .texto();
    }
    qint64 inteiro(int i) const { return sqlite3_column_int64(s_, i); }
    QString textoDe(int i) const
    {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s_, i)),
                                 sqlite3_column_bytes(s_, i));
    }
    bool nulo(int i) const { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

private:
    sqlite3* h_;
    sqlite3_stmt* s_ = nullptr;
    int codigo_;
    bool pronto_;
};

sqlite3* handleOf(Database& base)
{
    return Dialect::sqliteHandle(base.connection());
}

// A name from the file, as an identifier.
QString nome(const QString& n)
{
    return u'"' + QString(n).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// Every entry of one index, counted. The engine counts a table's smallest tree whatever index is
// named unless the query has a condition, here one every entry meets.
QString contagem(const QString& tabela, const QString& indice)
{
    return QStringLiteral("SELECT count(*) FROM %1 AS i INDEXED BY %2 WHERE i.rowid IS NOT NULL")
        .arg(nome(tabela), nome(indice));
}

// Whether the plan of `sql` reads what it must: each of `passos` matches some step.
bool planoLe(sqlite3* h, const QString& sql, const QStringList& passos)
{
    Comando plano(h, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
    QStringList lidos;
    while (plano.passo())
        lidos << plano.textoDe(3);
    if (plano.erro())
        return false;
    for (const QString& p : passos) {
        const QRegularExpression passo(QRegularExpression::anchoredPattern(p));
        if (std::none_of(lidos.begin(), lidos.end(),
                         [&](const QString& lido) { return passo.match(lido).hasMatch(); }))
            return false;
    }
    return true;
}

} // namespace

std::optional<IndexCheck> IndexCheck::para(Database& base, const QString& tabela)
{
    sqlite3* h = handleOf(base);
    {
        // An ordinary table with rowids, none of whose columns takes the rowid's name.
        Comando tipo(h,
                     QStringLiteral("SELECT type = 'table' AND NOT wr FROM pragma_table_list(?1) "
                                    "WHERE schema = 'main'"));
        tipo.liga(1, tabela);
        if (!tipo.passo() || tipo.inteiro(0) == 0)
            return std::nullopt;
        Comando sombra(h, QStringLiteral("SELECT 1 FROM pragma_table_xinfo(?1) WHERE lower(name) "
                                         "IN ('rowid', 'oid', '_rowid_')"));
        sombra.liga(1, tabela);
        if (sombra.passo() || sombra.erro())
            return std::nullopt;
    }
    IndexCheck c;
    c.tabela_ = tabela;
    QStringList existe;
    {
        // In the order the pragma checks them.
        Comando lista(h, QStringLiteral("SELECT name, \"unique\", partial FROM "
                                        "pragma_index_list(?1) ORDER BY seq"));
        lista.liga(1, tabela);
        while (lista.passo()) {
            if (lista.inteiro(1) != 0 || lista.inteiro(2) != 0)
                return std::nullopt;
            c.indices_ << lista.textoDe(0);
        }
        if (lista.erro() || c.indices_.isEmpty())
            return std::nullopt;
    }
    for (const QString& indice : std::as_const(c.indices_)) {
        Comando colunas(h, QStringLiteral("SELECT cid, name, coll FROM pragma_index_xinfo(?1) "
                                          "WHERE key ORDER BY seqno"));
        colunas.liga(1, indice);
        QStringList iguais;
        while (colunas.passo()) {
            // An expression, or a column the engine cannot name.
            if (colunas.inteiro(0) < 0 || colunas.nulo(1) || colunas.nulo(2))
                return std::nullopt;
            const QString coluna = nome(colunas.textoDe(1));
            iguais
                << QStringLiteral("i.%1 IS t.%1 COLLATE %2").arg(coluna, nome(colunas.textoDe(2)));
        }
        if (colunas.erro() || iguais.isEmpty())
            return std::nullopt;
        existe << QStringLiteral("EXISTS (SELECT 1 FROM %1 AS i INDEXED BY %2 WHERE %3 AND "
                                 "i.rowid = t.rowid)")
                      .arg(nome(tabela), nome(indice), iguais.join(QStringLiteral(" AND ")));
    }
    // The table's own tree, never an index that holds the same columns.
    c.consulta_ = QStringLiteral("SELECT t.rowid, %1 FROM %2 AS t NOT INDEXED WHERE t.rowid "
                                 "BETWEEN ?1 AND ?2 ORDER BY t.rowid")
                      .arg(existe.join(QStringLiteral(", ")), nome(tabela));
    // Each lookup must go straight to the entry (or the check would take hours), each count read
    // its own index.
    QStringList buscas = {
        QRegularExpression::escape(u"SEARCH t USING INTEGER PRIMARY KEY (rowid>? AND rowid<?)")};
    for (const QString& indice : std::as_const(c.indices_)) {
        const QString usa =
            QStringLiteral("USING (COVERING )?INDEX ") + QRegularExpression::escape(indice);
        if (!planoLe(h, contagem(tabela, indice), {QStringLiteral("SCAN i ") + usa}))
            return std::nullopt;
        buscas << QStringLiteral("SEARCH i %1 \\(.* AND rowid=\\?\\)").arg(usa);
    }
    if (!planoLe(h, c.consulta_, buscas))
        return std::nullopt;
    Comando limites(
        h, QStringLiteral("SELECT (SELECT min(rowid) FROM %1), (SELECT max(rowid) FROM %1)")
               .arg(nome(tabela)));
    if (!limites.passo())
        return std::nullopt;
    c.menor_ = limites.inteiro(0);
    c.maior_ = limites.inteiro(1);
    return c;
}

qint64 IndexCheck::custo(Database& base, const QString& tabela)
{
    sqlite3* h = handleOf(base);
    // Each of min and max alone, or the engine reads the whole table for them.
    Comando vao(h,
                QStringLiteral("SELECT (SELECT max(rowid) FROM %1) - (SELECT min(rowid) FROM %1) "
                               "+ 1, (SELECT count(*) FROM pragma_index_list(?1))")
                    .arg(nome(tabela)));
    vao.liga(1, tabela);
    if (!vao.passo())
        return 0;
    return vao.inteiro(0) * (1 + vao.inteiro(1));
}

std::vector<std::pair<qint64, qint64>> IndexCheck::faixas(qint64 linhas, int maximo) const
{
    std::vector<std::pair<qint64, qint64>> f;
    // Offsets from the smallest rowid, unsigned: the span may exceed what a signed number holds.
    const quint64 vao = quint64(maior_) - quint64(menor_);
    const quint64 quantas =
        std::clamp<quint64>(vao / quint64(std::max<qint64>(linhas, 1)) + 1, 1, quint64(maximo));
    const quint64 passo = vao / quantas + 1;
    qint64 de = std::numeric_limits<qint64>::min();
    for (quint64 k = 1; k < quantas && k * passo - 1 < vao; ++k) {
        const qint64 ate = qint64(quint64(menor_) + (k * passo - 1));
        f.emplace_back(de, ate);
        de = ate + 1;
    }
    f.emplace_back(de, std::numeric_limits<qint64>::max());
    return f;
}

IndexCheck::Pedaco IndexCheck::confere(Database& base, qint64 de, qint64 ate) const
{
    sqlite3* h = handleOf(base);
    Pedaco p;
    Comando linhas(h, consulta_);
    linhas.liga(1, de);
    linhas.liga(2, ate);
    // Where each missing entry is: the row's place in the range, the index.
    std::vector<std::pair<qint64, int>> faltas;
    const int quantos = int(indices_.size());
    while (linhas.passo()) {
        ++p.linhas;
        for (int j = 0; j < quantos; ++j)
            if (linhas.inteiro(1 + j) == 0)
                faltas.emplace_back(p.linhas, j);
        if (faltas.size() >= std::size_t(Limite)) {
            p.inteiro = false;
            break;
        }
    }
    qint64 antes = 0;
    if (!faltas.empty()) {
        // Rows are numbered from the table's first, as the pragma numbers them.
        Comando conta(h, QStringLiteral("SELECT count(*) FROM %1 NOT INDEXED WHERE rowid < ?1")
                             .arg(nome(tabela_)));
        conta.liga(1, de);
        if (conta.passo())
            antes = conta.inteiro(0);
        else
            p.problemas << conta.texto();
    }
    for (const auto& [linha, j] : faltas)
        p.problemas << QStringLiteral("integridade: row %1 missing from index %2")
                           .arg(antes + linha)
                           .arg(indices_[j]);
    if (linhas.erro()) {
        p.inteiro = false;
        p.problemas << linhas.texto();
    }
    return p;
}

IndexCheck::Entradas IndexCheck::entradas(Database& base) const
{
    sqlite3* h = handleOf(base);
    Entradas e;
    for (const QString& indice : indices_) {
        Comando conta(h, contagem(tabela_, indice));
        if (!conta.passo()) {
            e.problemas << conta.texto();
            return e;
        }
        e.porIndice.push_back(conta.inteiro(0));
    }
    return e;
}

QStringList IndexCheck::compara(const std::vector<qint64>& entradas, qint64 linhas) const
{
    QStringList problemas;
    for (std::size_t j = 0; j < entradas.size() && j < std::size_t(indices_.size()); ++j)
        if (entradas[j] != linhas)
            problemas << QStringLiteral("integridade: wrong # of entries in index %1")
                             .arg(indices_[int(j)]);
    return problemas;
}
