// Shows the goods receipt or the withdrawal screen over a demo data file, to look at it
// as a user does:
//   movements_preview Frm_Estoque_Entrada
//   movements_preview Frm_Retirada
#include "movements/Registro_Movimentos.h"
#include "registries/Registro.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDialog>

namespace {

// Nested screens (the search dialog, the registries) really open here.
class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString nome =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Frm_Estoque_Entrada");
    TestContext t;
    const QString arquivo = Cria_Base_Teste(t.folder, QStringLiteral("demo.mdb"), true);
    t.ctx.Base = Abre_Base_Teste(arquivo);
    t.ctx.Report = Abre_Base_Teste(arquivo);
    t.ctx.Sessao.Cod_user = QStringLiteral("1");
    ShownScreens telas;
    t.ctx.screens = &telas;
    Registra_Cadastros(telas);
    Registra_Movimentos(telas);
    const int r = telas.open(nome, t.ctx, nullptr);
    t.ctx.Report.reset();
    t.ctx.Base.reset();
    return r < 0 ? 1 : 0;
}
