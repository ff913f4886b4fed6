/*
 * Keeps named values in the order written and turns the list into bytes and back. Writes append
 * and reads scan from the front, so the first of several entries with one name wins. The byte
 * image holds a signature, the entry count and then the name and value pairs.
 */
#include "rotex/PropertyBag.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 Assinatura = 0x52544250; // "RTBP"
}

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue)
{
    if (defaultValue.isValid() && value == defaultValue)
        return;
    entries_.append({name, value});
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const
{
    for (const auto& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            return e.value;
    return defaultValue;
}

bool PropertyBag::contains(const QString& name) const
{
    return count(name) > 0;
}

qsizetype PropertyBag::count(const QString& name) const
{
    qsizetype n = 0;
    for (const auto& e : entries_)
        if (e.name.compare(name, Qt::CaseInsensitive) == 0)
            ++n;
    return n;
}

QByteArray PropertyBag::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Reader and writer must use the same stream version, because the encoding of the values
    // depends on it.
    out.setVersion(QDataStream::Qt_6_4);
    out << Assinatura << quint32(entries_.size());
    for (const auto& e : entries_)
        out << e.name << e.value;
    return bytes;
}

bool PropertyBag::fromBytes(const QByteArray& bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 assinatura = 0;
    quint32 n = 0;
    in >> assinatura >> n;
    if (in.status() != QDataStream::Ok || assinatura != Assinatura)
        return false;
    // Entries are gathered aside and moved in only once all were read, so a truncated image
    // returns false and leaves the bag as it was.
    QList<Entry> lidos;
    for (quint32 i = 0; i < n; ++i) {
        Entry e;
        in >> e.name >> e.value;
        if (in.status() != QDataStream::Ok)
            return false;
        lidos.append(std::move(e));
    }
    entries_ = std::move(lidos);
    return true;
}
