#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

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
    int iteracoes() const;
    QString file() const { return settings_.fileName(); }

private:
    QSettings settings_;
};
