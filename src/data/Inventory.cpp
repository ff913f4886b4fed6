/*
 * Runs a stock count from opening to closing. Opening records a header and freezes the selected
 * materials as its items, counts are then entered item by item, and the count ends either posted
 * to the balances or cancelled. Each change to an existing count runs in a transaction that first
 * locks the count and requires it to be open, so a closed one accepts no more entries. Posting
 * sends only the differences to the stock code, with the count's number as their document.
 */
#include "data/Inventory.h"

#include "data/Database.h"
#include "data/Lookups.h"
#include "data/Stock.h"

#include <QDateTime>

namespace {

// Blank text becomes NULL, so a filter of mere spaces is passed on as no value, in step with
// Descreve, which leaves such a filter out.
QVariant Vazio_Nulo(const QString& texto)
{
    return texto.trimmed().isEmpty() ? QVariant() : QVariant(texto.trimmed());
}

// The text stored with the count to say what it covers, for example "Categoria 5, Localização A*";
// the asterisk marks the location as a prefix.
QString Descreve(const Selecao_Inventario& s)
{
    QStringList partes;
    if (!s.categoria.trimmed().isEmpty())
        partes << QStringLiteral("Categoria %1").arg(s.categoria.trimmed());
    if (!s.local.trimmed().isEmpty())
        partes << QStringLiteral("Localização %1*").arg(s.local.trimmed());
    return partes.isEmpty() ? QStringLiteral("Todos os materiais")
                            : partes.join(QStringLiteral(", "));
}

// A material's second open count line refused by the index that allows one (a unique violation).
bool Outra_Contagem_Aberta(const DbError& e)
{
    // The first code is PostgreSQL's, the second SQLite's extended result code.
    return e.numero() == u"23505" || e.numero() == u"2067";
}

// The count locked and read; refused when it is not open.
Cabecalho_Inventario Trava_Aberto(Database& base, int numero)
{
    // The lock comes before the read, so the situation tested below cannot be changed by another
    // closing that takes the same lock. It must run inside the caller's transaction, or the lock
    // would not last until the caller's own writes.
    base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_TRAVA"),
                          {{QStringLiteral("pnumero"), numero}}, Run::Action);
    const auto c = Le_Inventario(base, numero);
    if (!c)
        throw DbError(QStringLiteral("3021"),
                      QStringLiteral("Inventário %1 não encontrado.").arg(numero));
    if (!c->aberto())
        throw DbError(QStringLiteral("3027"),
                      QStringLiteral("O inventário %1 não está aberto (%2).")
                          .arg(numero)
                          .arg(c->situacao == u"EFETIVADO" ? QStringLiteral("efetivado")
                                                           : QStringLiteral("cancelado")));
    return *c;
}

// Shared ending of posting and cancelling. Callers hold the lock from Trava_Aberto and run both
// statements in their transaction, so a count is never left closed but not released.
void Fecha(Database& base, int numero, const QString& situacao)
{
    base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_FECHA"),
                          {{QStringLiteral("pnumero"), numero},
                           {QStringLiteral("psituacao"), situacao},
                           {QStringLiteral("pfechado_em"), Momento_Livro(base.agora())}},
                          Run::Action);
    base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_LIBERA"),
                          {{QStringLiteral("pnumero"), numero}}, Run::Action);
}

} // namespace

// The level must match exactly, letter case included.
bool Pode_Efetivar(const QString& nivel)
{
    return nivel == u"Supervisor" || nivel == u"Administrador";
}

// The difference priced at the item's unit value; where the product cannot be had as Money, it
// counts as zero.
Money Item_Inventario::valorDiferenca() const
{
    return Money::times(diferenca().text(), valor).value_or(Money());
}

// Opens a count or reports why not: a filled conflitos lists the materials held by other counts,
// and when both it and the number are unset the selection was empty. Neither case throws.
Inventario_Aberto Abre_Inventario(Database& base, const Selecao_Inventario& selecao)
{
    const Params filtro{{QStringLiteral("pcategoria"), Vazio_Nulo(selecao.categoria)},
                        {QStringLiteral("plocal"), Vazio_Nulo(selecao.local)}};
    Inventario_Aberto out;
    // Committed only when something was opened; otherwise rolled back, nothing written.
    const auto abre = [&] {
        // The lambda may run twice, so results left by a failed first attempt must not mix with
        // the second.
        out = {};
        for (const auto r :
             base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_CONFLITOS"), filtro))
            out.conflitos.push_back({r.text(u"cod_mat"), r.value(u"numero").toInt()});
        if (!out.conflitos.empty())
            return false;
        // The header goes in before the conflicts can be ruled out for good, because the freeze
        // needs its number; a later false or exception takes it back with the transaction.
        base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_INC"),
                              {{QStringLiteral("paberto_em"), Momento_Livro(base.agora())},
                               {QStringLiteral("pcod_user"), base.autor()},
                               {QStringLiteral("pfiltro"), Descreve(selecao)}},
                              Run::Action);
        // Read directly after the insert, before another statement can change which code counts as
        // the last one.
        const int numero = Codigo_Incluido(base).toInt();
        Params congela = filtro;
        congela.push_back({QStringLiteral("pnumero"), numero});
        base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_CONGELA"), congela, Run::Action);
        const auto c = Le_Inventario(base, numero);
        // Known only after the freeze, by counting the items it wrote; returning false undoes the
        // header too.
        if (!c || c->itens == 0)
            return false; // an empty selection
        out.numero = numero;
        out.itens = c->itens;
        return true;
    };
    try {
        Em_Transacao(base, abre);
    } catch (const DbError& e) {
        // Another count opened at the same moment took a material between the check and the
        // freeze (its open line meets this one in a unique index once it commits): checked
        // again, that is a conflict like any other.
        if (!Outra_Contagem_Aberta(e))
            throw;
        // Run in a new transaction, as the failed one cannot go on. There is just one retry: a
        // second violation reaches the caller as DbError.
        Em_Transacao(base, abre);
    }
    return out;
}

std::optional<Cabecalho_Inventario> Le_Inventario(Database& base, int numero)
{
    const Rows r = base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_CONSULTA"),
                                         {{QStringLiteral("pnumero"), numero}});
    if (!r.found())
        return std::nullopt;
    const auto l = r.first();
    return Cabecalho_Inventario{numero,
                                l.text(u"aberto_em"),
                                l.text(u"filtro"),
                                l.text(u"situacao"),
                                l.text(u"fechado_em"),
                                l.value(u"itens").toInt()};
}

std::vector<Item_Inventario> Itens_Inventario(Database& base, int numero)
{
    const Rows r = base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_ITENS"),
                                         {{QStringLiteral("pnumero"), numero}});
    std::vector<Item_Inventario> out;
    out.reserve(size_t(r.count()));
    // A NULL count stays nullopt, so an item not yet counted differs from one counted as zero. A
    // missing price or frozen balance, by contrast, reads as zero.
    for (const auto l : r)
        out.push_back({l.text(u"cod_mat"), l.text(u"descricao"), l.text(u"unidade"),
                       l.text(u"localizacao"), l.text(u"CODIGO_INTERNO"),
                       l.money(u"Valor").value_or(Money()),
                       l.quantity(u"saldo_congelado").value_or(Quantity()),
                       l.isNull(u"contado") ? std::nullopt : l.quantity(u"contado")});
    return out;
}

// Records one item's count, or with nullopt sends empty text in its place. Taking the count's lock
// makes it wait for a posting in progress, and it is then refused because the count is closed.
void Conta_Item(Database& base, int numero, const QString& codigo, std::optional<Quantity> contado)
{
    Em_Transacao(base, [&] {
        Trava_Aberto(base, numero);
        base.Consulta_Nomeada(QStringLiteral("SP_INVENTARIO_CONTA"),
                              {{QStringLiteral("pnumero"), numero},
                               {QStringLiteral("pcod_mat"), codigo.trimmed()},
                               {QStringLiteral("pcontado"), contado ? contado->text() : QString()}},
                              Run::Action);
    });
}

int Efetiva_Inventario(Database& base, int numero, const QString& nivel)
{
    // Tested before the transaction, so a refused user takes no locks.
    if (!Pode_Efetivar(nivel))
        throw DbError(QStringLiteral("3033"),
                      QStringLiteral("Somente Supervisor ou Administrador efetiva inventário."));
    return Em_Transacao(base, [&] {
        Trava_Aberto(base, numero);
        const QString documento = QString::number(numero);
        // Read only once the count is locked, so no Conta_Item can alter a figure between this
        // read and the posting.
        const std::vector<Item_Inventario> itens = Itens_Inventario(base, numero);
        QStringList materiais;
        for (const Item_Inventario& i : itens)
            materiais << i.codigo;
        // Locks the balances of all the count's materials, also those without a difference, before
        // any is changed.
        Trava_Saldos(base, materiais);
        // Every difference through the door at once: two statements for the whole count.
        std::vector<Movimento> diferencas;
        // What is posted is the difference, not the counted figure, so movements made since the
        // freeze stay in the balance: frozen at 10, counted 8 and now at 15, the material ends at
        // 13.
        for (const Item_Inventario& i : itens)
            if (!i.diferenca().isZero())
                diferencas.push_back(
                    {i.codigo, i.diferenca(), {Lancamento::Inventario, documento}});
        Soma_Saldos(base, diferencas);
        Fecha(base, numero, QStringLiteral("EFETIVADO"));
        // The number of materials adjusted, not of items: a count of 10 items with 3 differing
        // returns 3.
        return int(diferencas.size());
    });
}

// Closes the count without touching a balance; the entered figures are not posted.
void Cancela_Inventario(Database& base, int numero)
{
    Em_Transacao(base, [&] {
        Trava_Aberto(base, numero);
        Fecha(base, numero, QStringLiteral("CANCELADO"));
    });
}
