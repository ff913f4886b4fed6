/*
 * Writes a defect record and keeps the material balances in step with it. Grava_Defeito hands
 * Grava_Uma_Vez to Em_Transacao as a callable, and each call rebuilds its parameters from the
 * Defect, so nothing carries over between calls. An insert takes one unit from stock; an update
 * first reads the stored material and touches balances only if it differs from the new one.
 */
#include "movements/DefectSave.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Stock.h"

namespace {

constexpr Quantity Uma = Quantity::whole(1);

// Codes that both parse compare as numbers, so "0012" equals "12"; if either doesn't, the trimmed
// texts must match.
bool Mesmo_Material(const QString& a, const QString& b)
{
    bool okA = false;
    bool okB = false;
    const qlonglong na = a.trimmed().toLongLong(&okA);
    const qlonglong nb = b.trimmed().toLongLong(&okB);
    return okA && okB ? na == nb : a.trimmed() == b.trimmed();
}

SavedDocument Grava_Uma_Vez(Database& base, const Defect& r, bool alterar)
{
    const QString codigo = r.codigo.trimmed();
    Params p{{QStringLiteral("pRetirado_por_ID"), r.funcionario.trimmed()},
             {QStringLiteral("pdata"), r.data.trimmed()},
             {QStringLiteral("pCod_Mat_ID"), codigo},
             {QStringLiteral("pstatus"), int(r.status)},
             {QStringLiteral("pObs"), r.obs}};
    Transaction t(base);
    QString id = r.id.trimmed();
    if (!alterar) {
        base.Consulta_Nomeada(QStringLiteral("SP_INSERT_DEFEITO"), p, Run::Action);
        Subtrai_Saldo(base, codigo, Uma, {Lancamento::Defeito, Codigo_Incluido(base)});
    } else {
        // Locked, then read: the unit moves from the material the record really held.
        base.Consulta_Nomeada(QStringLiteral("SP_DEFEITO_Trava"), {{QStringLiteral("PID"), id}},
                              Run::Action);
        const Rows antes = base.Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                                 {{QStringLiteral("PID"), id}}, Run::Dynaset);
        // Thrown ahead of the update and the commit, so no balance moves for a missing record.
        if (!antes.found())
            throw DbError(QStringLiteral("3021"), QStringLiteral("Registro Não encontrado"));
        const QString anterior = antes.first().text(u"Cod_Mat_ID");
        p.insert(p.begin(), {QStringLiteral("PID"), id});
        base.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_DEFEITOS"), p, Run::Action);
        if (!Mesmo_Material(anterior, codigo)) {
            Trava_Saldos(base, {anterior, codigo});
            // A stored record with no material has no balance to give the unit back to.
            if (!anterior.isEmpty())
                Soma_Saldo(base, anterior, Uma, {Lancamento::Defeito, id});
            Subtrai_Saldo(base, codigo, Uma, {Lancamento::Defeito, id});
        }
    }
    t.commit();
    return {id, alterar};
}

} // namespace

SavedDocument Grava_Defeito(Database& base, const Defect& r, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, r, alterar); });
}
