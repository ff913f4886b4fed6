// Shows one registry screen over a demo data file, to look at it as a user does:
//   registries_preview Frm_Produtos
//   registries_preview Frm_Pesquisa ORIGIN
#include "registries/Registro.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Produtos"));
    p.t.ctx.intervalos.Pesquisa = 2500;
    Registra_Cadastros(p.telas);
    if (nome == u"Frm_Pesquisa")
        p.t.ctx.Origem_Pesquisa = Preview::argumento(argc, argv, 2, QStringLiteral("2")).toInt();
    return p.telas.open(nome, p.t.ctx, nullptr) < 0 ? 1 : 0;
}
