/*
 * Reads the lock lights over Qt's own X display connection, and gives nullopt when the build lacks
 * XKB support, the application does not run on X11 or the query fails.
 */
#include "toolkit/LockKeys.h"

#include <QGuiApplication>

#if __has_include(<X11/XKBlib.h>) && defined(TARVO_HAVE_X11)
#include <X11/XKBlib.h>
#define TARVO_LOCK_KEYS 1
#endif

std::optional<LockKeys> LockKeys::read()
{
#ifdef TARVO_LOCK_KEYS
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    unsigned state = 0;
    if (!display || XkbGetIndicatorState(display, XkbUseCoreKbd, &state) != Success)
        return std::nullopt;
    // The core keyboard's indicators: bit 0 Caps Lock, bit 1 Num Lock.
    return LockKeys{(state & 2u) != 0, (state & 1u) != 0};
#else
    return std::nullopt;
#endif
}
