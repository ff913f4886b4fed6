#pragma once

#include <optional>

// The Num Lock and Caps Lock states of the keyboard, read from the X server's
// indicators; nothing where the platform has no such server (offscreen, Wayland).
struct LockKeys {
    bool num = false;
    bool caps = false;

    static std::optional<LockKeys> read();
};
