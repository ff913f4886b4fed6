// Shows one registry screen over a demo data file, to look at it as a user does:
//   registries_preview Frm_Produtos
#include "registries/Registro.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QApplication>
#include <QDialog>
#include <QDir>

namespace {

// Nested screens (the search dialog, the category registry) really open here.
class ShownScreens : public ScreenService {
public:
    int exec(QDialog& screen) override { return screen.exec(); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString nome =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("Frm_Produtos");
    TestContext t;
    const QString arquivo = Cria_Base_Teste(t.folder, QStringLiteral("demo.mdb"), true);
    t.ctx.Base = Abre_Base_Teste(arquivo);
    t.ctx.Report = Abre_Base_Teste(arquivo);
    t.ctx.Sessao.Cod_user = QStringLiteral("1");
    t.ctx.intervalos.Pesquisa = 2500;
    ShownScreens telas;
    t.ctx.screens = &telas;
    Registra_Cadastros(telas);
    if (nome == u"Frm_Pesquisa")
        t.ctx.Origem_Pesquisa = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 2;
    const int r = telas.open(nome, t.ctx, nullptr);
    t.ctx.Report.reset();
    t.ctx.Base.reset();
    return r < 0 ? 1 : 0;
}
