/*
 * Produces a repeatable stream of stock operations from a seeded generator and checks the balances
 * after each one. A step draws an operation by weight, fills a document with random materials and
 * quantities, and hands it to the save function. Numbers of saved receipts and withdrawals are
 * remembered so that later steps can save them again, while defective records and withdrawn lines
 * are looked up in the database. The material codes must be loaded, by prepara or carrega, before
 * the first step. All draws share one generator, so adding, removing or reordering a draw changes
 * everything a given seed does afterwards.
 */
#include "support/StockWork.h"

#include "data/Database.h"
#include "data/Inventory.h"
#include "data/Lookups.h"
#include "data/Stock.h"
#include "data/StockCheck.h"
#include "movements/DefectSave.h"
#include "movements/ReceiptSave.h"
#include "movements/StockRefusal.h"
#include "movements/WithdrawalSave.h"

Trabalho_Estoque::Trabalho_Estoque(Database& base, quint32 semente,
                                   std::initializer_list<Peso> mistura)
    : base_(base), sorte_(semente)
{
    // Rows without a positive weight are left out, so total_ is the exact sum of the rows kept and
    // each of them can be drawn.
    for (const Peso& p : mistura)
        if (p.peso > 0) {
            mistura_.push_back(p);
            total_ += p.peso;
        }
}

void Trabalho_Estoque::prepara(int materiais)
{
    for (int i = 1; i <= 3; ++i)
        base_.Consulta_Nomeada(QStringLiteral("SP_Insert_Func"),
                               {{QStringLiteral("Pcod"), i},
                                {QStringLiteral("pNome"), QStringLiteral("Funcionario %1").arg(i)}},
                               Run::Action);
    for (int i = 0; i < materiais; ++i) {
        // The product and its opening balance are committed together, one transaction for each
        // material.
        Transaction t(base_);
        base_.Consulta_Nomeada(
            QStringLiteral("SP_INCLUI_PRODUTO"),
            {{QStringLiteral("pdata"), QStringLiteral("22/12/2026")},
             {QStringLiteral("pfunc"), 1},
             {QStringLiteral("Pdescricao"), QStringLiteral("Material %1").arg(i)},
             {QStringLiteral("pcategoria"), QStringLiteral("C%1").arg(i)},
             {QStringLiteral("punidade"), QStringLiteral("UN")},
             {QStringLiteral("pconsumo"), false}},
            Run::Action);
        const QString cod = Codigo_Incluido(base_);
        // Material 0 gets no typed balance, so the work also meets a material that never had one.
        if (i > 0)
            Define_Saldo(base_, cod, qtd(), {Lancamento::Cadastro, cod});
        t.commit();
    }
    // The codes are read back from the table, so a prepared file and a reopened one give the same
    // list in the same order.
    carrega();
}

void Trabalho_Estoque::carrega()
{
    codigos_.clear();
    // The order matters twice: a seed picks materials by position in this list, and contagem takes
    // position m to be the material of category "Cm".
    for (const auto row :
         base_.Abre_Consulta(QStringLiteral("SELECT COD_MAT FROM produtos ORDER BY COD_MAT")))
        codigos_.push_back(row.text(u"COD_MAT"));
}

bool Trabalho_Estoque::passo(QString& feito)
{
    // The draw runs from 0 to total_ - 1 and each row passed takes off its weight. With weights 5,
    // 3 and 2, a draw of 6 is past the first row, leaves 1, and stops on the second.
    int o = int(sorte_.bounded(total_));
    size_t i = 0;
    while (o >= mistura_[i].peso)
        o -= mistura_[i++].peso;
    // What has nothing to work on gives way to the next row (the last always can).
    for (; i < mistura_.size(); ++i) {
        const Operacao op = mistura_[i].operacao;
        if ((op == Regrava_Entrada && notas_.empty()) ||
            (op == Regrava_Retirada && retiradas_.empty()))
            continue;
        if (op == Regrava_Defeito) {
            // This operation is handled here and not in faz because it needs the record found, and
            // only the table knows which records exist.
            const auto d = umaLinha(QStringLiteral("id"), QStringLiteral("defeituosos"));
            if (!d)
                continue;
            return regravaDefeito(d->text(u"id"), feito);
        }
        return faz(op, feito);
    }
    return faz(mistura_.back().operacao, feito);
}

bool Trabalho_Estoque::faz(Operacao o, QString& feito)
{
    switch (o) {
    case Entrada:
        return entrada(QString(), feito);
    case Regrava_Entrada:
        return entrada(notas_[size_t(sorte_.bounded(qsizetype(notas_.size())))], feito);
    case Retirada:
        return retirada(false, feito);
    case Regrava_Retirada:
        return retirada(true, feito);
    case Devolve:
        return estado(true, feito);
    case Reabre:
        return estado(false, feito);
    // Regrava_Defeito arrives here only through the fallback at the end of passo, when no
    // defective record was found to save again, so a new one is made.
    case Regrava_Defeito:
    case Novo_Defeito:
        return novoDefeito(feito);
    case Saldo_Cadastro:
        return saldoDigitado(feito);
    case Contagem:
        return contagem(feito);
    }
    return false;
}

QString Trabalho_Estoque::material()
{
    return codigos_[size_t(sorte_.bounded(qsizetype(codigos_.size())))];
}

Quantity Trabalho_Estoque::qtd()
{
    // One draw in three each for whole units from 1 to 20, tenths, and thousandths from 0,001 to
    // 5. The added 1 keeps every quantity above zero. In the tenths, a draw of 24 gives 100 * 25 =
    // 2500 thousandths, which is 2,5.
    switch (sorte_.bounded(3)) {
    case 0:
        return Quantity::whole(1 + sorte_.bounded(20));
    case 1:
        return Quantity::fromThousandths(100 * (1 + sorte_.bounded(99))); // 0,1 .. 9,9
    default:
        return Quantity::fromThousandths(1 + sorte_.bounded(5000)); // thousandths
    }
}

std::optional<Rows::Row> Trabalho_Estoque::umaLinha(const QString& campos, const QString& de,
                                                    const Params& p)
{
    // The text in de may carry its own WHERE, so the count and the select below take the same
    // parameters and see the same condition.
    const int n = base_.Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM %1").arg(de), p)
                      .first()
                      .value(u"n")
                      .toInt();
    if (n == 0)
        return std::nullopt;
    // Sorting by id makes the offset mean the same row on each run with the same seed. The rows
    // stay in linha_ after the return and the next call replaces them, so a caller reads its
    // fields before calling again.
    linha_ = base_.Abre_Consulta(QStringLiteral("SELECT %1 FROM %2 ORDER BY id LIMIT 1 OFFSET %3")
                                     .arg(campos, de)
                                     .arg(sorte_.bounded(n)),
                                 p);
    // Another workstation may have removed rows since they were counted.
    if (!linha_.found())
        return std::nullopt;
    return linha_.first();
}

bool Trabalho_Estoque::entrada(const QString& numero, QString& feito)
{
    // An empty numero asks for a new receipt; about one new receipt in four then gets a number
    // from 900000 to 999999.
    Receipt nota{numero, QStringLiteral("1"), QStringLiteral("22/12/2026"), std::nullopt, {}};
    // A number typed by the user that no invoice has yet.
    if (numero.isEmpty() && sorte_.bounded(4) == 0)
        nota.numero = QString::number(900000 + sorte_.bounded(100000));
    const int n = 1 + int(sorte_.bounded(4));
    for (int i = 0; i < n; ++i) // the same material may come twice
        nota.linhas.push_back({material(), qtd(), Money::fromCents(150), Money()});
    const SavedDocument s = Grava_Entrada(base_, nota);
    // The set lets a number enter notas_ once only, however often it is saved, so each receipt
    // keeps the same chance of being drawn.
    if (vistas_.insert(s.numero).second)
        notas_.push_back(s.numero);
    feito = QStringLiteral("entrada %1 (%2 linhas%3)")
                .arg(s.numero)
                .arg(n)
                .arg(s.alterado ? QStringLiteral(", regravada") : QString());
    return true;
}

bool Trabalho_Estoque::retirada(bool regrava, QString& feito)
{
    Withdrawal r{regrava ? retiradas_[size_t(sorte_.bounded(qsizetype(retiradas_.size())))]
                         : QString(),
                 QString::number(1 + sorte_.bounded(3)),
                 QDate(2026, 12, 22),
                 {}};
    std::set<QString> usados;
    // A new withdrawal draws 1 to 3 lines, a repeated one 0 to 3, so saving again may also empty
    // the document. Repeated materials are dropped below, which can leave fewer lines than n.
    const int n = int(sorte_.bounded(regrava ? 4 : 3)) + (regrava ? 0 : 1);
    for (int i = 0; i < n; ++i) {
        const QString cod = material();
        if (usados.insert(cod).second) // one line per material, as the screen merges them
            r.linhas.push_back({cod, qtd()});
    }
    try {
        const SavedDocument s = Grava_Retirada(base_, r, regrava);
        // Reached only after the save returned, so the number of a refused withdrawal is not kept
        // for later steps.
        if (vistasRetiradas_.insert(s.numero).second)
            retiradas_.push_back(s.numero);
        feito = QStringLiteral("retirada %1 (%2 linhas%3)")
                    .arg(s.numero)
                    .arg(r.linhas.size())
                    .arg(regrava ? QStringLiteral(", regravada") : QString());
        return true;
    } catch (const StockRefusal& e) {
        // A refusal is an expected outcome here: it is counted and reported as false instead of
        // ending the run.
        ++recusas;
        feito = QStringLiteral("retirada recusada (material %1)").arg(e.codigo());
        return false;
    }
}

bool Trabalho_Estoque::estado(bool devolve, QString& feito)
{
    // Returning picks among the lines with devolvido false and reopening among those with it true,
    // hence the negated flag.
    const auto l =
        umaLinha(QStringLiteral("id, Cod_Mat_ID"), QStringLiteral("movimento WHERE devolvido = :d"),
                 {{QStringLiteral("d"), !devolve}});
    // Finding no line is not a refusal, so the step still counts as done.
    if (!l) {
        feito = devolve ? QStringLiteral("nada a devolver") : QStringLiteral("nada a reabrir");
        return true;
    }
    const QString id = l->text(u"id");
    const QString cod = l->text(u"Cod_Mat_ID");
    const bool ok = devolve ? Devolve_Material(base_, id, cod) : Reabre_Material(base_, id, cod);
    feito = QStringLiteral("%1 %2/%3").arg(devolve ? "devolve" : "reabre", id, cod);
    return ok;
}

bool Trabalho_Estoque::novoDefeito(QString& feito)
{
    const Defect r{{},
                   QString::number(1 + sorte_.bounded(3)),
                   QStringLiteral("20/12/2026"),
                   material(),
                   sorte_.bounded(2) ? Defect::Eliminado : Defect::Conserto,
                   {}};
    Grava_Defeito(base_, r, false);
    ++defeitos;
    feito = QStringLiteral("novo defeito de %1").arg(r.codigo);
    return true;
}

bool Trabalho_Estoque::regravaDefeito(const QString& id, QString& feito)
{
    const Rows antes = base_.Consulta_Nomeada(QStringLiteral("SP_LISTA_DEFEITUOSOS_ID"),
                                              {{QStringLiteral("PID"), id}});
    // The employee, date and material come from the stored record, so without a swap only the
    // outcome and the note can change.
    Defect r{id,
             antes.first().text(u"Retirado_por_ID"),
             antes.first().text(u"Data"),
             antes.first().text(u"Cod_Mat_ID"),
             sorte_.bounded(2) ? Defect::Eliminado : Defect::Conserto,
             QStringLiteral("revisto")};
    // In about one swap of three the code gets two zeros in front, so material 12 goes in as
    // "0012" and the save step meets the same material in another spelling.
    if (sorte_.bounded(2)) {
        // Another material, sometimes typed with leading zeros.
        r.codigo = (sorte_.bounded(3) == 0 ? QStringLiteral("00") : QString()) + material();
        ++trocas;
    }
    Grava_Defeito(base_, r, true);
    ++regravados;
    feito = QStringLiteral("defeito %1 regravado com %2").arg(id, r.codigo);
    return true;
}

bool Trabalho_Estoque::saldoDigitado(QString& feito)
{
    const QString cod = material();
    const Quantity q = qtd();
    // The entry names the material's own code as its document, just as prepara does for the
    // opening balance.
    Define_Saldo(base_, cod, q, {Lancamento::Cadastro, cod});
    feito = QStringLiteral("saldo digitado %1 = %2").arg(cod, q.text());
    return true;
}

bool Trabalho_Estoque::contagem(QString& feito)
{
    // The same index gives both the category to open and the material to count, as prepara gave
    // material number m the category "Cm".
    const int m = int(sorte_.bounded(qsizetype(codigos_.size())));
    const Inventario_Aberto a = Abre_Inventario(base_, {QStringLiteral("C%1").arg(m), {}});
    // Number 0 means that no count was opened, so there is nothing to post or cancel.
    if (a.numero == 0) {
        feito = QStringLiteral("contagem não aberta");
        return true;
    }
    // Half the time a withdrawal falls between opening and counting. It draws its own materials,
    // so it may or may not touch the one being counted, and a refusal of it leaves the result of
    // this step unchanged.
    if (sorte_.bounded(2) == 0) {
        QString durante;
        retirada(false, durante);
    }
    Conta_Item(base_, a.numero, codigos_[size_t(m)], qtd());
    if (sorte_.bounded(4) == 0) {
        Cancela_Inventario(base_, a.numero);
        feito = QStringLiteral("contagem cancelada");
    } else {
        Efetiva_Inventario(base_, a.numero, QStringLiteral("Supervisor"));
        feito = QStringLiteral("contagem efetivada");
    }
    return true;
}

Divergencias Trabalha_Conferindo(Database& base, Trabalho_Estoque& trabalho, int operacoes)
{
    Divergencias r;
    for (int i = 0; i < operacoes; ++i) {
        QString feito;
        if (trabalho.passo(feito))
            ++r.feitas;
        // Refused operations are checked too, so a refusal that left part of its work behind would
        // also show.
        const Rows d = Saldos_Divergentes(base);
        if (!d.found())
            continue;
        // Counts operations, not materials: a balance that stays wrong is counted again after each
        // later operation. Only the first case is described, with the first material listed.
        if (r.violacoes++ == 0)
            r.primeira = QStringLiteral("operação %1 (%2): material %3 saldo %4, esperado %5")
                             .arg(i)
                             .arg(feito, d.first().text(u"COD_MAT"), d.first().text(u"Saldo_Atual"),
                                  d.first().text(u"Saldo_Esperado"));
    }
    return r;
}
