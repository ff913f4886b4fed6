#include "data/LedgerTables.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Schema.h"
#include "data/Stock.h"

#include <QFile>

void Cria_Livro_Estoque(Database& base)
{
    QFile f(base.dialect().ledgerResource());
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("3024"), QStringLiteral("Esquema não encontrado."));
    for (const QString& sql : Schema::comandos(QString::fromUtf8(f.readAll())))
        base.Executa(sql);
}

bool Alinha_Livro_Estoque(Database& base)
{
    // A failed probe inside a transaction would abort it on PostgreSQL: probe first.
    try {
        base.Abre_Consulta(QStringLiteral("SELECT id FROM livro_estoque WHERE 1 = 0"));
        return false;
    } catch (const DbError&) {
    }
    Transaction t(base);
    Cria_Livro_Estoque(base);
    base.Executa(
        QStringLiteral("INSERT INTO livro_estoque (quando, Cod_user, cod_mat, quantidade, "
                       "tipo, saldo_apos) SELECT :quando, NULL, COD_MAT, "
                       "ROUND(COALESCE(Saldo_Atual, 0), 3), :tipo, "
                       "ROUND(COALESCE(Saldo_Atual, 0), 3) FROM produtos ORDER BY COD_MAT"),
        {{QStringLiteral("quando"), Momento_Livro(base.agora())},
         {QStringLiteral("tipo"), Codigo_Lancamento(Lancamento::Abertura)}});
    t.commit();
    return true;
}
