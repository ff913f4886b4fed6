#pragma once

#include "rotex/RotexExport.h"

class ClassRegistry;
class QWidget;

// The library's four entry points, exported by their plain C names so that a host
// can resolve them from librotex.so. They only register, hand out the factory and
// report whether the library may be unloaded.
inline constexpr char Rotex_Classe[] = "Rotex.Rotex_Text";

using Rotex_Fabrica = QWidget* (*)(QWidget* parent);

extern "C" {
// Registers the control class under "Rotex.Rotex_Text"; false without a registry.
ROTEX_EXPORT bool DllRegisterServer(ClassRegistry* registry);
// Removes it again; false when it was not registered.
ROTEX_EXPORT bool DllUnregisterServer(ClassRegistry* registry);
// The factory of a class of this library by name (case ignored), or null.
ROTEX_EXPORT Rotex_Fabrica DllGetClassObject(const char* className);
// True when no control of this library is alive.
ROTEX_EXPORT bool DllCanUnloadNow();
}
