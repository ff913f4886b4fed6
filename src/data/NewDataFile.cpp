/*
 * Builds a complete data file, or fills a PostgreSQL database, from the schema and optionally the
 * sample data. For a file, the order is what protects the user: check the target, build under a
 * temporary name, close, sync the contents, rename, then sync the folder. A failure during the
 * build or the rename removes the temporary file and passes the exception on.
 */
#include "data/NewDataFile.h"

#include "data/Database.h"
#include "data/DemoData.h"
#include "data/Engine.h"
#include "data/FileError.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The schema and the sample rows share one transaction, and the commit comes last, so an exception
// from either step leaves before anything is committed here.
void preenche(Database& base, const QString& senha, bool demo, const QDate& hoje)
{
    Transaction t(base);
    Schema::cria(base, senha);
    if (demo)
        Dados_Demo(base, hoje);
    t.commit();
}

// Also used on a folder, which can be opened read-only and synced like a file.
void gravaNoDisco(const QString& arquivo)
{
    const int fd = ::open(QFile::encodeName(arquivo).constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

void Cria_Base_Dados(const QString& alvo, const QString& senhaAdminCodificada, bool demo,
                     const QDate& hoje, const QString& senhaPostgres)
{
    if (isPostgres(alvo)) {
        auto base = Database::create(alvo, senhaPostgres);
        preenche(*base, senhaAdminCodificada, demo, hoje);
        return;
    }
    const QFileInfo destino(alvo);
    if (destino.exists())
        throw DbError(QStringLiteral("3204"), QStringLiteral("O arquivo já existe: %1").arg(alvo));
    // Said of the target, not of the name it is built under.
    errno = 0;
    // errno was cleared above so that a missing folder, which may set no error, is reported as
    // ENOENT instead of some earlier failure.
    if (!destino.absoluteDir().exists() ||
        ::access(QFile::encodeName(destino.absolutePath()).constData(), W_OK) != 0)
        throw DbError(QStringLiteral("3044"),
                      FileError::texto(FileError::Acao::Criar, alvo, errno != 0 ? errno : ENOENT));
    // In the target's own folder, because a rename cannot cross file systems.
    const QString provisorio = destino.absoluteDir().filePath(
        QStringLiteral(".%1.%2.tmp")
            .arg(destino.fileName(), QUuid::createUuid().toString(QUuid::Id128)));
    try {
        {
            // The inner block destroys the Database before the file is synced and renamed.
            auto base = Database::create(provisorio);
            preenche(*base, senhaAdminCodificada, demo, hoje);
        }
        gravaNoDisco(provisorio);
        // Never over a file that appeared meanwhile.
        if (::renameat2(AT_FDCWD, QFile::encodeName(provisorio).constData(), AT_FDCWD,
                        QFile::encodeName(destino.absoluteFilePath()).constData(),
                        RENAME_NOREPLACE) != 0)
            throw DbError(QStringLiteral("3044"),
                          FileError::texto(FileError::Acao::Gravar, alvo, errno));
        // The new name lives in the folder, so the folder is synced too for the rename to outlast
        // a power cut.
        gravaNoDisco(destino.absolutePath());
    } catch (...) {
        QFile::remove(provisorio);
        QFile::remove(provisorio + QStringLiteral("-journal"));
        throw;
    }
}
