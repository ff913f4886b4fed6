/*
 * Opens the Frm_Etiquetas screen by name and hands it its input as a dynamic property, "materiais"
 * or "nota", set in the setup step, before the screen runs.
 */
#include "shell/Labels.h"

#include "shell/Variaveis.h"

#include <QDialog>
#include <QVariant>

namespace {

void Abre(Variaveis& ctx, QWidget* parent, const char* propriedade, const QVariant& valor)
{
    ctx.screens->open(QStringLiteral("Frm_Etiquetas"), ctx, parent,
                      [&](QDialog& tela) { tela.setProperty(propriedade, valor); });
}

} // namespace

void Abre_Etiquetas(Variaveis& ctx, QWidget* parent, const QStringList& materiais)
{
    Abre(ctx, parent, "materiais", materiais);
}

void Abre_Etiquetas_Nota(Variaveis& ctx, QWidget* parent, const QString& nota)
{
    Abre(ctx, parent, "nota", nota);
}
