#pragma once

#include <QString>
#include <QtGlobal>
#include <stdexcept>

// An error of the backup codec: number, source and description, as the caller shows them.
class HuffmanError : public std::runtime_error {
public:
    // The codec's own errors (&H80040000).
    static constexpr qint32 Numero_Codec = -2147221504;

    HuffmanError(qint32 number, QString source, QString description, bool driveNotReady = false);

    // Shorthand for the codec's own errors.
    static HuffmanError codec(const QString& source, const QString& description);

    qint32 number() const { return m_number; }
    const QString& source() const { return m_source; }
    const QString& description() const { return m_description; }
    // The medium of the path is missing (a removable disk taken out).
    bool driveNotReady() const { return m_driveNotReady; }

    // The text the user is shown for this error: with the warning icon when driveNotReady(), else
    // with an OK button and no icon.
    QString Mensagem() const;

private:
    qint32 m_number;
    QString m_source;
    QString m_description;
    bool m_driveNotReady;
};
