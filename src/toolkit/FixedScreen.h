#pragma once

#include "toolkit/ScreenButtons.h"

#include <functional>
#include <vector>

class KeyPreview;
class QDialog;
class QWidget;

// A key of a screen's key map and what it runs. An empty action swallows the key.
struct ScreenKey {
    int key; // Qt::Key_F1, Qt::Key_Return ...
    std::function<void()> action;
};

// The skeleton of a fixed modal screen, set up by one call at the end of its
// constructor (after setupUi and the screen's own set-up):
//
//     Monta_Tela(*this, {.buttons = {.salvar = ui->BT_salvar, .sair = ui->BT_Sair,
//                                    .onSalvar = [this] { Salva(); }},
//                        .keys = {{Qt::Key_F1, [this] { Pesquisa(); }}},
//                        .highlight = {ui->Txtobs, ui->CboUnidade}});
//
// - a fixed border: the drawn size (grown to what the contents need), no resizing,
//   no minimise or maximise box; a close box unless closeBox is false;
// - centred with Centraliza_Form;
// - the buttons get their pictures and actions (ScreenButtons.h);
// - the key map, seen before the focused field: Esc closes the screen (reject);
//   F3 runs onCancelar and F5 onSalvar unless buttonKeys is false; then the entries
//   of keys, which add keys or replace these (F1 is a screen's own:
//   {Qt::Key_F1, [this] { Pesquisa(); }} where it searches; {Qt::Key_Escape, {}}
//   where Esc does nothing); Enter acts as Tab unless enterAsTab is false or keys
//   names Qt::Key_Return;
// - every action but closing (Esc, Sair) and cancelling (F3, Cancelar) first runs
//   the leave step of the field that holds the focus (FieldLeft), as if the focus
//   went to the action's button: a key or a button that takes no focus does not
//   skip a field's clean-up, reformat or lookup;
// - the fields of highlight are shown with Destaca_Foco while they hold the focus
//   (Rotex_Text fields highlight themselves and need no entry).
// Returns the screen's key preview (for afterEnter).
struct FixedScreen {
    ScreenButtons buttons = {};
    std::vector<ScreenKey> keys = {};
    std::vector<QWidget*> highlight = {};
    bool enterAsTab = true;
    bool buttonKeys = true;
    bool closeBox = true;
};

KeyPreview* Monta_Tela(QDialog& tela, const FixedScreen& esqueleto = {});
