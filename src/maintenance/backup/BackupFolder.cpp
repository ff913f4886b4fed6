/*
 * Names, lists and prunes the files of a backup folder, keeping no state but the folder's own
 * listing. datados() is the base: it parses the dated names and sorts them, datado() finds the
 * last number used through it, and poda() deletes from its front. One regular expression decides
 * what counts as a dated copy, so a .bk file with any other name is not pruned.
 */
#include "maintenance/backup/BackupFolder.h"

#include "maintenance/backup/AtomicFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace {

const QRegularExpression& formaDatada()
{
    static const QRegularExpression forma(QStringLiteral(
        "^tarvo_Backup_(\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2})(?:_(\\d{1,4}))?\\.bk$"));
    return forma;
}

QString juntar(const QString& pasta, const QString& nome)
{
    if (pasta.endsWith(u'/') || pasta.endsWith(QDir::separator()))
        return pasta + nome;
    return pasta + QDir::separator() + nome;
}

} // namespace

QString BackupFolder::arquivo(const QString& pasta)
{
    return juntar(pasta, QString::fromLatin1(Nome));
}

QString BackupFolder::datado(const QString& pasta, const QDateTime& quando)
{
    const QString marca = quando.toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss"));
    // Within one second the copies are numbered after the last one, never into a gap that
    // pruning left (the order of the names is the order of the backups).
    int ultimo = 0;
    // With the plain name and _3 present for this second, ultimo is 3 and the new copy gets _4,
    // even if _2 is gone; the plain name counts as 1.
    for (const QString& copia : datados(pasta)) {
        const auto m = formaDatada().match(QFileInfo(copia).fileName());
        if (m.captured(1) == marca)
            ultimo = std::max(ultimo, m.captured(2).isEmpty() ? 1 : m.captured(2).toInt());
    }
    const QString base = QStringLiteral("tarvo_Backup_") + marca;
    return juntar(pasta, ultimo == 0 ? base + QStringLiteral(".bk")
                                     : base + QStringLiteral("_%1.bk").arg(ultimo + 1));
}

QStringList BackupFolder::datados(const QString& pasta)
{
    struct Copia {
        QString quando;
        int n;
        QString nome;
    };
    std::vector<Copia> copias;
    const QDir dir(pasta);
    for (const QString& nome : dir.entryList({QStringLiteral("tarvo_Backup_*.bk")}, QDir::Files)) {
        const auto m = formaDatada().match(nome);
        if (m.hasMatch())
            copias.push_back(
                {m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), nome});
    }
    // Fixed-width stamps sort by time as text; the numbers are compared as integers, since as text
    // _10 would come before _2.
    std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
        return a.quando != b.quando ? a.quando < b.quando : a.n < b.n;
    });
    QStringList out;
    for (const Copia& c : copias)
        out << dir.filePath(c.nome);
    return out;
}

QStringList BackupFolder::poda(const QString& pasta, int manter)
{
    QStringList removidos;
    const QStringList todos = datados(pasta);
    // With five copies and manter at 2, indexes 0 to 2 go, the oldest three. A negative manter
    // counts as 0, which selects every dated copy.
    for (qsizetype i = 0; i + std::max(manter, 0) < todos.size(); ++i) {
        // The checksum goes first: a copy never stands beside another file's checksum.
        AtomicFile::remove(sha256De(todos[i]));
        if (AtomicFile::remove(todos[i]))
            removidos << todos[i];
    }
    return removidos;
}

void BackupFolder::removeSobras(const QString& pasta)
{
    const QDir dir(pasta);
    const QString padrao =
        QStringLiteral("tarvo_Backup*") + QString::fromLatin1(AtomicFile::Sufixo_Temporario) + u'*';
    // The pattern also matches the temporary files of checksums and dated copies; one whose writer
    // still holds its lock is skipped.
    for (const QString& nome : dir.entryList({padrao}, QDir::Files | QDir::Hidden))
        AtomicFile::removeUnlessWritten(dir.filePath(nome));
}
