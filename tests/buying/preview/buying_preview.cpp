// Shows the replenishment or import window over a demo data file, as a user sees it:
//   buying_preview Frm_Reposicao   (or Frm_Importa, Frm_Etiquetas)
#include "buying/Registro_Compras.h"
#include "movements/Registro_Movimentos.h"
#include "registries/Registro.h"
#include "reports/screens/Registro_Relatorios.h"
#include "support/Preview.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Preview p;
    Registra_Cadastros(p.telas);
    Registra_Movimentos(p.telas);
    Registra_Relatorios(p.telas);
    Registra_Compras(p.telas);
    const QString nome = Preview::argumento(argc, argv, 1, QStringLiteral("Frm_Reposicao"));
    return p.telas.open(nome, p.t.ctx, nullptr,
                        [argc, argv](QDialog& tela) {
                            if (argc > 2)
                                tela.setProperty("materiais",
                                                 QString::fromLocal8Bit(argv[2]).split(u','));
                        }) < 0
               ? 1
               : 0;
}
