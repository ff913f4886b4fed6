#pragma once

#include "shell/Services.h"

// The computer's own date and time.
class SystemClock : public Clock {
public:
    QDate today() const override;
    QDateTime now() const override;
};
