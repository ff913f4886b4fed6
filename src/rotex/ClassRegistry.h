#pragma once

#include "rotex/RotexExport.h"

#include <QString>

#include <functional>
#include <map>

class QWidget;

// The host's table of control classes by class name ("Rotex.Rotex_Text"); names
// match without regard to case. The host owns it and passes it to the libraries'
// registration entry points.
class ROTEX_EXPORT ClassRegistry {
public:
    using Factory = std::function<QWidget*(QWidget* parent)>;

    // false when the name is empty or the factory is empty.
    bool registerClass(const QString& className, Factory factory);
    bool unregisterClass(const QString& className);
    bool contains(const QString& className) const;
    Factory factory(const QString& className) const;
    // A new control of that class, owned by parent; null for an unknown class.
    QWidget* create(const QString& className, QWidget* parent = nullptr) const;

private:
    std::map<QString, Factory> classes_; // by lower-case name
};
