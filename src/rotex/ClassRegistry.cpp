/*
 * Keeps control factories in a map keyed by lower-cased class name; insertion, lookup and removal
 * all lower-case their argument alike, so "ROTEX.rotex_text" finds what was registered as
 * "Rotex.Rotex_Text".
 */
#include "rotex/ClassRegistry.h"

bool ClassRegistry::registerClass(const QString& className, Factory factory)
{
    if (className.trimmed().isEmpty() || !factory)
        return false;
    // Registering a name again replaces its earlier factory. Trimming serves only the emptiness
    // test: the key keeps any surrounding spaces.
    classes_[className.toLower()] = std::move(factory);
    return true;
}

bool ClassRegistry::unregisterClass(const QString& className)
{
    return classes_.erase(className.toLower()) > 0;
}

bool ClassRegistry::contains(const QString& className) const
{
    return classes_.count(className.toLower()) > 0;
}

ClassRegistry::Factory ClassRegistry::factory(const QString& className) const
{
    const auto it = classes_.find(className.toLower());
    return it == classes_.end() ? Factory() : it->second;
}

QWidget* ClassRegistry::create(const QString& className, QWidget* parent) const
{
    const Factory f = factory(className);
    return f ? f(parent) : nullptr;
}
