#pragma once

#include "shell/Services.h"

#include <QMessageBox>
#include <memory>

// Message boxes shown with QMessageBox, modal over the active window.
class QtMessages : public MessageService {
public:
    Answer MsgBox(const QString& prompt, Icon icon = NoIcon, Buttons buttons = Ok,
                  const QString& title = {}) override;

    // The box as it is shown (title "Tarvo" when none is given; first button default).
    static std::unique_ptr<QMessageBox> build(const QString& prompt, Icon icon, Buttons buttons,
                                              const QString& title, QWidget* parent);
    static Answer answerOf(int standardButton);
};
