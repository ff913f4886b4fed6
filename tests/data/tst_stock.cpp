/*
 * Takes one material through receipts, a withdrawal, a return, a reopening and a defect, and
 * compares its stored balance with the one its documents add up to. Storing a document and moving
 * the balance are separate calls, so a step is complete once both are done, and Saldos_Divergentes
 * is asked for mismatches only at such points. The last step leaves out the balance call on
 * purpose, to see the mismatch reported. A second test expects a base built with the extra flag to
 * have no mismatch from the start.
 */
#include "Engines.h"

#include "data/Database.h"
#include "data/Numbering.h"
#include "data/Stock.h"
#include "data/StockCheck.h"

#include <QtTest>

namespace {

// The order of the entries matters: the update step later drops the first two by position and
// keeps the description and the balance.
Params material(const QString& saldo)
{
    return {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
            {QStringLiteral("pfunc"), 1},
            {QStringLiteral("Pdescricao"), QStringLiteral("Luva")},
            {QStringLiteral("pSaldo_Atual"), saldo}};
}

} // namespace

// Balances against the documents: what each step of the movement screens does keeps
// Saldo_Atual equal to the typed balance plus receipts minus what is out and defective.
class TstStock : public QObject {
    Q_OBJECT

    std::unique_ptr<Database> base_;
    // Code of the material under test, read back after the insert and used by saldo() and the
    // later steps.
    QString cod_;

    void passo(const QString& consulta, const Params& p)
    {
        base_->Consulta_Nomeada(consulta, p, Run::Action);
    }
    // The exact comparisons with this double hold because 11, 22.5 and 26.5 have exact binary
    // forms.
    double saldo()
    {
        return base_
            ->Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                               {{QStringLiteral("Pcod"), cod_}})
            .first()
            .value(u"Saldo_Atual")
            .toDouble();
    }

private slots:
    void documentosMantemOSaldo_data() { addEngineRows(); }
    void documentosMantemOSaldo()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        base_ = novaBase(engine, dir);
        if (!base_)
            QSKIP("no PostgreSQL server in this run");
        passo(QStringLiteral("SP_INCLUI_PRODUTO"), material(QStringLiteral("10")));
        // The highest code is taken as that of the material just inserted.
        cod_ = base_->Abre_Consulta(QStringLiteral("SELECT MAX(COD_MAT) AS c FROM produtos"))
                   .first()
                   .text(u"c");
        // The first two entries identify the line and are passed again alone, as linha[0] and
        // linha[1], to return and reopen it, so they must stay in front.
        const Params linha = {{QStringLiteral("PID"), 1},
                              {QStringLiteral("pCod_Mat_ID"), cod_},
                              {QStringLiteral("pqtd"), QStringLiteral("3")}};

        // receipt +5, withdrawal -3, return +3, reopen -3, defective -1
        passo(QStringLiteral("SP_Estoque_Entrada_INC"),
              {{QStringLiteral("pnota_fiscal"), QStringLiteral("1")},
               {QStringLiteral("PCod_produto"), cod_},
               {QStringLiteral("PQUANTIDADE"), QStringLiteral("5")}});
        // The receipt is already stored; this brings the balance from 10 to 15 to match it.
        Soma_Saldo(*base_, cod_, Quantity::parse(u"5").value(), {Lancamento::Entrada});
        passo(QStringLiteral("SP_Movimento_inc"), linha);
        // 15 - 3 = 12, with the withdrawn 3 counted as out.
        Subtrai_Saldo(*base_, cod_, Quantity::parse(u"3").value(), {Lancamento::Retirada});
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
        passo(QStringLiteral("SP_DEVOLUCAO_MATERIAL"), {linha[0], linha[1]});
        // The return takes the balance back to 15; reopening the line below makes it 12 again, and
        // the defective unit leaves 11.
        Soma_Saldo(*base_, cod_, Quantity::parse(u"3").value(), {Lancamento::Entrada});
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);
        passo(QStringLiteral("SP_MATERIAL_em_Aberto"), {linha[0], linha[1]});
        Subtrai_Saldo(*base_, cod_, Quantity::parse(u"3").value(), {Lancamento::Retirada});
        passo(QStringLiteral("SP_INSERT_DEFEITO"),
              {{QStringLiteral("pCod_Mat_ID"), cod_}, {QStringLiteral("pstatus"), 1}});
        Subtrai_Saldo(*base_, cod_, Quantity::parse(u"1").value(), {Lancamento::Retirada});
        QCOMPARE(saldo(), 11.0);
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);

        // A balance typed on the registry is the new starting point.
        Params altera = material(QStringLiteral("20"));
        // Drops pdata and pfunc, leaving the description and the new balance of 20, to which the
        // code is added.
        altera.erase(altera.begin(), altera.begin() + 2);
        altera.push_back({QStringLiteral("pcod_mat"), cod_});
        passo(QStringLiteral("SP_ATUALIZA_PRODUTO"), altera);
        // Here the balance moves before the receipt is stored; the order does not matter to the
        // check, which runs after both. 20 + 2,5 = 22,5.
        Soma_Saldo(*base_, cod_, Quantity::parse(u"2,5").value(), {Lancamento::Entrada});
        passo(QStringLiteral("SP_Estoque_Entrada_INC"),
              {{QStringLiteral("pnota_fiscal"), QStringLiteral("2")},
               {QStringLiteral("PCod_produto"), cod_},
               {QStringLiteral("PQUANTIDADE"), QStringLiteral("2,5")}});
        QCOMPARE(saldo(), 22.5);
        QCOMPARE(Saldos_Divergentes(*base_).count(), 0);

        // A line stored without its balance update is found.
        passo(QStringLiteral("SP_Estoque_Entrada_INC"),
              {{QStringLiteral("pnota_fiscal"), QStringLiteral("3")},
               {QStringLiteral("PCod_produto"), cod_},
               {QStringLiteral("PQUANTIDADE"), QStringLiteral("4")}});
        // The receipt of 4 has no Soma_Saldo, so the stored balance stays at 22.5 while the
        // documents give 22.5 + 4 = 26.5.
        const Rows d = Saldos_Divergentes(*base_);
        QCOMPARE(d.count(), 1);
        QCOMPARE(d.first().text(u"COD_MAT"), cod_);
        QCOMPARE(d.first().value(u"Saldo_Atual").toDouble(), 22.5);
        QCOMPARE(d.first().value(u"Saldo_Esperado").toDouble(), 26.5);
        // The base is a member and dir a local, so the base is let go here, before the folder is
        // deleted at the end of the function.
        base_.reset();
    }

    void demonstracaoConfere_data() { addEngineRows(); }
    void demonstracaoConfere()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        // Declared after dir, so it is destroyed before the folder goes.
        auto base = novaBase(engine, dir, true);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        QCOMPARE(Saldos_Divergentes(*base).count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstStock)
#include "tst_stock.moc"
