#include "movements/RequestSave.h"

#include "data/Database.h"
#include "data/Formats.h"
#include "data/Numbering.h"

#include <QSet>
#include <ranges>

namespace {

// Material codes compared as numbers ("0012" is 12), as the grid merges them.
QString Chave(const QString& codigo)
{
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
        base.Consulta_Nomeada(QStringLiteral("SP_solicitacao_Trava"), {{QStringLiteral("PID"), id}},
                              Run::Action);
        const Rows antes = base.Consulta_Nomeada(QStringLiteral("SP_solicitacao_CONSULTA"),
                                                 {{QStringLiteral("PID"), id}}, Run::Dynaset);
        for (const Rows::Row r : antes)
            gravadas.insert(Chave(r.text(u"id")));
    }
    Params p{{QStringLiteral("PID"), id},
             {QStringLiteral("psolicitado_por_ID"), s.funcionario.trimmed()},
             {QStringLiteral("pdata"), Formata(s.data)},
             {QStringLiteral("pCod_Mat_ID"), QString()},
             {QStringLiteral("pqtd"), QString()}};
    QSet<QString> naTela;
    // From the last line to the first, as every document stores its lines.
    for (const RequestLine& l : std::views::reverse(s.linhas)) {
        const QString chave = Chave(l.codigo);
        p[3].second = l.codigo.trimmed();
        p[4].second = l.quantidade.text();
        const bool guardada = gravadas.contains(chave) && !naTela.contains(chave);
        base.Consulta_Nomeada(guardada ? QStringLiteral("SP_solicitacao_Alt")
                                       : QStringLiteral("SP_solicitacao_inc"),
                              p, Run::Action);
        naTela.insert(chave);
    }
    for (const QString& chave : std::as_const(gravadas))
        if (!naTela.contains(chave))
            base.Consulta_Nomeada(
                QStringLiteral("SP_solicitacao_Exclui_Linha"),
                {{QStringLiteral("PID"), id}, {QStringLiteral("pCod_Mat_ID"), chave}}, Run::Action);
    t.commit();
    return {id, alterar};
}

} // namespace

SavedDocument Grava_Solicitacao(Database& base, const Request& s, bool alterar)
{
    return Em_Transacao(base, [&] { return Grava_Uma_Vez(base, s, alterar); });
}
