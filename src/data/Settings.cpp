/*
 * Reads and writes the installation's INI file through one QSettings object and withholds values
 * that break its rules. outrosLeem and iteracoesDoArquivo hold those rules' inputs; the getters
 * use them to fall back, and avisos uses them to tell the user why a setting has no effect.
 */
#include "data/Settings.h"

#include "data/Password.h"

#include <QDir>
#include <QFile>

namespace {

const QString Chave_Senha_Pg = QStringLiteral("postgresql/password");
const QString Chave_Iteracoes = QStringLiteral("security/pbkdf2_iterations");

} // namespace

Settings::Settings(const QString& file) : settings_(file, QSettings::IniFormat) {}

QVariant Settings::value(const QString& key, const QVariant& fallback) const
{
    return settings_.value(key, fallback);
}

void Settings::setValue(const QString& key, const QVariant& value)
{
    settings_.setValue(key, value);
    // Writes the change to the file at once instead of leaving it to QSettings' own later moment.
    settings_.sync();
}

// Missing, non-numeric, zero and negative values all give nullopt, so they lead to the default
// without a warning from avisos.
std::optional<int> Settings::iteracoesDoArquivo() const
{
    bool ok = false;
    const int n = settings_.value(Chave_Iteracoes).toInt(&ok);
    return ok && n > 0 ? std::optional<int>(n) : std::nullopt;
}

int Settings::iteracoes() const
{
    const std::optional<int> n = iteracoesDoArquivo();
    // The minimum itself is accepted.
    return n && *n >= Iteracoes_Minimas ? *n : Iteracoes_Padrao;
}

// Any group or other permission counts, not just reading: mode 0640 gives true, 0600 false. A file
// that does not exist gives false.
bool Settings::outrosLeem() const
{
    const auto outros = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    return QFile::exists(file()) && (QFile::permissions(file()) & outros);
}

QString Settings::senhaPostgres() const
{
    // As libpq does with its password file: a password others may read is no secret.
    if (outrosLeem())
        return {};
    return settings_.value(Chave_Senha_Pg).toString();
}

QStringList Settings::avisos() const
{
    QStringList avisos;
    const QString arquivo = QDir::toNativeSeparators(file());
    // Reads the stored value directly, since senhaPostgres returns empty in exactly this case.
    if (outrosLeem() && !settings_.value(Chave_Senha_Pg).toString().isEmpty())
        avisos << QStringLiteral("O arquivo de configuração %1 pode ser lido por outros usuários e "
                                 "guarda a senha do PostgreSQL; a senha não é usada enquanto só o "
                                 "dono não puder lê-lo (chmod 600 %1).")
                      .arg(arquivo);
    if (const std::optional<int> n = iteracoesDoArquivo(); n && *n < Iteracoes_Minimas)
        avisos << QStringLiteral("A configuração %1 = %2 em %3 é menor que %4 e não é usada; vale "
                                 "%5.")
                      .arg(Chave_Iteracoes)
                      .arg(*n)
                      .arg(arquivo)
                      .arg(Iteracoes_Minimas)
                      .arg(Iteracoes_Padrao);
    return avisos;
}
