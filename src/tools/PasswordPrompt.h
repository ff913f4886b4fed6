#pragma once

#include <QString>
#include <optional>

// Reads a password without showing it: from the terminal (asked twice, echo off) or
// from the first line of a file. Never from the command line; never printed.
class PasswordPrompt {
public:
    // nullopt after telling the user why (no terminal, the two entries differ, ...).
    static std::optional<QString> fromTerminal(const QString& prompt);
    // Asked once: for a password that already exists.
    static std::optional<QString> onceFromTerminal(const QString& prompt);
    static std::optional<QString> fromFile(const QString& path);
};
