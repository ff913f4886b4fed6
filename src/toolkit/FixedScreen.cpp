/*
 * Sets up a fixed screen from one description: buttons, key map, focus highlight, then border and
 * position. Button actions and key actions share the same wrapper, which runs the focused field's
 * leave step before the action, so F5 and a click on the save button do the same work. Closing and
 * cancelling skip the wrapper, since what was typed is being given up. The helper objects are
 * created with the dialog as parent or context and go away with it.
 */
#include "toolkit/FixedScreen.h"

#include "rotex/Rotex_Text.h"
#include "toolkit/DateBox.h"
#include "toolkit/FieldLeft.h"
#include "toolkit/FixedWindow.h"
#include "toolkit/Forms.h"
#include "toolkit/KeyPreview.h"
#include "toolkit/PictureButton.h"

#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>

namespace {

// Destaca_Foco on the named fields; a date box is watched through its editor.
class FocusHighlight : public QObject {
public:
    explicit FocusHighlight(QDialog& tela) : QObject(&tela) {}
    void watch(QWidget* campo)
    {
        if (!campo)
            return;
        // The focus events of a composite field arrive at its inner box, so the filter sits there.
        QWidget* recebe = campo;
        if (auto* data = qobject_cast<DateBox*>(campo))
            recebe = data->editor();
        else if (auto* rotex = qobject_cast<Rotex_Text*>(campo))
            recebe = rotex->textBox();
        // Maps the box that gets the events to the field to be painted; for a plain field both are
        // the same.
        campos_[recebe] = campo;
        recebe->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto t = event->type();
        if (t == QEvent::FocusIn || t == QEvent::FocusOut)
            if (const auto it = campos_.find(watched); it != campos_.end() && it->second)
                Destaca_Foco(it->second, t == QEvent::FocusIn);
        // The event is only observed; the box still handles it.
        return QObject::eventFilter(watched, event);
    }

private:
    std::map<QObject*, QPointer<QWidget>> campos_;
};

// The action, after the focused field's leave step unless the action closes or
// cancels the screen.
std::function<void()> Apos_Saida(QDialog& tela, QWidget* botao, std::function<void()> acao)
{
    // An empty action stays empty, so Liga connects nothing and a key mapped to it is swallowed
    // without a leave step.
    if (!acao)
        return {};
    return [&tela, botao, acao = std::move(acao)] {
        // A leave handler may end up deleting the screen; the pointer then turns null and the
        // action is not run.
        QPointer<QDialog> viva(&tela);
        Run_Focused_Left(botao);
        if (viva)
            acao();
    };
}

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

KeyPreview* Monta_Tela(QDialog& tela, const FixedScreen& e)
{
    const ScreenButtons& b = e.buttons;
    // Without an onSair of its own, the exit button rejects the dialog, as Esc does.
    const std::function<void()> sair =
        b.onSair ? b.onSair : std::function<void()>([&tela] { tela.reject(); });
    const auto salvar = Apos_Saida(tela, b.salvar, b.onSalvar);
    const auto excluir = Apos_Saida(tela, b.excluir, b.onExcluir);
    const auto novo = Apos_Saida(tela, b.novo, b.onNovo);
    const auto pesquisar = Apos_Saida(tela, b.pesquisar, b.onPesquisar);
    const auto incluir = Apos_Saida(tela, b.incluir, b.onIncluir);
    const auto ok = Apos_Saida(tela, b.ok, b.onOk);
    Liga(b.excluir, PictureButton::Excluir, tela, excluir);
    Liga(b.novo, PictureButton::Novo, tela, novo);
    Liga(b.salvar, PictureButton::Salvar, tela, salvar);
    Liga(b.cancelar, PictureButton::Cancelar, tela, b.onCancelar);
    Liga(b.sair, PictureButton::Sair, tela, sair);
    Liga(b.pesquisar, PictureButton::Pesquisar, tela, pesquisar);
    Liga(b.incluir, PictureButton::Incluir, tela, incluir);
    Liga(b.ok, PictureButton::Ok, tela, ok);

    auto* teclas = new KeyPreview(&tela, e.enterAsTab);
    teclas->on(Qt::Key_Escape, [&tela] { tela.reject(); });
    if (b.onCancelar && e.buttonKeys)
        teclas->on(Qt::Key_F3, b.onCancelar);
    if (b.onSalvar && e.buttonKeys)
        teclas->on(Qt::Key_F5, salvar);
    // These come after the default keys so that an entry for Esc, F3 or F5 replaces the one set
    // above.
    for (const ScreenKey& k : e.keys) {
        // Esc and F3 count as closing and cancelling even when the screen supplies the action, so
        // they run bare. Other keys have no button to name as the focus target and pass null.
        const bool fecha = k.key == Qt::Key_Escape || k.key == Qt::Key_F3;
        teclas->on(k.key, fecha ? k.action : Apos_Saida(tela, nullptr, k.action));
    }

    if (!e.highlight.empty()) {
        auto* destaque = new FocusHighlight(tela);
        for (QWidget* campo : e.highlight)
            destaque->watch(campo);
    }
    // The size must be final before centring, which works from it.
    Fixa_Janela(tela, e.closeBox);
    Centraliza_Form(&tela);
    return teclas;
}
