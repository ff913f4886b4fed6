// Shows one report screen over a demo data file, to look at it as a user does:
//   reports_preview Dr_Produtos | Dr_Fornecedores | Dr_funcionarios | DR_PEDIDO [N]
//                   | Frm_Rels | Frm_Auditoria
#include "ReportTest.h"
#include "reports/screens/Registro_Relatorios.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDialog>

namespace {

class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString nome = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Dr_Produtos");
    TestContext t;
    const QString arquivo = Cria_Base_Teste(t.folder, QStringLiteral("demo.mdb"), true);
    t.ctx.Base = Abre_Base_Teste(arquivo);
    t.ctx.Report = Abre_Base_Teste(arquivo);
    ShownScreens telas;
    t.ctx.screens = &telas;
    Registra_Relatorios(telas);
    const QString numero = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("1");
    // The demo data has no orders: order 1 is a quotation of a dozen lines.
    for (int i = 1; i <= 12; ++i)
        ReportTest::Linha(*t.ctx.Base, ReportTest::Pedido{1, 3, true}, i, QString::number(i * 2));
    const int r =
        telas.open(nome, t.ctx, nullptr, [numero](QDialog& d) { d.setProperty("pedido", numero); });
    t.ctx.Report.reset();
    t.ctx.Base.reset();
    return r < 0 ? 1 : 0;
}
