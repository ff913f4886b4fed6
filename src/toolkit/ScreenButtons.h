#pragma once

#include <functional>

class Grid;
class PictureButton;
class QDialog;

// The picture buttons a screen shows (any may be absent) and what each runs, for
// Monta_Tela (FixedScreen.h). Each gets the picture of its role (the tooltip is the
// form's); F3 runs onCancelar and F5 onSalvar; Sair and Esc close the screen; F1 only
// where a screen names it in its keys.
struct ScreenButtons {
    PictureButton* excluir = nullptr;
    PictureButton* novo = nullptr;
    PictureButton* salvar = nullptr;
    PictureButton* cancelar = nullptr;
    PictureButton* sair = nullptr;
    PictureButton* pesquisar = nullptr;
    PictureButton* incluir = nullptr;
    PictureButton* ok = nullptr;
    std::function<void()> onExcluir = {}; // none: the button is shown without an action
    std::function<void()> onNovo = {};
    std::function<void()> onSalvar = {};
    std::function<void()> onCancelar = {};
    std::function<void()> onSair = {}; // none: the screen is closed (rejected)
    std::function<void()> onPesquisar = {};
    std::function<void()> onIncluir = {};
    std::function<void()> onOk = {};
};

// A click on a grid row, or Space or Enter on the row shown as current for keyboard
// users, runs the row's loading (Enter then stays on the grid instead of moving on).
void Liga_Clique(Grid& grade, QDialog& tela, const std::function<void()>& carrega);
