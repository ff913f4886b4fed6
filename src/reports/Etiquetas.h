#pragma once

#include "reports/ReportDocument.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class Database;

// An A4 sheet of labels, in millimetres: columns x rows of labels of one size, the
// margin to the first label's top left corner, the gaps between labels.
struct Folha_Etiquetas {
    QString nome;
    int colunas = 0;
    int linhas = 0;
    double largura = 0;
    double altura = 0;
    double esquerda = 0;
    double topo = 0;
    double espacoH = 0;
    double espacoV = 0;

    int porFolha() const { return colunas * linhas; }
    // Empty when the sheet is usable; else what is wrong with it.
    QString problema() const;
};

// The common sheets, then those of the [etiquetas] group of tarvo.conf, one key each:
//   nome = colunas linhas largura altura esquerda topo espaço_horizontal espaço_vertical
// (millimetres, "," or "." for decimals); a sheet named like a built-in one replaces it.
// An entry that does not read as a usable sheet is left out and named in *avisos.
std::vector<Folha_Etiquetas> Folhas_Etiquetas(const QString& arquivoConf = {},
                                              QStringList* avisos = nullptr);
std::optional<Folha_Etiquetas> Folha_Etiquetas_Por_Nome(const std::vector<Folha_Etiquetas>& folhas,
                                                        const QString& nome);

// One material's labels.
struct Etiqueta_Material {
    QString codigo; // COD_MAT
    int copias = 1;
};

// Labels of materials: the code as Code 128 and in writing, the description, the unit
// and the location; pular labels left blank at the start of the first sheet (a sheet
// already partly used). Codes that name no material are left out. Throws DbError.
PreparedReport Etiquetas_Materiais(Database& base, const std::vector<Etiqueta_Material>& pedidas,
                                   const Folha_Etiquetas& folha, int pular = 0);
// Labels of storage locations: the location text as Code 128 and in writing.
PreparedReport Etiquetas_Locais(const QStringList& locais, const Folha_Etiquetas& folha,
                                int pular = 0);
// The labels of a receipt (nota_fiscal): one per line, or one per whole unit received
// (at least one a line). Throws DbError.
std::vector<Etiqueta_Material> Etiquetas_Da_Nota(Database& base, const QString& nota,
                                                 bool porUnidade);
