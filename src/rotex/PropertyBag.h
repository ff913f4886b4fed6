#pragma once

#include "rotex/RotexExport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

// The host's store of a control's design-time properties: a list of named values.
// Writing a value equal to the default given with it stores nothing; reading a
// missing name yields the default given with the read; names match without regard
// to case; writing a name twice keeps both entries (a read finds the first).
class ROTEX_EXPORT PropertyBag {
public:
    struct Entry {
        QString name;
        QVariant value;
    };

    // An invalid default means "always store".
    void WriteProperty(const QString& name, const QVariant& value,
                       const QVariant& defaultValue = QVariant());
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue = QVariant()) const;

    bool contains(const QString& name) const;
    qsizetype count(const QString& name) const;
    const QList<Entry>& entries() const { return entries_; }
    bool isEmpty() const { return entries_.isEmpty(); }
    void clear() { entries_.clear(); }

    // The bag as bytes, for a screen definition; fromBytes() gives false on a bad image.
    QByteArray toBytes() const;
    bool fromBytes(const QByteArray& bytes);

private:
    QList<Entry> entries_;
};
