#include "data/Stock.h"

#include "data/Batch.h"
#include "data/Database.h"
#include "data/ParamConversion.h"
#include "data/StockIndex.h"

#include <QDateTime>

#include <array>
#include <map>
#include <set>

namespace {

struct Tipo {
    Lancamento tipo;
    const char16_t* codigo;
    const char16_t* nome;
};

constexpr std::array<Tipo, 9> Tipos{{
    {Lancamento::Abertura, u"ABERTURA", u"Saldo de abertura"},
    {Lancamento::Entrada, u"ENTRADA", u"Entrada"},
    {Lancamento::Estorno_Entrada, u"ESTORNO_ENTRADA", u"Estorno de entrada"},
    {Lancamento::Retirada, u"RETIRADA", u"Retirada"},
    {Lancamento::Devolucao, u"DEVOLUCAO", u"Devolução"},
    {Lancamento::Reabertura, u"REABERTURA", u"Reabertura"},
    {Lancamento::Defeito, u"DEFEITO", u"Defeito"},
    {Lancamento::Cadastro, u"CADASTRO", u"Cadastro"},
    {Lancamento::Inventario, u"INVENTARIO", u"Inventário"},
}};

// Balances set by hand (the registry, a count) move the typed base of the balance check too.
bool Move_Base(Lancamento tipo)
{
    return tipo == Lancamento::Cadastro || tipo == Lancamento::Inventario;
}

} // namespace

QString Momento_Livro(const QDateTime& quando)
{
    return quando.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QDateTime Le_Momento_Livro(const QString& texto)
{
    return QDateTime::fromString(texto, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString Codigo_Lancamento(Lancamento tipo)
{
    for (const Tipo& t : Tipos)
        if (t.tipo == tipo)
            return QString::fromUtf16(t.codigo);
    return {};
}

QString Nome_Lancamento(const QString& codigo)
{
    for (const Tipo& t : Tipos)
        if (codigo == QStringView(t.codigo))
            return QString::fromUtf16(t.nome);
    return codigo;
}

void Soma_Saldo(Database& base, const QString& cod_mat, Quantity qtd, const Origem& origem)
{
    Soma_Saldos(base, {{cod_mat, qtd, origem}});
}

void Soma_Saldos(Database& base, const std::vector<Movimento>& movimentos)
{
    // Each line as the per-line statements declared it: a code that is not a number is refused.
    Lote linhas(base.dialect(), {{QStringLiteral("pcod_mat"), ParamType::Int},
                                 {QStringLiteral("pqtd"), ParamType::Int},
                                 {QStringLiteral("ptipo"), ParamType::Text},
                                 {QStringLiteral("pdocumento"), ParamType::Text},
                                 {QStringLiteral("plinha"), ParamType::Int},
                                 {QStringLiteral("pajuste"), ParamType::Flag},
                                 {QStringLiteral("pdepois"), ParamType::Int}});
    std::vector<const Movimento*> feitos;
    for (const Movimento& m : movimentos)
        if (!m.qtd.isZero())
            feitos.push_back(&m);
    // What the material's later changes in this batch add: a row's balance after is the balance
    // once the batch is in, less that.
    std::vector<qlonglong> depois(feitos.size());
    std::vector<QVariant> codigos(feitos.size());
    std::map<qlonglong, qlonglong> seguintes;
    for (size_t i = feitos.size(); i-- > 0;) {
        codigos[i] = ParamConversion::convert(QStringLiteral("pcod_mat"),
                                              feitos[i]->cod_mat.trimmed(), ParamType::Int);
        qlonglong& soma = seguintes[codigos[i].toLongLong()];
        depois[i] = soma;
        soma += feitos[i]->qtd.thousandths();
    }
    for (size_t i = 0; i < feitos.size(); ++i) {
        const Movimento& m = *feitos[i];
        // Quantities in thousandths: the sums of a material's lines stay exact.
        linhas.linha({codigos[i], qlonglong(m.qtd.thousandths()), Codigo_Lancamento(m.origem.tipo),
                      m.origem.documento.trimmed(),
                      m.origem.linha > 0 ? QVariant(m.origem.linha) : QVariant(),
                      Move_Base(m.origem.tipo), depois[i]});
    }
    if (linhas.empty())
        return;
    Transaction t(base);
    const QString texto = linhas.texto();
    base.Consulta_Nomeada(QStringLiteral("SP_SALDOS_LOTE"), {{QStringLiteral("plinhas"), texto}},
                          Run::Action);
    // The balance after is read from the rows just changed, which this transaction holds.
    base.Consulta_Nomeada(
        QStringLiteral("SP_LIVRO_ESTOQUE_LOTE"),
        {{QStringLiteral("pquando"), Momento_Livro(base.agora())},
         {QStringLiteral("pcod_user"),
          base.autor().isEmpty() ? QVariant() : QVariant(base.autor().toLongLong())},
         {QStringLiteral("plinhas"), texto}},
        Run::Action);
    // The rows' order by material is merged after the commit, off the clerk's wait. A file not
    // brought up to date (no order table yet) fails the look at its tail and merges nothing.
    if (base.engine() == Engine::SQLite)
        base.afterCommit([&base] {
            if (Cauda_Do_Livro(base) >= Cauda_Livro())
                Pede_Indexacao(base.target());
        });
    t.commit();
}

void Subtrai_Saldo(Database& base, const QString& cod_mat, Quantity qtd, const Origem& origem)
{
    Soma_Saldo(base, cod_mat, -qtd, origem);
}

Quantity Define_Saldo(Database& base, const QString& cod_mat, Quantity novo, const Origem& origem)
{
    Transaction t(base);
    const Params p{{QStringLiteral("pcod_mat"), cod_mat.trimmed()}};
    base.Consulta_Nomeada(QStringLiteral("SP_SALDO_TRAVA"), p, Run::Action);
    const Rows r = base.Consulta_Nomeada(QStringLiteral("SP_MATERIAL_CONSULTA"),
                                         {{QStringLiteral("Pcod"), cod_mat.trimmed()}});
    Quantity diferenca;
    if (r.found()) {
        diferenca = novo - r.first().quantity(u"Saldo_Atual").value_or(Quantity());
        Soma_Saldo(base, cod_mat, diferenca, origem);
    }
    t.commit();
    return diferenca;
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
