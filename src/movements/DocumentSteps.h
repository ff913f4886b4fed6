#pragma once

#include "data/Money.h"
#include "shell/Services.h"

#include <QString>

class DocumentLines;
class QWidget;
class Variaveis;
struct SavedDocument;

// The steps every document screen shares that are not a control of their own.

// The removal question's first line, by what the screen says Yes deletes.
QString Pergunta_Exclusao_Banco(); // receipt, order: "... registros do Banco"
QString Pergunta_Exclusao_Grid();  // withdrawal, request: "... registros DA GRID"

// What No removes: the marked lines (receipt, order) or the selected line, or the only
// line when there is one (withdrawal, request; a selected row past the last line
// removes nothing).
enum class RemoveNo { Marcadas, Selecionada };

// Asks the three-answer removal question (Yes/No/Cancel, no icon, title "Exclusão")
// and applies the answer to the lines (Yes: every line). Nothing is written to the
// data file. Returns the answer.
MessageService::Answer Remove_Linhas(Variaveis& ctx, DocumentLines& linhas, const QString& pergunta,
                                     RemoveNo no);

// A line's value (none: quantity times unit value did not fit) and the document's total
// with it, refused when beyond what the money columns keep to the cent on every engine
// (fifteen digits): "Valor total muito alto !!!" (exclamation), the focus on campo.
bool Confere_Total(Variaveis& ctx, std::optional<Money> linha, Money documento, QWidget* campo);

// "Registro cadastrado com Sucesso !!!" or "Registro Alterado com Sucesso !!!" (no icon,
// title "Mensagem").
void Mensagem_Gravado(Variaveis& ctx, const SavedDocument& feito);

// The refusal of a line or save whose quantity is more than the balance:
// "Atencao, quantidade maior que estoque", naming the material when given.
void Mensagem_Estoque(Variaveis& ctx, const QString& codigo = {}, const QString& descricao = {});
