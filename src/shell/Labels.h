#pragma once

#include <QString>
#include <QStringList>

class QWidget;
class Variaveis;

// The label window of the reports, opened by name so that the registries and the documents need
// not link the reports: labels of the materials of those codes, or of a receipt's invoice.
void Abre_Etiquetas(Variaveis& ctx, QWidget* parent, const QStringList& materiais);
void Abre_Etiquetas_Nota(Variaveis& ctx, QWidget* parent, const QString& nota);
