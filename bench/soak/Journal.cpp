/*
 * Appends a workstation's events to its journal and folds a set of journals back into one Events.
 * Journal::write joins the fields into one line and returns once the disk has it. readJournals
 * goes through a file in order and holds at most one save open until a later line answers it or
 * leaves it in doubt, so a T line has to come before the A, F or R that settles it.
 */
#include "Journal.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

Journal::Journal(const QString& path)
{
    // O_APPEND lets a restarted workstation add to the journal its killed predecessor left,
    // instead of writing over it.
    fd_ = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC,
                 0600);
    if (fd_ < 0)
        throw std::runtime_error("cannot open journal " + path.toStdString());
}

Journal::~Journal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Journal::write(const QStringList& fields)
{
    // A field never holds the separators (a server's message may hold both).
    QStringList limpos;
    for (QString f : fields)
        limpos << f.replace(u'\t', u' ').replace(u'\n', u' ');
    QByteArray line = limpos.join(u'\t').toUtf8();
    line += '\n';
    const char* p = line.constData();
    qsizetype left = line.size();
    // ::write may take just part of the line, so p and left move on by what was taken; a call
    // interrupted by a signal is repeated.
    while (left > 0) {
        const ssize_t n = ::write(fd_, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw std::runtime_error("journal write failed");
        p += n;
        left -= n;
    }
    if (::fdatasync(fd_) != 0)
        throw std::runtime_error("journal fdatasync failed");
}

Events readJournals(const QStringList& paths)
{
    Events ev;
    for (const QString& path : paths) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The save begun and not yet answered: kind, number, content.
        QStringList open;
        // An unanswered save may or may not be in the data. With number "-" its content goes to
        // unresolved under its kind; with a number it joins that document's pending.
        const auto abandon = [&] {
            if (open.isEmpty())
                return;
            if (open[1] == u"-")
                ev.unresolved[open[0]].push_back(open[2]);
            else
                ev.docs[open[0] + u'/' + open[1]].pending << open[2];
            open.clear();
        };
        for (const QByteArray& raw : f.readAll().split('\n')) {
            if (raw.isEmpty())
                continue;
            const QStringList l = QString::fromUtf8(raw).split(u'\t');
            const QString& t = l[0];
            if (t == u"I") {
                abandon(); // killed in the middle of a save
                ++ev.starts;
            } else if (t == u"T" && l.size() >= 4) {
                abandon();
                open = {l[1], l[2], l[3]};
            } else if (t == u"A" && l.size() >= 5) {
                // Read before open is cleared: the A line carries the number drawn, so it is the T
                // line's "-" that tells a new document.
                const bool fresh = !open.isEmpty() && open[1] == u"-";
                open.clear();
                Events::Doc& d = ev.docs[l[1] + u'/' + l[2]];
                d.acked = true;
                d.content = l[3];
                // An answer settles the doubts before it: the data must now hold this content or
                // that of a later save.
                d.pending.clear();
                if (fresh) {
                    ++d.newAcks;
                    ++ev.newSaves[l[1]];
                }
                ++ev.saves[l[1]];
                ev.saveMs.push_back(l[4].toDouble());
                if (l.size() >= 6)
                    ev.answered.emplace_back(l[5].toLongLong(), l[4].toDouble());
            } else if (t == u"F" && l.size() >= 3) {
                abandon(); // it may have been committed all the same (a lost commit's answer)
                ++ev.errors[l[2]];
                if (l.size() >= 5 && !l[2].startsWith(u"recusa"))
                    ev.failedAt.push_back(l.last().toLongLong());
            } else if (t == u"R" && l.size() >= 3) {
                open.clear(); // refused inside its transaction: rolled back
                ++ev.errors[l[2]];
            } else if (t == u"L" && l.size() >= 2) {
                ++ev.reads[l[1]];
            }
        }
        abandon();
    }
    return ev;
}
