/*
 * Builds the codec's exception, whose what() carries the description as UTF-8, and words its
 * message for the user.
 */
#include "maintenance/HuffmanError.h"

// The base is initialised before the members, so what() gets its copy before description is moved
// from.
HuffmanError::HuffmanError(qint32 number, QString source, QString description, bool driveNotReady)
    : std::runtime_error(description.toStdString()), m_number(number), m_source(std::move(source)),
      m_description(std::move(description)), m_driveNotReady(driveNotReady)
{
}

HuffmanError HuffmanError::codec(const QString& source, const QString& description)
{
    return HuffmanError(Numero_Codec, source, description);
}

QString HuffmanError::Mensagem() const
{
    if (m_driveNotReady)
        return QStringLiteral("Drive A vazio :\r\nPor favor inserir o disquete\r\n") +
               m_description;
    return QString::number(m_number) + QStringLiteral("\r\n") + m_description;
}
