// Shows the stock card or the count over a demo data file, to look at it as a user does:
//   stock_preview Frm_Ficha_Estoque [CODE]   or   stock_preview Frm_Inventario [LEVEL]
#include "movements/Registro_Movimentos.h"
#include "registries/Registro.h"
#include "reports/screens/Registro_Relatorios.h"
#include "stock/Registro_Estoque.h"
#include "support/Preview.h"

#include <QApplication>
#include <QDateTime>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    p.t.clock.set(QDateTime::currentDateTime()); // the demo's ledger rows are of now
    Liga_Livro(p.t.ctx);
    Registra_Cadastros(p.telas);
    Registra_Movimentos(p.telas);
    Registra_Relatorios(p.telas);
    Registra_Estoque(p.telas);
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Ficha_Estoque"));
    const QString extra = Preview::argumento(argc, argv, 2);
    p.t.ctx.Sessao.Nivel =
        nome == u"Frm_Inventario" && !extra.isEmpty() ? extra : QStringLiteral("Administrador");
    return p.telas.open(nome, p.t.ctx, nullptr,
                        [&](QDialog& d) {
                            if (nome == u"Frm_Ficha_Estoque" && !extra.isEmpty())
                                d.setProperty("codigo", extra);
                        }) < 0
               ? 1
               : 0;
}
