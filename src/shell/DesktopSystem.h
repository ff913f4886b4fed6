#pragma once

#include "shell/Services.h"

#include <QStringList>

// The desktop as the program sees it: ending, the beep, starting other programs.
class DesktopSystem : public SystemService {
public:
    void Encerra() override;
    void Beep() override;
    bool Inicia_Programa(const QString& program, const QStringList& args) override;
};
