#pragma once

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Installation settings, tarvo.conf (INI) in the program folder. Tests give a
// temporary file. Keys in use:
//   security/pbkdf2_iterations   postgresql/password
//   mail/server  mail/port  mail/recipient  mail/sender
//   programs/calculator  programs/sysinfo
class Settings {
public:
    explicit Settings(const QString& file);
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    void setValue(const QString& key, const QVariant& value);
    // The PBKDF2 iterations for new passwords: the setting, unless it is missing or below
    // Iteracoes_Minimas (then the default).
    int iteracoes() const;
    // PostgreSQL's password; empty while others than the owner may read the file.
    QString senhaPostgres() const;
    // What is wrong with the settings: a password others may read, a weak iteration setting.
    QStringList avisos() const;
    QString file() const { return settings_.fileName(); }

private:
    std::optional<int> iteracoesDoArquivo() const;
    bool outrosLeem() const;
    QSettings settings_;
};
