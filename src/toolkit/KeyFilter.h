#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Runs a key filter (Tecla_Numero, Tecla_Valor, Tecla_Maiuscula ...) on the
// characters typed into a field, as its KeyPress handling would: the filter gets
// the character code and returns it, changed or 0 to swallow the key. Keys that
// type no character (arrows, F keys, Delete) are not filtered.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    using Filter = std::function<short(short)>;
    // A Rotex_Text is filtered through its KeyPress event; any other widget
    // through its key events.
    static void apply(QWidget* field, Filter filter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* field, Filter filter);
    Filter filter_;
    bool resending_ = false;
};

// Shorthand for KeyFilter::apply.
void Filtra_Teclas(QWidget* field, KeyFilter::Filter filter);

class Rotex_Text;
// Stops the typing of a number's decimals at casas digits after the comma (three for
// quantities, two for money): a digit that would be one more is not typed.
void Limita_Decimais(Rotex_Text* field, int casas);
