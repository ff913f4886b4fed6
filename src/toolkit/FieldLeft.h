#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

class QWidget;

// "When a field loses the focus", knowing where the focus went: one watcher per
// screen, built on QApplication::focusChanged. A Rotex_Text is watched through
// its inner box, and focus moving inside one field is not a leave.
class FieldLeft : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<void(QWidget* focusTo)>;
    explicit FieldLeft(QWidget* screen);

    void watch(QWidget* field, Handler onLeave);
    // Runs a field's leave handling as if the focus had gone to focusTo
    // (the search dialog does this after writing the chosen code).
    void trigger(QWidget* field, QWidget* focusTo = nullptr);
    // The watcher of the screen that holds the field, if any.
    static FieldLeft* of(QWidget* field);

private:
    void focusChanged(QWidget* old, QWidget* now);
    std::map<QWidget*, Handler> handlers_;
};

// Runs the leave handling of a field through its screen's watcher, if any.
void Run_Field_Left(QWidget* field, QWidget* focusTo = nullptr);
// Runs the leave step of the field that holds the focus, as if the focus went to
// focusTo (a save key or button that takes no focus): a labelled field's clean-up
// (Rotex_Text::Limpa_Saida), then its watcher's handler. False when no watched field
// has the focus.
bool Run_Focused_Left(QWidget* focusTo = nullptr);
