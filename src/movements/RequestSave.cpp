/*
 * Stores an internal request by comparing the lines given with those already stored, and touches
 * no stock balance. Grava_Solicitacao runs Grava_Uma_Vez through Em_Transacao; a new request draws
 * a number, while an altered one is locked and its stored material codes are read. The lines are
 * then sorted into three batches (updated, new, removed), and each batch that has lines is sent as
 * one statement before the commit.
 */
#include "movements/RequestSave.h"

#include "data/Batch.h"
#include "data/Database.h"
#include "data/Formats.h"
#include "data/Numbering.h"

#include <QSet>
#include <ranges>

namespace {

// Material codes compared as numbers ("0012" is 12), as the grid merges them.
QString Chave(const QString& codigo)
{
    // "0012" and " 12 " both give "12"; a code that is not an integer is kept as its trimmed text.
    bool ok = false;
    const qlonglong n = codigo.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : codigo.trimmed();
}

SavedDocument Grava_Uma_Vez(Database& base, const Request& s, bool alterar)
{
    Transaction t(base);
    QString id = s.numero.trimmed();
    QSet<QString> gravadas;
    if (!alterar) {
        id = QString::number(Proximo_Numero(base, Documento::Solicitacao));
    } else {
        // The lock precedes the read, so the comparison below works on lines read while the
        // request is held.
        base.Consulta_Nomeada(QStringLiteral("SP_solicitacao_Trava"), {{QStringLiteral("PID"), id}},
                              Run::Action);
        const Rows antes = base.Consulta_Nomeada(QStringLiteral("SP_solicitacao_CONSULTA"),
                                                 {{QStringLiteral("PID"), id}}, Run::Dynaset);
        for (const Rows::Row r : antes)
            gravadas.insert(Chave(r.text(u"id")));
    }
    const Params cabecalho{{QStringLiteral("PID"), id},
                           {QStringLiteral("psolicitado_por_ID"), s.funcionario.trimmed()},
                           {QStringLiteral("pdata"), Formata(s.data)}};
    // Each kind of line in one statement; from the last line to the first, as every document
    // stores its lines. A stored material given twice is updated once and inserted again.
    const std::vector<StoredParam> colunas{{QStringLiteral("pCod_Mat_ID"), ParamType::Int},
                                           {QStringLiteral("pqtd"), ParamType::Number}};
    Lote novas(base.dialect(), colunas);
    Lote alteradas(base.dialect(), colunas);
    Lote excluidas(base.dialect(), {colunas[0]});
    QSet<QString> naTela;
    for (const RequestLine& l : std::views::reverse(s.linhas)) {
        const QString chave = Chave(l.codigo);
        const bool guardada = gravadas.contains(chave) && !naTela.contains(chave);
        (guardada ? alteradas : novas).linha({l.codigo.trimmed(), l.quantidade.text()});
        naTela.insert(chave);
    }
    for (const QString& chave : std::as_const(gravadas))
        if (!naTela.contains(chave))
            excluidas.linha({chave});
    for (const auto& [nome, lote] :
         {std::pair{QStringLiteral("SP_solicitacao_Alt_Lote"), &alteradas},
          std::pair{QStringLiteral("SP_solicitacao_Lote"), &novas},
          std::pair{QStringLiteral("SP_solicitacao_Exclui_Lote"), &excluidas}}) {
        if (lote->empty())
            continue;
        // Removal needs just the request id and the codes; the other two batches also carry the
        // requester and the date.
        Params p = lote == &excluidas ? Params{cabecalho[0]} : cabecalho;
        p.emplace_back(QStringLiteral("plinhas"), lote->texto());
        base.Consulta_Nomeada(nome, p, Run::Action);
    }
    t.commit();
    return {id, alterar};
}

} // namespace

SavedDocument Grava_Solicitacao(Database& base, const Request& s, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, s, alterar); });
}
