#include "toolkit/ScreenButtons.h"

#include "toolkit/Grid.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/PictureButton.h"

#include <QDialog>

namespace {

void Liga(PictureButton* botao, PictureButton::Role papel, QDialog& tela,
          const std::function<void()>& acao)
{
    if (!botao)
        return;
    botao->setRole(papel);
    if (acao)
        QObject::connect(botao, &QToolButton::clicked, &tela, acao);
}

} // namespace

KeyPreview* Liga_Botoes(QDialog& tela, const ScreenButtons& b)
{
    Liga(b.excluir, PictureButton::Excluir, tela, b.onExcluir);
    Liga(b.novo, PictureButton::Novo, tela, b.onNovo);
    Liga(b.salvar, PictureButton::Salvar, tela, b.onSalvar);
    Liga(b.cancelar, PictureButton::Cancelar, tela, b.onCancelar);
    Liga(b.sair, PictureButton::Sair, tela, [&tela] { tela.reject(); });

    auto* keys = new KeyPreview(&tela);
    keys->on(Qt::Key_Escape, [&tela] { tela.reject(); });
    if (b.onCancelar)
        keys->on(Qt::Key_F3, b.onCancelar);
    if (b.onSalvar)
        keys->on(Qt::Key_F5, b.onSalvar);
    return keys;
}

void Liga_Clique(Grid& grade, QDialog& tela, const std::function<void()>& carrega)
{
    QObject::connect(&grade, &Grid::Click, &tela, carrega);
    QObject::connect(&grade, &Grid::KeyPressed, &tela, [carrega](int tecla) {
        if (tecla == Qt::Key_Space)
            carrega();
    });
}
