/*
 * Connects a host to the control: registration and class lookup both hand out Cria_Rotex_Text, one
 * through the registry and the other directly, while the unload answer comes from the control's
 * live count.
 */
#include "rotex/Registration.h"

#include "rotex/ClassRegistry.h"
#include "rotex/Rotex_Text.h"

#include <QString>

namespace {

QWidget* Cria_Rotex_Text(QWidget* parent)
{
    return new Rotex_Text(parent); // owned by parent (or by the caller without one)
}

} // namespace

extern "C" {

bool DllRegisterServer(ClassRegistry* registry)
{
    if (!registry)
        return false;
    return registry->registerClass(QString::fromLatin1(Rotex_Classe), &Cria_Rotex_Text);
}

bool DllUnregisterServer(ClassRegistry* registry)
{
    // Only the registry entry goes; controls already created stay alive and still count in
    // DllCanUnloadNow().
    return registry && registry->unregisterClass(QString::fromLatin1(Rotex_Classe));
}

Rotex_Fabrica DllGetClassObject(const char* className)
{
    if (className &&
        QString::fromUtf8(className).compare(QLatin1String(Rotex_Classe), Qt::CaseInsensitive) == 0)
        return &Cria_Rotex_Text;
    return nullptr;
}

bool DllCanUnloadNow()
{
    return Rotex_Text::liveCount() == 0;
}
}
