/*
 * Fills in the backup exception; only the constructor taking a HuffmanError sets codec(), whatever
 * the kind.
 */
#include "maintenance/backup/BackupError.h"

BackupError::BackupError(Kind kind, QString message)
    : std::runtime_error(message.toStdString()), m_kind(kind), m_message(std::move(message))
{
}

BackupError::BackupError(const HuffmanError& codec)
    : std::runtime_error(codec.what()), m_kind(Codec), m_message(codec.Mensagem()), m_codec(codec)
{
}
