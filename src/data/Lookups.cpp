/*
 * Holds the queries that take a typed value, the reads behind the pick lists and the login, and
 * the write of an account's password. Text searches fold the typed text into the form of the key
 * columns, pass it through the dialect's likePattern and bind it. The prefix searches build their
 * SQL and binds once, for two kinds of caller: one gets the rows, the other a bound query to read
 * by itself. Small helpers turn a result into a list of one column or an optional flag.
 */
#include "data/Lookups.h"

#include "data/Database.h"
#include "data/Dialect.h"

// Search columns hold Dialect::searchKey of the text (see the schema); patterns are
// folded the same way in C++ and bound, so the engines compare plain upper-case text
// and a prefix pattern can use the column's index.
namespace {

// The old engine's own wildcards ('*' and '?') act as SQL's ('%' and '_').
QString likeDosUsuarios(const QString& texto)
{
    // PAR*M? becomes PAR%M_. A typed % or _ passes through unchanged and so acts as a wildcard
    // too.
    QString p = texto;
    p.replace(u'*', u'%');
    p.replace(u'?', u'_');
    return p;
}

} // namespace

Rows Funcionario_Por_Codigo(Database& base, const QString& codigo)
{
    // The code is compared as text so that wildcards work on a number: 1* finds 1, 10 and 12,
    // while 1 alone finds only 1.
    return base.Abre_Consulta(
        QStringLiteral("SELECT nome, Cod_Func FROM funcionario "
                       "WHERE CAST(Cod_Func AS TEXT) LIKE :codigo ORDER BY Cod_Func"),
        {{QStringLiteral("codigo"), base.dialect().likePattern(likeDosUsuarios(codigo))}});
}

Rows Produto_Por_Descricao(Database& base, const QString& descricao)
{
    // Wildcards are translated before folding, so searchKey has to leave % and _ as they are.
    const QString chave = Dialect::searchKey(likeDosUsuarios(descricao));
    return base.Abre_Consulta(QStringLiteral("SELECT COD_MAT, descricao, Saldo_Atual FROM produtos "
                                             "WHERE descricao_chave LIKE :chave ORDER BY COD_MAT"),
                              {{QStringLiteral("chave"), base.dialect().likePattern(chave)}});
}

namespace {

// Binds travel with their SQL because the names in the one must match the placeholders in the
// other.
struct Consulta {
    QString sql;
    Params binds;
};

Consulta fornecedorPrefixo(Database& base, const QString& inicio)
{
    // The closing % is added after folding. Unlike in Produto_Por_Descricao, a typed * is not
    // translated here and stands for itself. An empty text leaves just %, which matches every
    // supplier whose key is not null.
    const QString chave = Dialect::searchKey(inicio) + u'%';
    // The code breaks ties, so suppliers with equal keys come in a fixed order.
    return {QStringLiteral("SELECT razao, cod_forne FROM fornecedor WHERE razao_chave LIKE :chave "
                           "ORDER BY razao_chave, cod_forne"),
            {{QStringLiteral("chave"), base.dialect().likePattern(chave)}}};
}

Consulta produtoPrefixo(Database& base, const QString& inicio, bool ordenado)
{
    const QString chave = Dialect::searchKey(inicio) + u'%';
    // Without ordenado the row order is up to the engine, so a caller must not rely on it.
    const QString ordem =
        ordenado ? QStringLiteral(" ORDER BY descricao_chave, COD_MAT") : QString();
    return {QStringLiteral(
                "SELECT descricao, COD_MAT FROM produtos WHERE descricao_chave LIKE :chave") +
                ordem,
            {{QStringLiteral("chave"), base.dialect().likePattern(chave)}}};
}

} // namespace

Rows Fornecedor_Prefixo(Database& base, const QString& inicio)
{
    const Consulta c = fornecedorPrefixo(base, inicio);
    return base.Abre_Consulta(c.sql, c.binds);
}

Database::BoundQuery Fornecedor_Prefixo_Lista(Database& base, const QString& inicio)
{
    const Consulta c = fornecedorPrefixo(base, inicio);
    return base.boundSql(c.sql, c.binds);
}

Rows Produto_Prefixo(Database& base, const QString& inicio, bool ordenado)
{
    const Consulta c = produtoPrefixo(base, inicio, ordenado);
    return base.Abre_Consulta(c.sql, c.binds);
}

Database::BoundQuery Produto_Prefixo_Lista(Database& base, const QString& inicio, bool ordenado)
{
    const Consulta c = produtoPrefixo(base, inicio, ordenado);
    return base.boundSql(c.sql, c.binds);
}

QString Busca_Material_Lido(Database& base, const QString& lido)
{
    const QString texto = lido.trimmed();
    if (texto.isEmpty())
        return {};
    bool numero = false;
    // toInt accepts leading zeros, so 0042 is first tried as material 42. If no such material
    // exists, the search goes on with the text as typed, and CODIGO_INTERNO must then equal 0042,
    // zeros included. A number too big for an int fails the conversion and goes straight to that
    // second search.
    const int codigo = texto.toInt(&numero);
    if (numero && codigo > 0) {
        const Rows r =
            base.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos WHERE COD_MAT = :c"),
                               {{QStringLiteral("c"), codigo}});
        if (r.found())
            return r.first().text(u"COD_MAT");
    }
    // MIN without grouping returns one row even when nothing matches, with a null value, so
    // found() is no sign of a match here.
    const Rows r = base.Abre_Consulta(
        QStringLiteral("SELECT MIN(COD_MAT) AS COD_MAT FROM produtos WHERE CODIGO_INTERNO = :c"),
        {{QStringLiteral("c"), texto}});
    return r.found() ? r.first().text(u"COD_MAT") : QString();
}

Rows Senha_Por_Usuario(Database& base, const QString& usuario)
{
    return base.Abre_Consulta(
        QStringLiteral("SELECT Cod_User, Usuario, Nome_Usuario, Senha, Nivel FROM Passwords "
                       "WHERE Usuario = :usuario"),
        {{QStringLiteral("usuario"), usuario}});
}

void Grava_Senha(Database& base, const QString& usuario, const QString& senhaCodificada)
{
    // A name that matches no account updates no row, and this function does not report it.
    base.Executa(
        QStringLiteral("UPDATE Passwords SET Senha = :senha WHERE Usuario = :usuario"),
        {{QStringLiteral("senha"), senhaCodificada}, {QStringLiteral("usuario"), usuario}});
}

namespace {

// With semNulos, rows whose field is null are left out, so the list can be shorter than the
// result; an empty text that is not null stays in.
QStringList Coluna(const Rows& rows, QStringView campo, bool semNulos = false)
{
    QStringList lista;
    lista.reserve(rows.count());
    for (const Rows::Row r : rows)
        if (!semNulos || !r.isNull(campo))
            lista << r.text(campo);
    return lista;
}

// Keeps a missing row apart from a flag stored as false, so the caller can choose its own default.
// Only the first row counts.
std::optional<bool> Primeira_Marca(const Rows& rows, QStringView campo)
{
    if (!rows.found())
        return std::nullopt;
    return rows.first().value(campo).toBool();
}

} // namespace

QStringList Nomes_Categorias(Database& base)
{
    return Coluna(
        base.Abre_Consulta(QStringLiteral("SELECT descricao FROM categoria ORDER BY descricao")),
        u"descricao");
}

QStringList Siglas_Unidades(Database& base)
{
    return Coluna(base.Abre_Consulta(QStringLiteral("SELECT * FROM UNIDADE")), u"unidade");
}

QStringList Estados(Database& base)
{
    return Coluna(base.Abre_Consulta(QStringLiteral("SELECT * FROM estado")), u"ESTADO");
}

QStringList Descricoes_Produtos(Database& base)
{
    return Coluna(base.Abre_Consulta(QStringLiteral("SELECT descricao FROM produtos")),
                  u"descricao");
}

std::vector<Funcionario_Nome> Nomes_Funcionarios(Database& base)
{
    const Rows rows = base.Abre_Consulta(
        QStringLiteral("SELECT Cod_Func, nome FROM funcionario ORDER BY Cod_Func"));
    std::vector<Funcionario_Nome> lista;
    lista.reserve(size_t(rows.count()));
    for (const Rows::Row r : rows)
        lista.push_back({r.text(u"Cod_Func"), r.text(u"nome")});
    return lista;
}

QStringList Usuarios(Database& base)
{
    return Coluna(
        base.Abre_Consulta(QStringLiteral("SELECT Usuario FROM Passwords ORDER BY Usuario")),
        u"usuario", true);
}

std::optional<bool> Config_Login(Database& base)
{
    return Primeira_Marca(base.Abre_Consulta(QStringLiteral("SELECT login FROM tab_config")),
                          u"login");
}

std::optional<bool> Dicas_Proxima(Database& base)
{
    return Primeira_Marca(base.Abre_Consulta(QStringLiteral("SELECT proxima FROM tab_dicas")),
                          u"proxima");
}

QString Codigo_Incluido(Database& base)
{
    // The SQL differs by engine, but each dialect's query has to name its column codigo. Another
    // insert on this connection before this call would change the answer.
    return base.Abre_Consulta(base.dialect().lastInsertedKey()).first().text(u"codigo");
}
