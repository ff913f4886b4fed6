#pragma once

#include <QString>

// Private-profile INI access: section and key without regard to case; a missing
// file, section or key reads as empty text; a value is cut at 254 characters.
QString Le_Ini(const QString& secao, const QString& chave, const QString& arquivo);
// Creates the file and the section when missing and keeps everything else in the file.
// False when the file could not be written (the old file is then left as it was).
bool Grava_Ini(const QString& secao, const QString& chave, const QString& valor,
               const QString& arquivo);
