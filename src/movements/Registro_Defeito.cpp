/*
 * Saves a defective-material record and keeps the stock balance in step with it, one unit per
 * record. A blank id inserts the record and takes the unit; otherwise grava locks the stored
 * record, reads its old material, updates it and moves the unit if the material changed. The old
 * material must be read before the update overwrites it.
 */
#include "movements/Registro_Defeito.h"

#include "data/Database.h"
#include "data/Numbering.h"

namespace {

const QString Uma = QStringLiteral("1");

bool Mesmo_Material(const QString& a, const QString& b)
{
    // Codes that both parse as integers compare by value, so "0012" equals "12"; otherwise the
    // trimmed texts must match exactly.
    bool okA = false;
    bool okB = false;
    const qlonglong na = a.trimmed().toLongLong(&okA);
    const qlonglong nb = b.trimmed().toLongLong(&okB);
    return okA && okB ? na == nb : a.trimmed() == b.trimmed();
}

} // namespace

void Registro_Defeito::grava(Database& base) const
{
    Params p{{QStringLiteral("pRetirado_por_ID"), matricula.trimmed()},
             {QStringLiteral("pdata"), data.trimmed()},
             {QStringLiteral("pCod_Mat_ID"), cod_mat.trimmed()},
             {QStringLiteral("pstatus"), int(status)},
             {QStringLiteral("pObs"), obs}};
    Transaction t(base);
    if (id.trimmed().isEmpty()) {
        base.Consulta_Nomeada(QStringLiteral("SP_INSERT_DEFEITO"), p, Run::Action);
        Subtrai_Saldo(base, cod_mat.trimmed(), Uma);
    } else {
        // The stored material is read inside the transaction, so the unit is moved
        // from the material the record really held.
        base.Consulta_Nomeada(QStringLiteral("SP_DEFEITO_Trava"),
                              {{QStringLiteral("PID"), id.trimmed()}}, Run::Action);
        const Rows antes =
            base.Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                  {{QStringLiteral("PID"), id.trimmed()}}, Run::Dynaset);
        // Throwing here leaves before the update and before t.commit(), so neither record nor
        // balance changes.
        if (!antes.found())
            throw DbError(QStringLiteral("3021"), QStringLiteral("Registro Não encontrado"));
        const QString anterior = antes.first().text(u"Cod_Mat_ID");
        p.insert(p.begin(), {QStringLiteral("PID"), id.trimmed()});
        base.Consulta_Nomeada(QStringLiteral("SP_ATUALIZA_DEFEITOS"), p, Run::Action);
        // Going from material 12 to 15 adds one unit to 12 and takes one from 15.
        if (!Mesmo_Material(anterior, cod_mat)) {
            if (!anterior.isEmpty())
                Soma_Saldo(base, anterior, Uma);
            Subtrai_Saldo(base, cod_mat.trimmed(), Uma);
        }
    }
    t.commit();
}
