/*
 * Judges an output path by its file type and owner alone, without opening it: lstat looks at the
 * name itself, and stat follows a link to its target.
 */
#include "tools/OutputPath.h"

#include "data/FileError.h"

#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

QString Saida_Recusada(const QString& path)
{
    const QByteArray nome = QFile::encodeName(path);
    struct stat st {};
    if (::lstat(nome.constData(), &st) != 0)
        return {}; // a new file (or a folder that is missing, which the write reports)
    if (S_ISLNK(st.st_mode)) {
        struct stat alvo {};
        // The owner is the link's, not the target's. A link that points nowhere makes stat fail
        // and is refused.
        if (st.st_uid == ::geteuid() && ::stat(nome.constData(), &alvo) == 0 &&
            S_ISREG(alvo.st_mode))
            return {};
        return QStringLiteral("Não foi possível gravar %1: é um atalho (link simbólico) de outro "
                              "usuário ou que não aponta para um arquivo comum.")
            .arg(path);
    }
    if (!S_ISREG(st.st_mode))
        return FileError::naoComum(FileError::Acao::Gravar, path, S_ISDIR(st.st_mode));
    return {};
}
