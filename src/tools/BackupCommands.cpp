/*
 * Runs backup and restore from the command line. Both commands parse their arguments into one
 * structure, open the base named there or the program's own, and leave the real work to
 * BackupService with a clsHuffman codec whose progress signal drives a percentage on the terminal.
 * A backup is then entered in the base's history. A restore first deals with the other connections
 * and closes its own. Errors end as messages on the error stream and a failure status.
 */
#include "tools/Cli.h"
#include "tools/Commands.h"

#include "data/Database.h"
#include "data/Ini.h"
#include "data/Location.h"
#include "data/OpenBase.h"
#include "data/Settings.h"
#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupService.h"
#include "maintenance/clsHuffman.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>
#include <QTime>
#include <QUrl>
#include <cstdio>
#include <optional>
#include <unistd.h>

namespace {

struct Opcoes {
    QString caminho;      // FOLDER or FILE
    QString database;     // --database TARGET
    // Stays 0 when --keep is not given, as parse refuses an explicit 0.
    int manter = 0;       // --keep N
    bool semSoma = false; // --no-checksum
};

QString shown(const QString& target)
{
    return isPostgres(target) ? QUrl(target).toString(QUrl::RemovePassword)
                              : QDir::toNativeSeparators(target);
}

// Serves both commands: keep is true for backup, which accepts --keep, and false for restore,
// which accepts --no-checksum instead. An empty result means a wrong command line, and the caller
// answers with the usage.
std::optional<Opcoes> parse(const QStringList& args, bool keep)
{
    Opcoes o;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == u"--database" && i + 1 < args.size()) {
            o.database = args[++i];
        } else if (keep && args[i] == u"--keep" && i + 1 < args.size()) {
            bool ok = false;
            // A text that is no number clears ok. "--keep 7" stores 7; "--keep 0", "--keep -1" and
            // "--keep x" are all refused.
            o.manter = args[++i].toInt(&ok);
            if (!ok || o.manter < 1)
                return std::nullopt;
        } else if (!keep && args[i] == u"--no-checksum") {
            o.semSoma = true;
        } else if (!args[i].startsWith(u"--") && o.caminho.isEmpty()) {
            o.caminho = args[i];
        } else {
            return std::nullopt;
        }
    }
    if (o.caminho.isEmpty())
        return std::nullopt;
    return o;
}

// The data in use: --database, else the program's own (rede.ini of the program folder), as the
// program opens it.
struct Base {
    std::unique_ptr<Database> base;
    // Kept next to the connection because BackupService is given the password as well, and restore
    // needs it after the connection is closed.
    QString senhaPg;
};

Base abre(const Opcoes& o)
{
    const QString pasta = Pasta_Programa();
    const Settings settings(QDir(pasta).filePath(QStringLiteral("tarvo.conf")));
    const QString senha = settings.value(QStringLiteral("postgresql/password")).toString();
    if (!o.database.isEmpty()) {
        QString alvo = o.database;
        // A file named on the command line is relative to the working directory, unlike the one
        // from rede.ini below, which is relative to the program folder.
        if (!isPostgres(alvo))
            alvo = QFileInfo(alvo).absoluteFilePath();
        return {Database::open(alvo, senha), senha};
    }
    // As Abre_Base finds it: Caminho of rede.ini, tarvo.mdb of the program folder when empty.
    QString alvo = Le_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), Arquivo_Rede(pasta));
    if (alvo.isEmpty())
        alvo = QDir(pasta).filePath(QStringLiteral("tarvo.mdb"));
    // With Caminho set to "dados/loja.mdb", the base opened is that path inside the program
    // folder, wherever the command was started from.
    if (!isPostgres(alvo) && QFileInfo(alvo).isRelative())
        alvo = QDir(pasta).filePath(alvo);
    return {Database::open(alvo, senha), senha};
}

// One line: the codec's errors as tarvo-admin decode shows them.
QString texto(const BackupError& e)
{
    if (const auto& c = e.codec())
        return QStringLiteral("%1: %2 (%3)").arg(c->source(), c->description()).arg(c->number());
    return e.message();
}

QString tamanho(qint64 bytes)
{
    // Divides by 1,048,576, so 1,572,864 bytes are shown as "1.5 MiB".
    return QStringLiteral("%1 MiB").arg(double(bytes) / (1 << 20), 0, 'f', 1);
}

} // namespace

int Comando_Backup(const QStringList& args)
{
    QTextStream& out = Cli::out();
    QTextStream& err = Cli::err();
    const auto o = parse(args, true);
    if (!o)
        return Cli::usoErrado(QStringLiteral("backup"));
    try {
        Base b = abre(*o);
        const QString alvo = b.base->target();
        out << "Base: " << shown(alvo) << "\n";
        BackupService servico(alvo, b.senhaPg, Pasta_Programa());
        clsHuffman codec;
        // Taken once, so the time handed to the backup and the one entered in the history are the
        // same even if the work runs past midnight.
        const QDateTime agora = QDateTime::currentDateTime();
        // Called on the spot, so that progresso is destroyed and its line cleared before the
        // result is printed, or before a handler prints the error when Backup throws.
        const auto feito = [&] {
            Cli::Progresso progresso(QStringLiteral("Compactando"));
            // A direct connection runs the lambda at each emission; no event loop is needed to
            // deliver it.
            QObject::connect(
                &codec, &clsHuffman::Progress, &codec, [&](qint16 p) { progresso.percentual(p); },
                Qt::DirectConnection);
            return servico.Backup(o->caminho, codec, o->manter, agora);
        }();
        out << "Backup gravado: " << QDir::toNativeSeparators(feito.arquivo) << " ("
            << tamanho(feito.bytes) << ", SHA-256 " << feito.sha256 << ")\n";
        if (!feito.datado.isEmpty())
            out << "Cópia datada: " << QDir::toNativeSeparators(feito.datado) << "\n";
        for (const QString& r : feito.removidos)
            out << "Cópia antiga removida: " << QDir::toNativeSeparators(r) << "\n";
        if (feito.compactada)
            out << "A base foi compactada.\n";
        // Has a handler of its own because the backup file is already written at this point: the
        // message must say so, though the status is still 1. A backup that throws never gets here
        // and leaves no history entry.
        try {
            b.base->Consulta_Nomeada(
                QStringLiteral("SP_Historico_INC"),
                {{QStringLiteral("pdata"), agora.date().toString(QStringLiteral("dd/MM/yyyy"))},
                 {QStringLiteral("PHora"), agora.time().toString(QStringLiteral("HH:mm:ss"))},
                 {QStringLiteral("Puser"), QStringLiteral("tarvo-admin")},
                 {QStringLiteral("pcaminho"), o->caminho.trimmed()}},
                Run::Action);
        } catch (const DbError& e) {
            err << "backup: o backup foi gravado, mas o histórico não: " << e.texto() << "\n";
            return 1;
        }
        return 0;
    } catch (const BackupError& e) {
        err << "backup: não foi possível gravar o backup em "
            << QDir::toNativeSeparators(o->caminho) << ": " << texto(e) << "\n";
    } catch (const DbError& e) {
        err << "backup: " << e.texto() << "\n";
    }
    // Reached from both handlers above; the successful path has already returned.
    return 1;
}

namespace {

// Other workstations have the data open: said, then asked on a terminal; refused without one
// unless --yes was given.
bool Confirma_Restauracao(const QStringList& conexoes, bool sim)
{
    QTextStream& err = Cli::err();
    // Only --yes together with quiet skips the list. With --yes alone the connections are still
    // named, and quiet alone does not suppress the question.
    if (sim && Cli::quiet())
        return true;
    err << "restore: " << conexoes.size()
        << " outra(s) conexão(ões) usa(m) esta base e será(ão) encerrada(s):\n";
    for (const QString& c : conexoes)
        err << "  " << c << "\n";
    if (sim)
        return true;
    // The question goes to the error stream and the answer comes from standard input, so both have
    // to be terminals.
    if (!::isatty(STDIN_FILENO) || !::isatty(STDERR_FILENO)) {
        err << "restore: sem terminal para confirmar; use --yes para restaurar mesmo assim. A "
               "base de dados não foi alterada.\n";
        return false;
    }
    // Flushed because the line has no end yet, and the program is about to wait for the answer.
    err << "Restaurar mesmo assim? [s/N] " << Qt::flush;
    // End of input gives a null string, which counts as no, as does a bare Enter. " S" is trimmed
    // and lowered to "s" and accepted.
    char linha[64] = {};
    const QString resposta = std::fgets(linha, sizeof linha, stdin)
                                 ? QString::fromLocal8Bit(linha).trimmed().toLower()
                                 : QString();
    if (resposta == u"s" || resposta == u"sim")
        return true;
    err << "restore: cancelado; a base de dados não foi alterada.\n";
    return false;
}

} // namespace

int Comando_Restore(const QStringList& args)
{
    QTextStream& out = Cli::out();
    QTextStream& err = Cli::err();
    QStringList resto = args;
    // Taken out before parse, which knows no --yes and would refuse the whole line.
    const bool sim = resto.removeAll(QStringLiteral("--yes")) > 0;
    const auto o = parse(resto, false);
    if (!o)
        return Cli::usoErrado(QStringLiteral("restore"));
    try {
        Base b = abre(*o);
        // Copied now, since the connection it comes from is closed before the restore starts.
        const QString alvo = b.base->target();
        out << "Base: " << shown(alvo) << "\n";
        const auto outras = Location::outrasConexoes(*b.base);
        // Returns directly, without the closing message at the end of the function:
        // Confirma_Restauracao has already said that nothing was changed.
        if (!outras.empty() && !Confirma_Restauracao(Location::textos(outras), sim))
            return Cli::Falha;
        // Ends the connections from the list that was shown and confirmed; one opened in the
        // meantime is not in it.
        Location::encerra(*b.base, outras);
        // The command's own connection has to go too before the data are replaced.
        b.base.reset();
        BackupService servico(alvo, b.senhaPg, Pasta_Programa());
        clsHuffman codec;
        // As in Comando_Backup, the inner scope ends the progress line before anything else is
        // printed.
        const auto feito = [&] {
            Cli::Progresso progresso(QStringLiteral("Descompactando"));
            QObject::connect(
                &codec, &clsHuffman::Progress, &codec, [&](qint16 p) { progresso.percentual(p); },
                Qt::DirectConnection);
            return servico.Restore(o->caminho, codec, o->semSoma);
        }();
        out << "Restaurado de " << QDir::toNativeSeparators(o->caminho) << " ("
            << tamanho(feito.bytes)
            << (feito.sha256 ? QStringLiteral(", SHA-256 conferido")
                             : QStringLiteral(", sem soma SHA-256"))
            << ")\n";
        return 0;
    } catch (const BackupError& e) {
        err << "restore: não foi possível restaurar " << QDir::toNativeSeparators(o->caminho)
            << ": " << texto(e) << "\n";
        // The hint is given for this kind of error alone; --no-checksum would not help with the
        // others.
        if (e.kind() == BackupError::NoChecksum)
            err << "restore: para restaurar assim mesmo, use --no-checksum.\n";
    } catch (const DbError& e) {
        err << "restore: " << e.texto() << "\n";
    }
    err << "restore: a base de dados não foi alterada.\n";
    return 1;
}
