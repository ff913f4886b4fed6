#pragma once

#include <QString>

// A settings file larger than this is not read: none of ours comes near it.
constexpr int Tamanho_Maximo_Ini = 64 * 1024;

// Private-profile INI access: section and key without regard to case; a missing
// file, section or key reads as empty text; a value is cut at 254 characters. A file larger
// than Tamanho_Maximo_Ini is refused: DbError naming it.
QString Le_Ini(const QString& secao, const QString& chave, const QString& arquivo);
// Creates the file and the section when missing and keeps everything else in the file.
// False when the file could not be written, or is too large to be read (the old file is then
// left as it was).
bool Grava_Ini(const QString& secao, const QString& chave, const QString& valor,
               const QString& arquivo);
