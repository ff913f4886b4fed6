#pragma once

#include <QString>
#include <QVariant>

// The stored password form: "$tarvo-pbkdf2-sha256$<iterations>$<salt b64>$<hash b64>".
// The marker begins with '$', which no old clear password of a data file begins with.
inline constexpr int Iteracoes_Padrao = 600000;
// An installation may lower them, never below this.
inline constexpr int Iteracoes_Minimas = 100000;

// A fresh random salt (16 bytes or more) and PBKDF2-HMAC-SHA256.
QString Codifica_Senha(const QString& senha, int iteracoes = Iteracoes_Padrao);
// Null or empty stored value never matches; the hash form is checked in constant
// time; any other stored value is an old clear password compared exactly.
bool Confere_Senha(const QString& digitada, const QVariant& armazenada);
// True when the stored value is in the hash form.
bool Senha_Codificada(const QVariant& armazenada);
