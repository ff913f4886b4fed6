#pragma once

#include "shell/Services.h"

// Screens shown with QDialog::exec().
class QtScreens : public ScreenService {
public:
    int exec(QDialog& screen) override;
};
