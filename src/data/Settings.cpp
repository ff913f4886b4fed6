#include "data/Settings.h"

#include "data/Password.h"

Settings::Settings(const QString& file) : settings_(file, QSettings::IniFormat) {}

QVariant Settings::value(const QString& key, const QVariant& fallback) const
{
    return settings_.value(key, fallback);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    settings_.setValue(key, value);
    settings_.sync();
}

int Settings::iteracoes() const
{
    bool ok = false;
    const int n = settings_.value(QStringLiteral("security/pbkdf2_iterations")).toInt(&ok);
    return ok && n > 0 ? n : Iteracoes_Padrao;
}
