#pragma once

#include <functional>

class Grid;
class PictureButton;
class QDialog;

// The picture buttons a screen shows (any may be absent) and what each runs. Each
// gets its picture and tooltip by its role; its action is also its key (see
// FixedScreen.h): onCancelar F3, onSalvar F5, Sair and Esc close (F1 only where a
// screen names it).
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
