#include "data/Numbering.h"

#include "data/Database.h"

#include <set>

namespace {

struct Contador {
    const char* avanca;
    const char16_t* campo;
};

Contador contador(Documento d)
{
    switch (d) {
    case Documento::NotaFiscal:
        return {"SP_ATUALIZA_PROXNUMERO_NOTA", u"ProximoNumeronotafiscal"};
    case Documento::Movimento:
        return {"SP_ATUALIZA_PROXNUMERO", u"ProximoNumeroMovimento"};
    case Documento::Solicitacao:
        return {"SP_ATUALIZA_PROXNUMERO_solicita", u"ProximoNumerosolicitacao"};
    case Documento::Pedido:
        return {"SP_ATUALIZA_PROXNUMERO_pedido", u"ProximoNumeroPedido"};
    }
    return {"", u""};
}

} // namespace

int Proximo_Numero(Database& base, Documento documento,
                   const std::function<void()>& entreAvancoELeitura)
{
    const Contador c = contador(documento);
    Transaction t(base);
    base.Consulta_Nomeada(QString::fromLatin1(c.avanca), {}, Run::Action);
    if (entreAvancoELeitura)
        entreAvancoELeitura();
    const Rows r =
        base.Consulta_Nomeada(QStringLiteral("SP_PROX_Numero_CONSULTA"), {}, Run::Dynaset);
    if (!r.found())
        throw DbError(QStringLiteral("3021"),
                      QStringLiteral("Nenhum registro atual (contadores)."));
    const int numero = r.first().value(QStringView(c.campo)).toInt();
    t.commit();
    return numero;
}

void Soma_Saldo(Database& base, const QString& cod_mat, const QString& qtd)
{
    base.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_SALDO_ESTOQUE_+"),
                          {{QStringLiteral("pcod_mat"), cod_mat}, {QStringLiteral("pqtd"), qtd}},
                          Run::Action);
}

void Subtrai_Saldo(Database& base, const QString& cod_mat, const QString& qtd)
{
    base.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_SALDO_ESTOQUE_-"),
                          {{QStringLiteral("pcod_mat"), cod_mat}, {QStringLiteral("pqtd"), qtd}},
                          Run::Action);
}

void Trava_Saldos(Database& base, const QStringList& codigos)
{
    if (base.engine() != Engine::PostgreSQL)
        return;
    std::set<qint64> ordem;
    for (const QString& c : codigos) {
        bool ok = false;
        const qint64 n = c.trimmed().toLongLong(&ok);
        if (ok)
            ordem.insert(n);
    }
    if (ordem.empty())
        return;
    QStringList lista;
    for (qint64 n : ordem)
        lista << QString::number(n);
    // The lock an UPDATE of the balance takes, so that inserting a line that names the material
    // (its foreign key) at another workstation does not wait for it.
    base.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos WHERE COD_MAT = "
                                      "ANY(CAST(:codigos AS bigint[])) ORDER BY COD_MAT "
                                      "FOR NO KEY UPDATE"),
                       {{QStringLiteral("codigos"), QStringLiteral("{%1}").arg(lista.join(u','))}});
}
