// Shows one report screen over a demo data file, to look at it as a user does:
//   reports_preview Dr_Produtos | Dr_Fornecedores | Dr_funcionarios | DR_PEDIDO [N]
//                   | Frm_Rels | Frm_Auditoria
#include "ReportTest.h"
#include "reports/screens/Registro_Relatorios.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    Registra_Relatorios(p.telas);
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Dr_Produtos"));
    const QString numero = Preview::argumento(argc, argv, 2, QStringLiteral("1"));
    // The demo data has no orders: order 1 is a quotation of a dozen lines.
    for (int i = 1; i <= 12; ++i)
        ReportTest::Linha(*p.t.ctx.Base, ReportTest::Pedido{1, 3, true}, i, QString::number(i * 2));
    const int r = p.telas.open(nome, p.t.ctx, nullptr,
                               [numero](QDialog& d) { d.setProperty("pedido", numero); });
    return r < 0 ? 1 : 0;
}
