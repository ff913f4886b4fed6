#include "tools/Commands.h"
#include "tools/PasswordPrompt.h"

#include "data/Database.h"
#include "data/DemoData.h"
#include "data/FileError.h"
#include "data/OpenBase.h"
#include "data/Password.h"
#include "data/Schema.h"
#include "data/Settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <QUrl>
#include <QUuid>
#include <cerrno>
#include <unistd.h>

namespace {

// The login and password-change fields take at most this many characters.
constexpr int SenhaMaxima = 10;

bool isUrl(const QString& target)
{
    return target.contains(QStringLiteral("://"));
}

// A target as it may be shown: a password in a URL never reaches the output.
QString shown(const QString& target)
{
    return isUrl(target) ? QUrl(target).toString(QUrl::RemovePassword) : target;
}

// A new name beside the target, for building it.
QString temporaryName(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(
        QStringLiteral(".%1.%2.criando")
            .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(12)));
}

Settings installationSettings()
{
    return Settings(QDir(Pasta_Programa()).filePath(QStringLiteral("tarvo.conf")));
}

} // namespace

int Comando_Create(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    QString target;
    QString passwordFile;
    bool demo = false;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--demo") {
            demo = true;
        } else if (args[i] == u"--admin-password-file" && i + 1 < args.size()) {
            passwordFile = args[++i];
        } else if (!args[i].startsWith(u"--") && target.isEmpty()) {
            target = args[i];
        } else {
            err << "create: argumento inesperado: " << args[i] << "\n";
            return 2;
        }
    }
    if (target.isEmpty()) {
        err << "usage: tarvo-admin create TARGET [--demo] [--admin-password-file FILE]\n";
        return 2;
    }
    if (!isUrl(target) && QFile::exists(target)) {
        err << "create: o arquivo já existe: " << target << "\n";
        return 1;
    }
    const auto senha =
        passwordFile.isEmpty()
            ? PasswordPrompt::fromTerminal(QStringLiteral("Senha do usuário ADMIN: "))
            : PasswordPrompt::fromFile(passwordFile);
    if (!senha)
        return 1;
    if (senha->isEmpty() || senha->size() > SenhaMaxima) {
        err << "create: a senha do ADMIN deve ter de 1 a " << SenhaMaxima << " caracteres.\n";
        return 1;
    }
    const Settings settings = installationSettings();
    for (const QString& a : settings.avisos())
        err << "create: AVISO: " << a << "\n";
    // A file is built under a name of its own beside the target and renamed into place only when
    // complete: a create killed midway leaves no target that check would pass or that blocks the
    // next create.
    const QString building = isUrl(target) ? target : temporaryName(target);
    if (building != target) {
        // Said of the target, not of the name it is built under.
        const QString pasta = QFileInfo(target).absolutePath();
        errno = 0;
        if (!QFileInfo(pasta).isDir() ||
            ::access(QFile::encodeName(pasta).constData(), W_OK) != 0) {
            err << "create: "
                << FileError::texto(FileError::Acao::Criar, target, errno ? errno : ENOENT) << "\n";
            return 1;
        }
    }
    try {
        int versao = 0;
        {
            auto base = Database::create(building, settings.senhaPostgres());
            Schema::cria(*base, Codifica_Senha(*senha, settings.iteracoes()));
            if (demo)
                Dados_Demo(*base, QDate::currentDate());
            versao = Schema::versao(*base);
        }
        if (building != target && !QFile::rename(building, target))
            throw DbError(QStringLiteral("3204"),
                          QStringLiteral("O banco de dados já existe: %1").arg(target));
        out << "Criado: " << shown(target) << " (versão do esquema " << versao << ")\n";
        return 0;
    } catch (const DbError& e) {
        err << "create: " << e.texto() << "\n";
        if (building != target)
            QFile::remove(building);
        return 1;
    }
}

int Comando_Check(const QStringList& args)
{
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: tarvo-admin check TARGET\n";
        return 2;
    }
    const QString target = args.first();
    try {
        const Settings settings = installationSettings();
        // Said first: a password left unused is why a connection may fail.
        for (const QString& a : settings.avisos())
            out << "AVISO: " << a << "\n";
        auto base = Database::open(target, settings.senhaPostgres());
        Schema::exigeTarvo(*base);
        out << "Base: " << shown(target) << "\n";
        out << "Versão do esquema: " << Schema::versao(*base) << "\n";
        const QStringList problemas = Schema::confere(*base);
        for (const QString& p : problemas)
            out << "PROBLEMA: " << p << "\n";
        if (problemas.isEmpty()) {
            QStringList avisos = Schema::avisos(*base);
            const auto outros =
                QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther;
            if (!isUrl(target) && (QFile::permissions(target) & outros))
                avisos.prepend(
                    QStringLiteral("o arquivo pode ser lido por outros usuários (chmod 600 %1)")
                        .arg(target));
            for (const QString& a : avisos)
                out << "AVISO: " << a << "\n";
        }
        if (problemas.isEmpty()) {
            out << "OK: integridade, tabelas e consultas armazenadas (texto, parâmetros e "
                   "campos) conferem.\n";
            return 0;
        }
        out << problemas.size() << " problema(s) encontrado(s).\n";
        return 1;
    } catch (const DbError& e) {
        err << "check: " << e.texto() << "\n";
        return 1;
    }
}
