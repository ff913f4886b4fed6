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
    QString p = texto;
    p.replace(u'*', u'%');
    p.replace(u'?', u'_');
    return p;
}

} // namespace

Rows Funcionario_Por_Codigo(Database& base, const QString& codigo)
{
    return base.Abre_Consulta(
        QStringLiteral("SELECT nome, Cod_Func FROM funcionario "
                       "WHERE CAST(Cod_Func AS TEXT) LIKE :codigo ORDER BY Cod_Func"),
        {{QStringLiteral("codigo"), base.dialect().likePattern(likeDosUsuarios(codigo))}});
}

Rows Produto_Por_Descricao(Database& base, const QString& descricao)
{
    const QString chave = Dialect::searchKey(likeDosUsuarios(descricao));
    return base.Abre_Consulta(QStringLiteral("SELECT COD_MAT, descricao, Saldo_Atual FROM produtos "
                                             "WHERE descricao_chave LIKE :chave ORDER BY COD_MAT"),
                              {{QStringLiteral("chave"), base.dialect().likePattern(chave)}});
}

Rows Fornecedor_Prefixo(Database& base, const QString& inicio)
{
    const QString chave = Dialect::searchKey(inicio) + u'%';
    return base.Abre_Consulta(
        QStringLiteral("SELECT razao, cod_forne FROM fornecedor WHERE razao_chave LIKE :chave "
                       "ORDER BY razao_chave, cod_forne"),
        {{QStringLiteral("chave"), base.dialect().likePattern(chave)}});
}

Rows Produto_Prefixo(Database& base, const QString& inicio, bool ordenado)
{
    const QString chave = Dialect::searchKey(inicio) + u'%';
    const QString ordem =
        ordenado ? QStringLiteral(" ORDER BY descricao_chave, COD_MAT") : QString();
    return base.Abre_Consulta(
        QStringLiteral(
            "SELECT descricao, COD_MAT FROM produtos WHERE descricao_chave LIKE :chave") +
            ordem,
        {{QStringLiteral("chave"), base.dialect().likePattern(chave)}});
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
    base.Executa(
        QStringLiteral("UPDATE Passwords SET Senha = :senha WHERE Usuario = :usuario"),
        {{QStringLiteral("senha"), senhaCodificada}, {QStringLiteral("usuario"), usuario}});
}
