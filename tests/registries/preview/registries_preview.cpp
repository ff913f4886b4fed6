// Shows one registry screen over a demo data file, to look at it as a user does:
//   registries_preview Frm_Produtos
//   registries_preview Frm_Pesquisa ORIGIN
// TARVO_PREVIEW_MATERIAIS=N adds N materials to the demo data, to look at a long list.
#include "registries/Registro.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Produtos"));
    p.t.ctx.intervalos.Pesquisa = 2500;
    if (const int n = qEnvironmentVariableIntValue("TARVO_PREVIEW_MATERIAIS"); n > 0)
        p.t.ctx.Base->Executa(
            QStringLiteral("INSERT INTO produtos (descricao, unidade, Categoria) SELECT CASE i % 3 "
                           "WHEN 0 THEN 'PARAFUSO' WHEN 1 THEN 'ARRUELA' ELSE 'PORCA' END || ' ' "
                           "|| i || ' MM', 'UN', 'Ferragens' FROM (WITH RECURSIVE n(i) AS (SELECT "
                           "1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) SELECT i FROM n) s")
                .arg(n));
    Registra_Cadastros(p.telas);
    if (nome == u"Frm_Pesquisa")
        p.t.ctx.Origem_Pesquisa = Preview::argumento(argc, argv, 2, QStringLiteral("2")).toInt();
    return p.telas.open(nome, p.t.ctx, nullptr) < 0 ? 1 : 0;
}
