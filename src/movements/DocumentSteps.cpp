/*
 * Holds the steps document screens share around their lines: the removal question and its effect,
 * the check on totals, and the messages after a save or a stock shortage. The functions keep no
 * state; they work on the DocumentLines and values passed in and report through ctx.MsgBox.
 */
#include "movements/DocumentSteps.h"

#include "movements/DocumentLines.h"
#include "movements/SavedDocument.h"
#include "shell/Variaveis.h"
#include "toolkit/Forms.h"

namespace {

QString Pergunta(const QString& primeira)
{
    return primeira + u'\r' +
           QStringLiteral("Clique em Não para apagar Todos os registros MARCADOS") + u'\r' +
           QStringLiteral("Clique em CANCELAR para sair da exclusão.");
}

} // namespace

QString Pergunta_Exclusao_Banco()
{
    return Pergunta(QStringLiteral("Clique em SIM para apagar Todos os registros do Banco"));
}

QString Pergunta_Exclusao_Grid()
{
    return Pergunta(QStringLiteral("Clique em SIM para apagar Todos os registros DA GRID"));
}

// Changes only the lines and their grid. Cancel changes nothing, and the answer is returned so
// that the caller can tell which choice was made.
MessageService::Answer Remove_Linhas(Variaveis& ctx, DocumentLines& linhas, const QString& pergunta,
                                     RemoveNo no)
{
    const auto resposta = ctx.MsgBox(pergunta, MessageService::NoIcon, MessageService::YesNoCancel,
                                     QStringLiteral("Exclusão"));
    if (resposta == MessageService::AnswerYes) {
        linhas.clear();
    } else if (resposta == MessageService::AnswerNo) {
        if (no == RemoveNo::Marcadas)
            linhas.removeMarked();
        else if (linhas.count() == 1)
            linhas.removeAt(1);
        else if (linhas.selected() > 0)
            linhas.removeAt(linhas.selected()); // past the last line: nothing
    }
    return resposta;
}

bool Confere_Total(Variaveis& ctx, std::optional<Money> linha, Money documento, QWidget* campo)
{
    // In cents, so the limit is 9,999,999,999,999.99 either way.
    constexpr qint64 Maior = 999'999'999'999'999; // numeric(15,2), and a double's exact digits
    const auto cabe = [](Money m) { return m.cents() <= Maior && m.cents() >= -Maior; };
    // A missing line value is refused as well. The line is tested before it is added: a document
    // at the limit refuses even 0.01 more.
    if (linha && cabe(*linha) && cabe(documento + *linha))
        return true;
    ctx.MsgBox(QStringLiteral("Valor total muito alto !!!"), MessageService::Exclamation);
    Foco_Seguro(campo);
    return false;
}

void Mensagem_Gravado(Variaveis& ctx, const SavedDocument& feito)
{
    ctx.MsgBox(feito.alterado ? QStringLiteral("Registro Alterado com Sucesso !!!")
                              : QStringLiteral("Registro cadastrado com Sucesso !!!"),
               MessageService::NoIcon, MessageService::Ok, QStringLiteral("Mensagem"));
}

void Mensagem_Estoque(Variaveis& ctx, const QString& codigo, const QString& descricao)
{
    QString texto = QStringLiteral("Atencao, quantidade maior que estoque");
    // The material is named only when its code or description is known.
    if (!codigo.isEmpty() || !descricao.isEmpty())
        texto += QStringLiteral("\r\n%1 - %2").arg(codigo, descricao);
    ctx.MsgBox(texto, MessageService::Information);
}
