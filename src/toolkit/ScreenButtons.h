#pragma once

#include <functional>

class Grid;
class KeyPreview;
class PictureButton;
class QDialog;

// The buttons a registry screen shows (any may be absent) and what each runs.
struct ScreenButtons {
    PictureButton* excluir = nullptr;
    PictureButton* novo = nullptr;
    PictureButton* salvar = nullptr;
    PictureButton* cancelar = nullptr;
    PictureButton* sair = nullptr;
    std::function<void()> onExcluir = {}; // none: the button is shown without an action
    std::function<void()> onNovo = {};
    std::function<void()> onSalvar = {};
    std::function<void()> onCancelar = {};
};

// Gives each button its picture and action, Sair and Esc close the screen, F3 cancels,
// F5 saves. Returns the screen's key preview, for keys of its own.
KeyPreview* Liga_Botoes(QDialog& tela, const ScreenButtons& botoes);

// A click on the grid, or Space for keyboard users, runs the row's loading.
void Liga_Clique(Grid& grade, QDialog& tela, const std::function<void()>& carrega);
