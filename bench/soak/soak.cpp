// soak: a working day on many workstations at once, with faults, and the proof that nothing
// acknowledged was lost. See the README ("A working day: the soak").
//   soak [--workstations N] [--seconds S] [--database TARGET | --postgresql] [--no-faults]
//        [--seed X] [--work DIR]
#include "Journal.h"
#include "Workstation.h"

#include "data/Database.h"
#include "data/Quantity.h"
#include "data/StockCheck.h"
#include "support/TestData.h"

#include <QCommandLineParser>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <signal.h>
#include <unistd.h>
#include <vector>

namespace {

qint64 agora()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Flushed at once, so progress shows during a long run even when the output goes to a pipe or a
// file.
void say(const QString& s)
{
    std::fprintf(stdout, "%s\n", qPrintable(s));
    std::fflush(stdout);
}

// The source folder is built into the program, so the script is looked for where the program was
// compiled.
QString pgScript()
{
    return QStringLiteral(TARVO_SOURCE_DIR "/tests/data/pg_server.sh");
}

// Runs one command of the server script and waits up to two minutes for it. The exit code alone is
// not enough: a script that crashed has to count as failed too, hence the check on exitStatus.
bool pgServer(const QString& command, const QString& state)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("sh"), {pgScript(), command, state});
    p.waitForFinished(120000);
    if (p.exitCode() != 0)
        say(QStringLiteral("pg_server.sh %1: %2").arg(command, QString::fromUtf8(p.readAll())));
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// One workstation process, started again after a kill.
struct Posto {
    int id = 0;
    // Stays the same when the workstation is started again, so one journal holds the lives of
    // several processes.
    QString journal;
    std::unique_ptr<QProcess> processo;
};

// The last line of a journal begins a save that is not answered yet.
bool emGravacao(const QString& journal)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 2)
        return false;
    // The last 4096 bytes are read instead of the whole file, because this is asked many times in
    // a row and journals grow all through the run.
    const qint64 desde = std::max<qint64>(0, f.size() - 4096);
    f.seek(desde);
    const QByteArray tail = f.readAll();
    // The search begins before the final newline and finds the one that ends the line before. In
    // "A...\nT\tE..." plus a newline, inicio is the place of the T. When there is no earlier
    // newline, lastIndexOf gives -1 and inicio is 0.
    const qsizetype fim = tail.size() - 1; // the final '\n'
    const qsizetype inicio = tail.lastIndexOf('\n', fim - 1) + 1;
    return tail.mid(inicio, 2) == "T\t";
}

// The documents as the data holds them: kind/number -> content (the journal's form).
std::map<QString, QString> documentos(Database& base)
{
    // kind is the journal's letter, and flag adds the returned state, as in the journal's text for
    // withdrawals.
    struct Tabela {
        const char* kind;
        const char* sql;
        bool flag;
    };
    // Each query gives the same column names, so one loop reads them all. Typed balances and
    // defective records are missing here; prova checks those in other ways.
    const Tabela tabelas[] = {
        {"E", "SELECT nota_fiscal AS n, cod_produto AS c, quantidade AS q FROM estoque_entrada",
         false},
        {"R", "SELECT id AS n, Cod_Mat_ID AS c, qtd AS q, devolvido AS d FROM movimento", true},
        {"S", "SELECT id AS n, Cod_Mat_ID AS c, qtd AS q FROM solicitacao", false},
        {"P", "SELECT Pedido AS n, Cod_produto AS c, QUANTIDADE AS q FROM Pedidos_Compra", false},
    };
    // Document, then material code, then its text. The inner map sorts codes as text, the order
    // the journal uses, so the joined strings can be compared directly.
    std::map<QString, std::map<QString, QString>> linhas;
    std::map<QString, QString> out;
    for (const Tabela& t : tabelas) {
        for (const auto r : base.Abre_Consulta(QString::fromLatin1(t.sql))) {
            const QString key = QString::fromLatin1(t.kind) + u'/' + r.text(u"n");
            // Through a number and back, which drops leading zeros just as the journal's spelling
            // of a code does.
            const QString c = QString::number(r.value(u"c").toLongLong());
            const QString q = Quantity::fromValue(r.value(u"q")).value_or(Quantity()).text();
            QString& item = linhas[key][c];
            // A material twice in one document is never saved: shown as such, it differs.
            item = item.isEmpty() ? QString() : item + QStringLiteral("+");
            // A first line gives "10:2"; a second one for the same material makes it "10:2+10:3",
            // a form no journaled content has.
            item += t.flag ? QStringLiteral("%1:%2:%3").arg(c, q, r.value(u"d").toBool() ? "d" : "")
                           : QStringLiteral("%1:%2").arg(c, q);
        }
    }
    for (const auto& [key, l] : linhas) {
        QStringList items;
        for (const auto& [c, item] : l)
            items << item;
        out[key] = items.join(u';');
    }
    // Counts: the situation's first letter, then the counted lines.
    std::map<QString, QString> situacoes;
    std::map<QString, std::map<QString, QString>> contados; // by the material's code as text
    // The test for counted lines stands in the ON clause, not in a WHERE, so a count without a
    // counted line still gives one row, with a null material, and is not lost.
    for (const auto r : base.Abre_Consulta(
             QStringLiteral("SELECT c.numero AS n, c.situacao AS s, i.cod_mat AS c, i.contado AS q "
                            "FROM inventario c LEFT JOIN inventario_item i "
                            "ON i.numero = c.numero AND i.contado IS NOT NULL"))) {
        const QString key = QStringLiteral("N/") + r.text(u"n");
        situacoes[key] = r.text(u"s").left(1);
        if (!r.isNull(u"c")) {
            const QString c = QString::number(r.value(u"c").toLongLong());
            contados[key][c] = QStringLiteral("%1:%2").arg(
                c, Quantity::fromValue(r.value(u"q")).value_or(Quantity()).text());
        }
    }
    // For a count without counted lines contados[key] is created empty, which gives "A|", the text
    // journaled when a count is opened.
    for (const auto& [key, s] : situacoes) {
        QStringList items;
        for (const auto& [c, item] : contados[key])
            items << item;
        out[key] = s + u'|' + items.join(u';');
    }
    return out;
}

// A posted count's ledger rows: one per counted line that differs from its frozen balance, of
// counted minus frozen; none for an open or cancelled count, none for no count at all. The
// posted counts, and the rows missing, doubled, wrong or out of place.
std::pair<int, int> livroDasContagens(Database& base)
{
    // Keeps a list of quantities for a count and material instead of one value, so a doubled row
    // shows up.
    std::map<std::pair<QString, QString>, std::vector<Quantity>> livro; // count, material
    for (const auto r :
         base.Abre_Consulta(QStringLiteral("SELECT documento AS d, cod_mat AS c, quantidade AS q "
                                           "FROM livro_estoque WHERE tipo = 'INVENTARIO'")))
        livro[{r.text(u"d"), QString::number(r.value(u"c").toLongLong())}].push_back(
            Quantity::fromValue(r.value(u"q")).value_or(Quantity()));
    std::set<QString> efetivadas;
    int erradas = 0;
    for (const auto r : base.Abre_Consulta(QStringLiteral(
             "SELECT c.numero AS n, c.situacao AS s, i.cod_mat AS c, i.saldo_congelado AS f, "
             "i.contado AS q FROM inventario c JOIN inventario_item i ON i.numero = c.numero"))) {
        const bool efetivada = r.text(u"s") == u"EFETIVADO";
        if (efetivada)
            efetivadas.insert(r.text(u"n"));
        const Quantity congelado = Quantity::fromValue(r.value(u"f")).value_or(Quantity());
        // Tells a line that was not counted from one counted as zero; after value_or the two would
        // look the same.
        const bool contou = !r.isNull(u"q");
        const Quantity contado = Quantity::fromValue(r.value(u"q")).value_or(Quantity());
        const auto it = livro.find({r.text(u"n"), QString::number(r.value(u"c").toLongLong())});
        // A posted line frozen at 5 and counted as 3 needs exactly one row, of -2. No row, two
        // rows or another quantity makes the line wrong.
        if (efetivada && contou && contado != congelado) {
            if (it == livro.end() || it->second.size() != 1 ||
                it->second.front() != contado - congelado)
                ++erradas;
        } else if (it != livro.end()) {
            // A row where none is due: the count is not posted, the line was not counted, or it
            // matched its frozen balance.
            ++erradas;
        }
        // Struck off once looked at, so what stays in livro belongs to no line of any count.
        if (it != livro.end())
            livro.erase(it);
    }
    // Here the rows are counted one by one, so two stray rows for the same key add 2.
    for (const auto& [key, rows] : livro)
        erradas += int(rows.size());
    return {int(efetivadas.size()), erradas};
}

// Takes its own copy, because it sorts. The place is p times the size, cut to a whole number: 4
// values at 0.5 give index 2, and 50 values at 0.99 give index 49, the largest. The min keeps p =
// 1 within the list, and an empty list gives 0.
double percentil(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Faults injected so far: totals by kind for the report, and their moments for custos, which looks
// at what happened after each one.
struct Falhas {
    std::map<QString, int> injetadas;
    std::vector<std::pair<qint64, QString>> quando;
    // em lets a caller pass the moment the fault began when it takes a while, so that the time it
    // lasted falls within the window custos looks at.
    void conta(const QString& k, qint64 em = agora())
    {
        ++injetadas[k];
        quando.emplace_back(em, k);
    }
};

// Runs the whole soak from the parent process. prepara finds or creates the database and notes
// what it holds, trabalha starts the workstations and injects the faults, and prova compares
// journals and data after the workstations have ended. The exit code is 0 for a pass, 1 for a
// failed proof and 2 when the run could not be set up.
class Coordenador {
public:
    int run(QCommandLineParser& args)
    {
        estacoes_ = args.value(QStringLiteral("workstations")).toInt();
        segundos_ = args.value(QStringLiteral("seconds")).toInt();
        faults_ = !args.isSet(QStringLiteral("no-faults"));
        // Feeds the choice and timing of faults and the seeds handed to the workstations. The same
        // seed does not repeat a run exactly, as the processes still interleave differently.
        sorte_.seed(args.value(QStringLiteral("seed")).toUInt());
        // toInt gives 0 for text that is not a number, so this catches that as well.
        if (estacoes_ < 1 || segundos_ < 1) {
            say(QStringLiteral("soak: --workstations and --seconds must be positive"));
            return 2;
        }
        // Lives until run returns and then deletes its folder, so it is created even when --work
        // names another one.
        QTemporaryDir tmp;
        pasta_ =
            args.isSet(QStringLiteral("work")) ? args.value(QStringLiteral("work")) : tmp.path();
        QDir().mkpath(pasta_);
        if (!prepara(args))
            return 2;
        const int status = trabalha();
        // A server given by --database belongs to someone else and is left running.
        if (postgres_ && proprio_)
            pgServer(QStringLiteral("stop"), estadoPg_);
        if (status != 0 && !args.isSet(QStringLiteral("work"))) {
            // Kept for a look at what went wrong.
            tmp.setAutoRemove(false);
            say(QStringLiteral("journals kept in %1").arg(pasta_));
        }
        return status;
    }

private:
    bool prepara(QCommandLineParser& args)
    {
        if (args.isSet(QStringLiteral("postgresql"))) {
            estadoPg_ = QDir(pasta_).filePath(QStringLiteral("pg"));
            if (!pgServer(QStringLiteral("start"), estadoPg_))
                return false;
            QFile url(QDir(estadoPg_).filePath(QStringLiteral("url")));
            url.open(QIODevice::ReadOnly);
            // Set before the database is created on the new server. The workstations inherit it
            // too, as inicia copies this process's environment.
            qputenv("TARVO_PG_URL", url.readAll().trimmed());
            alvo_ = Cria_Base_Postgres(QStringLiteral("soak"), true);
            // proprio_ is set in this branch alone; it is what allows the server to be restarted
            // as a fault and stopped at the end.
            postgres_ = proprio_ = true;
        } else if (args.isSet(QStringLiteral("database"))) {
            alvo_ = args.value(QStringLiteral("database"));
            postgres_ = alvo_.startsWith(u"postgres");
            // An existing file is used with the data it holds; a missing one is created under the
            // name given.
            if (!postgres_ && !QFileInfo::exists(alvo_)) {
                const QFileInfo fi(alvo_);
                alvo_ = Cria_Base_Teste(fi.absolutePath(), fi.fileName(), true);
            }
        } else {
            alvo_ = Cria_Base_Teste(pasta_, QStringLiteral("tarvo.mdb"), true);
        }
        if (alvo_.isEmpty()) {
            say(QStringLiteral("soak: no database"));
            return false;
        }
        // The documents the data already holds: no workstation touches them.
        inicial_ = documentos(*Database::open(alvo_));
        return true;
    }

    // Starts a workstation, for the first time or after it ended. The earlier process must be
    // finished by then: replacing processo destroys its QProcess, which kills a process still
    // running.
    void inicia(Posto& p)
    {
        p.processo = std::make_unique<QProcess>();
        // Errors of a workstation go to the soak's own error stream. Its standard output is
        // dropped, so the report stays readable and no pipe has to be emptied.
        p.processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.processo->setStandardOutputFile(QProcess::nullDevice());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString runtime = QDir(pasta_).filePath(QStringLiteral("runtime"));
        QDir().mkpath(runtime);
        // The runtime folder has to belong to the user alone, or Qt complains about its
        // permissions.
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        p.processo->setProcessEnvironment(env);
        // The same program runs again in its workstation role. fim_ is the same at a restart, so
        // the workstations stop together, while a fresh seed keeps a restarted one from repeating
        // its first steps.
        p.processo->start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--workstation"), QString::number(p.id),
                           QStringLiteral("--database"), alvo_, QStringLiteral("--journal"),
                           p.journal, QStringLiteral("--work"), pasta_, QStringLiteral("--until"),
                           QString::number(fim_), QStringLiteral("--seed"),
                           QString::number(sorte_.generate())});
        p.processo->waitForStarted(10000);
    }

    int trabalha()
    {
        const qint64 inicio = agora();
        // The cast comes before the multiplication: as int, a run of 2,200,000 seconds would
        // overflow when turned into milliseconds.
        fim_ = inicio + qint64(segundos_) * 1000;
        std::vector<Posto> postos(static_cast<size_t>(estacoes_));
        for (int i = 0; i < estacoes_; ++i) {
            postos[size_t(i)].id = i + 1;
            postos[size_t(i)].journal =
                QDir(pasta_).filePath(QStringLiteral("ws%1.journal").arg(i + 1));
            inicia(postos[size_t(i)]);
        }
        say(QStringLiteral("soak: %1 workstations, %2 s, %3%4")
                .arg(estacoes_)
                .arg(segundos_)
                .arg(postgres_ ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite file"),
                     faults_ ? QStringLiteral(", faults on") : QStringLiteral(", no faults")));
        // Mean seconds between faults of each kind: an hour brings about 24 server restarts, 60
        // kills, 40 ended backends and 60 long readers (the goals of 20 restarts and 50 kills
        // with room for the time the faults themselves take), a longer day the same every
        // hour; a short run has them more often, and at least a few of each.
        const double s = segundos_;
        // Spreads porRodada faults over the run, but not closer than menor seconds and not rarer
        // than porHora an hour. For restarts 120 s gives 120 / 24 = 5, raised to 15; one hour
        // gives 150; two hours give 300, cut to 150. std::clamp needs menor to stay at or below
        // 3600 / porHora, which the four calls below respect.
        const auto cada = [s](double porRodada, double menor, double porHora) {
            return std::clamp(s / porRodada, menor, 3600.0 / porHora);
        };
        const double cadaReinicio = cada(24, 15, 24);
        const double cadaMorte = cada(60, 8, 60);
        const double cadaTermino = cada(40, 10, 40);
        const double cadaLeitor = cada(60, 10, 60);
        // Between half and one and a half times the mean, so the kinds of fault drift apart
        // instead of falling together: a mean of 60 s gives 30 to 90 s.
        auto proxima = [&](double media) {
            return agora() + qint64(1000 * media * (0.5 + sorte_.generateDouble()));
        };
        qint64 reinicio = proxima(cadaReinicio), morte = proxima(cadaMorte),
               termino = proxima(cadaTermino), leitor = proxima(cadaLeitor);
        // The soak's own connection for ending others. It is opened when first needed and dropped
        // whenever the server may have cut it.
        std::unique_ptr<Database> olhar;
        // Faults stop 3 seconds before the end, which leaves the workstations some time to recover
        // before their deadline.
        while (agora() < fim_ - 3000) {
            QThread::msleep(20);
            // anormal has to come before inicia, which replaces the QProcess that holds the exit
            // status. In the last 5 seconds nothing is started again; such a workstation is judged
            // after the loop.
            for (Posto& p : postos)
                if (p.processo->state() == QProcess::NotRunning && agora() < fim_ - 5000) {
                    // Ended by itself before the time: a crash, counted and started again.
                    anormal(p);
                    inicia(p);
                }
            if (!faults_)
                continue;
            if (agora() >= morte) {
                // A workstation in the middle of a save, killed, then started again; when
                // none is saving just now, tried again on the next turn.
                bool morta = false;
                // Up to 200 looks at random workstations, 2 ms apart, so about 0.4 s before the
                // loop goes on. The save may be answered between the look and the signal; the
                // proof accepts that too, since the journal then holds the answer.
                for (int tentativa = 0; tentativa < 200 && !morta; ++tentativa) {
                    Posto& p = postos[sorte_.bounded(int(postos.size()))];
                    if (p.processo->state() == QProcess::Running && emGravacao(p.journal)) {
                        ::kill(pid_t(p.processo->processId()), SIGKILL);
                        // Waits for the process to be gone before a new one takes over its
                        // journal. The kill was intended, so anormal is not called and the verdict
                        // is not touched.
                        p.processo->waitForFinished(10000);
                        falhas_.conta(
                            QStringLiteral("estação morta (SIGKILL) no meio de uma gravação"));
                        QThread::msleep(300);
                        inicia(p);
                        morta = true;
                    } else {
                        QThread::msleep(2);
                    }
                }
                // Without a victim morte stays in the past, so the next turn tries again at once.
                if (morta)
                    morte = proxima(cadaMorte);
            }
            if (postgres_ && proprio_ && agora() >= reinicio) {
                // Closed first, as the restart would break this connection anyway; the next use
                // opens a new one.
                olhar.reset();
                // Taken before the command, so the cost of the fault is measured from the start of
                // the outage and not from its end.
                const qint64 desde = agora();
                if (pgServer(QStringLiteral("restart"), estadoPg_))
                    falhas_.conta(QStringLiteral("servidor reiniciado (fast)"), desde);
                reinicio = proxima(cadaReinicio);
            }
            // Also done on a server the soak did not start. The query picks one random client of
            // this database and leaves out the connection that asks.
            if (postgres_ && agora() >= termino) {
                try {
                    if (!olhar)
                        olhar = Database::open(alvo_);
                    const Rows r = olhar->Abre_Consulta(QStringLiteral(
                        "SELECT pg_terminate_backend(pid) AS ok FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid() "
                        "AND backend_type = 'client backend' ORDER BY random() LIMIT 1"));
                    // Counted when a connection was really ended; with no other client there is no
                    // row and nothing is noted.
                    if (r.found() && r.first().value(u"ok").toBool())
                        falhas_.conta(QStringLiteral("conexão encerrada no servidor"));
                } catch (const DbError&) {
                    olhar.reset();
                }
                // Set anew after an error too, so a server that is down is not asked again on each
                // turn.
                termino = proxima(cadaTermino);
            }
            if (!postgres_ && agora() >= leitor) {
                // Lasts 1 to 8 seconds and sleeps in this thread, so no other fault is injected
                // meanwhile; the next one is timed from its end.
                leitorLongo(1000 + int(sorte_.bounded(7000)));
                leitor = proxima(cadaLeitor);
            }
        }
        olhar.reset();
        // A step under way at the deadline may still take a while, so each workstation has up to 5
        // minutes to finish. One that does not is killed and counted at once; the others are
        // judged by their exit.
        for (Posto& p : postos)
            if (p.processo->state() != QProcess::NotRunning &&
                !p.processo->waitForFinished(300000)) {
                ::kill(pid_t(p.processo->processId()), SIGKILL);
                ++saidasAnormais_;
            } else {
                anormal(p);
            }
        const double minutos = double(agora() - inicio) / 60000.0;
        QStringList journals;
        for (const Posto& p : postos)
            journals << p.journal;
        // Read after the last workstation has ended, so the journals no longer grow and a save
        // left open in them will stay unanswered.
        return prova(readJournals(journals), minutos);
    }

    // Counts a crash or an exit code other than 0, and one of them is enough to fail the run. main
    // returns 1 for a workstation that an exception ended, so those show up here too.
    void anormal(Posto& p)
    {
        if (p.processo->exitStatus() == QProcess::NormalExit && p.processo->exitCode() == 0)
            return;
        ++saidasAnormais_;
        say(QStringLiteral("workstation %1 ended abnormally (%2, exit code %3)")
                .arg(p.id)
                .arg(p.processo->exitStatus() == QProcess::CrashExit ? "crash" : "exit")
                .arg(p.processo->exitCode()));
    }

    // A long read on the file: a shared lock held as a big report would hold it.
    void leitorLongo(int ms)
    {
        const qint64 desde = agora();
        try {
            // A connection of its own, closed when the function ends, so the lock cannot outlast
            // the fault.
            auto base = Database::open(alvo_);
            QSqlQuery q(base->connection());
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral("SELECT count(*) FROM estoque_entrada"));
            q.next();
            // Ends the query but not the transaction. The read lock belongs to the transaction and
            // stays through the sleep until COMMIT.
            q.finish();
            QThread::msleep(ms);
            q.exec(QStringLiteral("COMMIT"));
            falhas_.conta(QStringLiteral("leitor longo no arquivo (1-8 s)"), desde);
        } catch (const DbError& e) {
            say(QStringLiteral("long reader: %1").arg(e.texto()));
        }
    }

    // Compares what the journals promise with what the data holds. Documents that can be explained
    // are struck off noBanco step by step: first those with a number in the journals, then those
    // from before the run, last those matching a save that was not answered. What remains was
    // written by no known save.
    int prova(const Events& ev, double minutos)
    {
        std::map<QString, int> achados; // the proof's findings; any is a failure
        std::unique_ptr<Database> base;
        // A fault near the end may still keep the database from opening, so it is tried for some
        // 10 seconds or more.
        for (int i = 0; i < 100 && !base; ++i) {
            try {
                base = Database::open(alvo_);
            } catch (const DbError&) {
                QThread::msleep(100);
            }
        }
        if (!base) {
            say(QStringLiteral("soak: the database does not open for the proof"));
            return 1;
        }
        std::map<QString, QString> noBanco = documentos(*base);
        // A copy, because each match below uses up one entry.
        std::map<QString, std::vector<QString>> semDono = ev.unresolved;
        int perdidos = 0, duplicados = 0, metades = 0, diferentes = 0, semResposta = 0;
        for (const auto& [key, d] : ev.docs) {
            const QString kind = key.section(u'/', 0, 0);
            // These two have no entry in noBanco. Typed balances are covered by the check of the
            // balances, defective records by their number further down.
            if (kind == u"C" || kind == u"D")
                continue;
            // Two new documents acknowledged with the same number mean that the number was given
            // out twice.
            if (d.newAcks > 1)
                ++duplicados;
            const auto it = noBanco.find(key);
            // Several contents can be right. With "10:1" acknowledged and a later save of "10:2"
            // cut short, the data may hold either one.
            QStringList aceitos = d.pending;
            if (d.acked)
                aceitos << d.content;
            // A document missing from the data is lost if it was ever acknowledged; otherwise its
            // saves simply did not get through.
            if (it == noBanco.end()) {
                if (d.acked)
                    ++perdidos;
                continue;
            }
            if (!aceitos.contains(it->second)) {
                ++diferentes;
                // The first five are printed as a sample; the counter goes on.
                if (diferentes <= 5)
                    say(QStringLiteral("  %1: in the data %2, acknowledged %3")
                            .arg(key, it->second, aceitos.join(QStringLiteral(" | "))));
            }
            noBanco.erase(it);
        }
        // No workstation changes these, so one that is gone or reads differently was damaged by
        // the run.
        for (const auto& [key, content] : inicial_) {
            const auto it = noBanco.find(key);
            if (it == noBanco.end() || it->second != content)
                ++diferentes;
            else
                noBanco.erase(it);
        }
        // What is left was never acknowledged: each must be whole, as some save begun wrote it.
        for (const auto& [key, content] : noBanco) {
            // The journal knows no number for such saves, so they are matched by kind and content.
            // A match is used up: two equal documents in the data need two saves begun with that
            // content.
            auto& candidatos = semDono[key.section(u'/', 0, 0)];
            const auto c = std::find(candidatos.begin(), candidatos.end(), content);
            if (c != candidatos.end()) {
                candidatos.erase(c);
                ++semResposta;
            } else {
                // No save begun had this content, so just part of one was written, or parts of
                // several were mixed.
                ++metades;
                if (metades <= 5)
                    say(QStringLiteral("  %1: %2 in the data, begun by no save").arg(key, content));
            }
        }
        // Defective records carry no drawn number: counted.
        const int defeitos =
            base->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM defeituosos"))
                .first()
                .value(u"n")
                .toInt();
        // A range is accepted: with 10 acknowledged and 2 unanswered, 10 to 12 rows are right. 9
        // rows add 1 to the lost, 13 add 1 to the half-written.
        const int defeitosAck =
            ev.newSaves.count(QStringLiteral("D")) ? ev.newSaves.at(QStringLiteral("D")) : 0;
        const int defeitosTalvez = ev.unresolved.count(QStringLiteral("D"))
                                       ? int(ev.unresolved.at(QStringLiteral("D")).size())
                                       : 0;
        if (defeitos < defeitosAck)
            perdidos += defeitosAck - defeitos;
        if (defeitos > defeitosAck + defeitosTalvez)
            metades += defeitos - defeitosAck - defeitosTalvez;
        const auto [contagensEfetivadas, livroErrado] = livroDasContagens(*base);
        const Rows divergentes = Saldos_Divergentes(*base);
        // The soak's connection is closed before tarvo-admin opens the same database.
        base.reset();
        const auto [checkOk, checkSaida] = tarvoAdminCheck();

        int falhasContadas = 0, recusas = 0, mensagens = 0;
        // Sorted by the prefix that errorKind and the workstation put in front. What is neither a
        // failure nor a refusal is a connection message.
        for (const auto& [k, n] : ev.errors) {
            if (k.startsWith(u"falha"))
                falhasContadas += n;
            else if (k.startsWith(u"recusa"))
                recusas += n;
            else
                mensagens += n;
        }
        int salvos = 0;
        for (const auto& [k, n] : ev.saves)
            salvos += n;
        // Refusals, connection messages and unanswered saves found whole do not count against the
        // run, since the rules and the injected faults bring them about.
        const bool bom = perdidos == 0 && duplicados == 0 && metades == 0 && diferentes == 0 &&
                         falhasContadas == 0 && livroErrado == 0 && !divergentes.found() &&
                         checkOk && saidasAnormais_ == 0;

        say(QString());
        say(QStringLiteral("| soak | %1 |").arg(postgres_ ? "PostgreSQL" : "SQLite file"));
        say(QStringLiteral("|---|---|"));
        say(QStringLiteral("| workstations | %1 |").arg(estacoes_));
        say(QStringLiteral("| minutes | %1 |").arg(minutos, 0, 'f', 1));
        const std::map<QString, QString> nomes{
            {QStringLiteral("E"), QStringLiteral("receipts")},
            {QStringLiteral("R"), QStringLiteral("withdrawals, returns, reopenings")},
            {QStringLiteral("S"), QStringLiteral("internal requests")},
            {QStringLiteral("D"), QStringLiteral("defective records")},
            {QStringLiteral("P"), QStringLiteral("purchase orders, quotations")},
            {QStringLiteral("C"), QStringLiteral("balances typed on the registry")},
            {QStringLiteral("N"),
             QStringLiteral("counts opened, lines counted, posted, cancelled")}};
        // A kind without a name in the table above is printed as its letter.
        for (const auto& [k, n] : ev.saves)
            say(QStringLiteral("| saves: %1 | %2 |").arg(nomes.count(k) ? nomes.at(k) : k).arg(n));
        for (const auto& [k, n] : ev.reads)
            say(QStringLiteral("| reads: %1 | %2 |").arg(k).arg(n));
        say(QStringLiteral("| saves per second | %1 |").arg(salvos / (minutos * 60), 0, 'f', 1));
        say(QStringLiteral("| save time p50 / p99 | %1 ms / %2 ms |")
                .arg(percentil(ev.saveMs, 0.5), 0, 'f', 1)
                .arg(percentil(ev.saveMs, 0.99), 0, 'f', 1));
        for (const auto& [k, n] : falhas_.injetadas)
            say(QStringLiteral("| fault: %1 | %2 |").arg(k).arg(n));
        // Prints its rows here, within the same table, right after the number of faults.
        custos(ev);
        for (const auto& [k, n] : ev.errors)
            say(QStringLiteral("| error: %1 | %2 |").arg(k).arg(n));
        say(QStringLiteral("| saves begun, never answered (killed or cut off), found whole | %1 |")
                .arg(semResposta));
        say(QStringLiteral("| lost / duplicated / half / differing | %1 / %2 / %3 / %4 |")
                .arg(perdidos)
                .arg(duplicados)
                .arg(metades)
                .arg(diferentes));
        say(QStringLiteral(
                "| counts posted / their ledger rows missing, doubled or wrong | %1 / %2 |")
                .arg(contagensEfetivadas)
                .arg(livroErrado));
        say(QStringLiteral("| balances differing from documents | %1 |").arg(divergentes.count()));
        say(QStringLiteral("| tarvo-admin check | %1 |")
                .arg(checkOk ? QStringLiteral("passes") : QStringLiteral("FAILS")));
        say(QStringLiteral("| workstations that ended abnormally | %1 |").arg(saidasAnormais_));
        say(QStringLiteral("| failures / refusals / connection messages | %1 / %2 / %3 |")
                .arg(falhasContadas)
                .arg(recusas)
                .arg(mensagens));
        say(QStringLiteral("| verdict | %1 |").arg(bom ? "PASS" : "FAIL"));
        // The check's full output is printed after the table when it failed, as the row above
        // tells no reason.
        if (!checkOk)
            say(checkSaida);
        return bom ? 0 : 1;
    }

    // What each kind of fault cost: the saves answered and the actions that failed in the
    // seconds after one, against the saves answered away from every fault.
    void custos(const Events& ev)
    {
        constexpr qint64 Janela = 10000;
        std::vector<std::pair<qint64, double>> saves = ev.answered;
        // The journals were read one workstation after another, so the moments are not in order
        // yet; the binary searches below need them sorted.
        std::sort(saves.begin(), saves.end());
        std::vector<qint64> falhou = ev.failedAt;
        std::sort(falhou.begin(), falhou.end());
        // One mark for each save, set when it falls within the window of some fault; the unmarked
        // ones form the baseline.
        std::vector<bool> perto(saves.size(), false);
        std::map<QString, std::vector<qint64>> porTipo;
        for (const auto& [t, k] : falhas_.quando)
            porTipo[k].push_back(t);
        // Finds the first save at or after t. Pairs compare by moment and then by time, and -1 is
        // below any measured time, so saves answered at exactly t are included.
        const auto desde = [](const auto& v, qint64 t) {
            return std::lower_bound(v.begin(), v.end(), std::pair<qint64, double>{t, -1.0});
        };
        for (const auto& [k, vezes] : porTipo) {
            std::vector<double> ms;
            int falhas = 0;
            for (const qint64 t : vezes) {
                // The window runs from t up to but not including t + 10 s. A save after two faults
                // of one kind enters ms twice, once for each.
                for (auto it = desde(saves, t); it != saves.end() && it->first < t + Janela; ++it) {
                    ms.push_back(it->second);
                    perto[size_t(it - saves.begin())] = true;
                }
                // Two positions in the sorted moments, subtracted, give the number of failures in
                // the window without walking through them.
                falhas += int(std::lower_bound(falhou.begin(), falhou.end(), t + Janela) -
                              std::lower_bound(falhou.begin(), falhou.end(), t));
            }
            // failed actions are a mean: 6 of them after 4 faults print as 1.50. vezes has at
            // least one entry, as a kind gets into porTipo with its first fault.
            say(QStringLiteral("| 10 s after: %1 | p99 %2 ms, %3 failed action(s) per fault |")
                    .arg(k)
                    .arg(percentil(ms, 0.99), 0, 'f', 1)
                    .arg(double(falhas) / double(vezes.size()), 0, 'f', 2));
        }
        std::vector<double> longe;
        for (size_t i = 0; i < saves.size(); ++i)
            if (!perto[i])
                longe.push_back(saves[i].second);
        // Without faults there is nothing to compare with, and the row is left out.
        if (!porTipo.empty())
            say(QStringLiteral("| away from every fault | p99 %1 ms |")
                    .arg(percentil(longe, 0.99), 0, 'f', 1));
    }

    // Runs the separate tarvo-admin program from the soak's own folder, with up to 10 minutes to
    // finish. Both output streams are merged, so the warning about a balance is found on whichever
    // one it was written to.
    std::pair<bool, QString> tarvoAdminCheck()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tarvo-admin")),
            {QStringLiteral("check"), alvo_});
        p.waitForFinished(600000);
        const QString saida = QString::fromUtf8(p.readAll());
        // A balance that differs from its documents is a failure, even where check only warns.
        const bool ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 &&
                        !saida.contains(QStringLiteral("AVISO: saldo"));
        return {ok, saida};
    }

    int estacoes_ = 8;
    int segundos_ = 60;
    bool faults_ = true;
    // Also decides which faults fit: ended connections for PostgreSQL, long readers for a file.
    bool postgres_ = false;
    bool proprio_ = false; // the soak's own server, which it may restart
    QString pasta_;
    QString estadoPg_;
    QString alvo_;
    // In ms since the epoch, like the clock the workstations compare it with.
    qint64 fim_ = 0;
    int saidasAnormais_ = 0;
    // Filled before the first workstation starts, or new documents would be taken for old ones.
    std::map<QString, QString> inicial_;
    Falhas falhas_;
    QRandomGenerator sorte_;
};

} // namespace

// One program in two roles: with --workstation it is a single worker, without it the coordinator
// that starts such workers.
int main(int argc, char** argv)
{
    // Set before QGuiApplication is created, because the platform is chosen there; the soak then
    // runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        // The user's id in the name keeps two users of one machine from sharing the folder, which
        // is open to its owner alone.
        const QString runtime =
            QDir::temp().filePath(QStringLiteral("tarvo-soak-%1").arg(getuid()));
        QDir().mkpath(runtime);
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    }
    QGuiApplication app(argc, argv);
    QCommandLineParser args;
    args.addHelpOption();
    args.addOptions({
        {QStringLiteral("workstations"), QStringLiteral("Workstation processes."),
         QStringLiteral("N"), QStringLiteral("8")},
        {QStringLiteral("seconds"), QStringLiteral("How long they work."), QStringLiteral("S"),
         QStringLiteral("120")},
        {QStringLiteral("database"), QStringLiteral("A data file or a postgresql:// URL."),
         QStringLiteral("TARGET")},
        {QStringLiteral("postgresql"),
         QStringLiteral("A private PostgreSQL server, started (and restarted) by the soak.")},
        {QStringLiteral("no-faults"), QStringLiteral("No faults injected.")},
        {QStringLiteral("seed"), QStringLiteral("Random seed."), QStringLiteral("X"),
         QString::number(QDateTime::currentMSecsSinceEpoch() & 0x7fffffff)},
        {QStringLiteral("work"), QStringLiteral("Folder for the journals (kept)."),
         QStringLiteral("DIR")},
        // A workstation process (started by the soak itself).
        {QStringLiteral("workstation"), QString(), QStringLiteral("ID")},
        {QStringLiteral("journal"), QString(), QStringLiteral("FILE")},
        {QStringLiteral("until"), QString(), QStringLiteral("MS")},
    });
    // Ends the program by itself on --help or an unknown option, so the code below sees arguments
    // that were parsed.
    args.process(app);
    if (args.isSet(QStringLiteral("workstation"))) {
        try {
            // The values follow the order of the fields in WorkstationArgs; changing that order
            // there means changing it here.
            return runWorkstation({args.value(QStringLiteral("workstation")).toInt(),
                                   args.value(QStringLiteral("database")),
                                   args.value(QStringLiteral("journal")),
                                   args.value(QStringLiteral("work")),
                                   args.value(QStringLiteral("until")).toLongLong(),
                                   args.value(QStringLiteral("seed")).toUInt()});
        } catch (const std::exception& e) {
            // Goes to the error stream, which inicia forwards to the soak's own, so the reason
            // shows next to the report that the workstation ended abnormally.
            std::fprintf(stderr, "workstation %s: %s\n",
                         qPrintable(args.value(QStringLiteral("workstation"))), e.what());
            return 1;
        }
    }
    return Coordenador().run(args);
}
