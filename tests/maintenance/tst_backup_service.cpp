/*
 * Exercises BackupService end to end on real data files, and on PostgreSQL where the run has a
 * server. Most slots follow one path: build an Instalacao, take its contents as text, back up
 * through a clsHuffman codec, change the data, then restore or decode the block and compare.
 * Others hold locks from a second connection, thread or process to see how a backup shares the
 * file with other workstations. The last slots feed Restore damaged, foreign and older files. A
 * slot shares nothing with the next, since each Instalacao has its own folder and database.
 */
#include "BackupTest.h"

#include "data/Schema.h"
#include "maintenance/backup/BackupError.h"
#include "maintenance/backup/BackupFolder.h"
#include "maintenance/backup/BackupService.h"
#include "maintenance/backup/Sha256.h"
#include "maintenance/clsHuffman.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// One installed copy of the program: a data target, the connection the program keeps open, and a
// folder for the service's temporary files. The order of the members matters, because they are
// destroyed in reverse: base closes its connection before dir deletes the folder under it.
struct Instalacao {
    QTemporaryDir dir;
    // A file path for SQLite. Empty means the run has no PostgreSQL server; base is then null, so
    // a test must look at alvo before it uses base.
    QString alvo;
    std::unique_ptr<Database> base; // the program's own connection, open throughout

    // The PostgreSQL name ends in a fresh UUID, so runs that share a server do not meet in the
    // same database.
    explicit Instalacao(const QString& engine)
    {
        if (engine == u"sqlite")
            alvo = Cria_Base_Teste(dir.path(), QStringLiteral("tarvo.mdb"), true);
        else if (!Servidor_Postgres().isEmpty())
            alvo = Cria_Base_Postgres(
                QStringLiteral("b_") + QUuid::createUuid().toString(QUuid::Id128), true);
        if (!alvo.isEmpty())
            base = Database::open(alvo);
    }
    // Builds a new service at each call, so a Restore can rely only on what the Backup left on
    // disk, not on anything kept in the object.
    BackupService servico() const { return BackupService(alvo, {}, dir.path()); }
    // Creates the folder as well as naming it; a test that wants a missing folder uses
    // dir.filePath instead.
    QString pasta(const QString& nome) const
    {
        QDir(dir.path()).mkpath(nome);
        return dir.filePath(nome);
    }
};

} // namespace

class TstBackupService : public QObject {
    Q_OBJECT

private slots:
    void idaEVolta_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }
    // Takes one installation through backup, change and restore, and looks at the result from two
    // connections.
    void idaEVolta()
    {
        QFETCH(QString, engine);
        Instalacao i(engine);
        if (i.alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        const QString antes = Conteudo(*i.base);
        clsHuffman codec;
        // Connected before the backup starts, since a spy records only the signals sent after it
        // exists.
        QSignalSpy progresso(&codec, &clsHuffman::Progress);
        const auto feito = i.servico().Backup(i.pasta(QStringLiteral("bk")), codec);
        QVERIFY(!progresso.isEmpty());
        // The first argument of the last signal is the percentage, so a progress bar driven by it
        // ends full.
        QCOMPARE(progresso.last().at(0).value<qint16>(), qint16(100));
        QCOMPARE(feito.arquivo, QDir(i.dir.path()).filePath(QStringLiteral("bk/tarvo_Backup.bk")));
        // The block is the codec's, its checksum written as sha256sum writes it.
        const QByteArray bloco = Bytes(feito.arquivo);
        QVERIFY(bloco.startsWith("HE"));
        // The format is the hex digest, two spaces, the file name without its folder, and a
        // newline, so sha256sum -c run inside the backup folder can verify the pair.
        QCOMPARE(Bytes(feito.arquivo + ".sha256"),
                 Sha256::of(bloco).toLatin1() + "  tarvo_Backup.bk\n");
        QVERIFY(!QFileInfo::exists(i.servico().snapshotPath()));

        // Changed after the backup, in every way a restore must undo.
        Altera(*i.base, QStringLiteral("DEPOIS DO BACKUP"));
        i.base->Executa(QStringLiteral("DELETE FROM funcionario"));
        // Without a real difference here, the equality after the restore would prove nothing.
        QVERIFY(Conteudo(*i.base) != antes);
        // A second workstation holds the data open through the restore.
        auto outra = Database::open(i.alvo);
        // Reads through the second connection before the restore, so that it has already worked
        // with the old data when the contents change under it.
        QVERIFY(!Conteudo(*outra).isEmpty());

        i.servico().Restore(feito.arquivo, codec);
        QCOMPARE(Conteudo(*i.base), antes);
        // The connection was not reopened. A restore that swapped in a new file would leave it
        // reading the old one, so equality here shows that the data was replaced in place.
        QCOMPARE(Conteudo(*outra), antes);
        QVERIFY(Schema::confere(*i.base).isEmpty());
        QVERIFY(!QFileInfo::exists(i.servico().decodedPath()));

        // The identity counters came back with the rows: the next material gets a fresh code.
        const qlonglong maior =
            i.base->Abre_Consulta(QStringLiteral("SELECT max(COD_MAT) AS m FROM produtos"))
                .first()
                .value(u"m")
                .toLongLong();
        // Inserted through the other workstation and read back through the program's own
        // connection, so the counter has to be right for both.
        Altera(*outra, QStringLiteral("NOVO"));
        const qlonglong novo =
            i.base->Abre_Consulta(QStringLiteral("SELECT max(COD_MAT) AS m FROM produtos"))
                .first()
                .value(u"m")
                .toLongLong();
        // A counter left behind the restored rows would hand out a code already in use or a lower
        // one; the new maximum has to lie above the old.
        QVERIFY(novo > maior);
    }

    // A backup of PostgreSQL is a data file that a SQLite installation restores, and back.
    void entreMotores()
    {
        Instalacao pg(QStringLiteral("postgres"));
        if (pg.alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        Instalacao lite(QStringLiteral("sqlite"));
        // The accented letter makes the text encoding part of what has to survive the change of
        // engine.
        Altera(*pg.base, QStringLiteral("SÓ NO POSTGRESQL"));
        const QString doPg = Conteudo(*pg.base);
        clsHuffman codec;
        const auto feito = pg.servico().Backup(pg.pasta(QStringLiteral("bk")), codec);
        lite.servico().Restore(feito.arquivo, codec);
        QCOMPARE(Conteudo(*lite.base), doPg);

        // Changed before the way back, so PostgreSQL cannot pass merely by still holding its own
        // rows from the first half.
        Altera(*lite.base, QStringLiteral("SÓ NO SQLITE"));
        const QString doLite = Conteudo(*lite.base);
        const auto volta = lite.servico().Backup(lite.pasta(QStringLiteral("bk")), codec);
        pg.servico().Restore(volta.arquivo, codec);
        QCOMPARE(Conteudo(*pg.base), doLite);
    }

    void nomeDoArquivo_data()
    {
        QTest::addColumn<QString>("pasta");
        QTest::addColumn<QString>("arquivo");
        QTest::newRow("folder") << "/mnt/usb"
                                << "/mnt/usb/tarvo_Backup.bk";
        QTest::newRow("trailing separator") << "/mnt/usb/"
                                            << "/mnt/usb/tarvo_Backup.bk";
        QTest::newRow("root") << "/"
                              << "/tarvo_Backup.bk";
    }
    void nomeDoArquivo()
    {
        QFETCH(QString, pasta);
        QFETCH(QString, arquivo);
        // Works on the path text alone, so the folders need not exist. The separator must appear
        // exactly once: "/" gives "/tarvo_Backup.bk", not two slashes.
        QCOMPARE(BackupFolder::arquivo(pasta), arquivo);
    }

    void comSeparadorFinal()
    {
        Instalacao i(QStringLiteral("sqlite"));
        clsHuffman codec;
        const auto feito = i.servico().Backup(i.pasta(QStringLiteral("bk")) + u'/', codec);
        // Canonical paths hide a doubled separator. They are also empty for a file that does not
        // exist, so two missing files would compare equal; the check that follows rules that out.
        QCOMPARE(
            QFileInfo(feito.arquivo).canonicalFilePath(),
            QFileInfo(i.dir.filePath(QStringLiteral("bk/tarvo_Backup.bk"))).canonicalFilePath());
        QVERIFY(QFileInfo::exists(feito.arquivo));
    }

    void segundoBackupSubstitui()
    {
        Instalacao i(QStringLiteral("sqlite"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        clsHuffman codec;
        const auto primeiro = i.servico().Backup(pasta, codec);
        const QByteArray antigo = Bytes(primeiro.arquivo);
        Altera(*i.base, QStringLiteral("SEGUNDO"));
        const QString segundoConteudo = Conteudo(*i.base);
        const auto segundo = i.servico().Backup(pasta, codec);
        QCOMPARE(segundo.arquivo, primeiro.arquivo);
        // Shows that the block was really rewritten, and did not just keep its name.
        QVERIFY(Bytes(segundo.arquivo) != antigo);
        // The checksum must belong to the new block; one left from the first backup would make the
        // pair useless for a restore.
        QCOMPARE(Sha256::parse(Bytes(segundo.arquivo + ".sha256")),
                 Sha256::of(Bytes(segundo.arquivo)));
        // Nothing but the pair is left in the folder.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"tarvo_Backup.bk", "tarvo_Backup.bk.sha256"}));
        // With the table emptied, the rows found after the restore can only have come from the
        // backup.
        i.base->Executa(QStringLiteral("DELETE FROM produtos"));
        i.servico().Restore(segundo.arquivo, codec);
        QCOMPARE(Conteudo(*i.base), segundoConteudo);
    }

    // The snapshot is read and the block written in pieces, and the backup restored the same
    // way: a large file never sits in the process's memory, neither whole nor encoded (the
    // file's own pages, mapped, are the system's cache and not counted).
    void memoriaConstante()
    {
        Instalacao i(QStringLiteral("sqlite"));
        // Each obs is 1000 random bytes in hex, 2000 characters, so 40000 rows bring about 80
        // million bytes in that column alone. Hex uses only 16 different characters, which leaves
        // the codec something to shrink.
        i.base->Executa(QStringLiteral(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 40000) "
            "INSERT INTO produtos (descricao, Categoria, unidade, Saldo_Atual, Saldo_Min, obs, "
            "consumo, Valor, Data_Cadastro, Cod_User_Cadastro, Saldo_Base) SELECT 'MATERIAL ' || "
            "k, 'Limpeza', 'UN', 0, 0, hex(randomblob(1000)), 0, 1, '2026-12-22', 1, 0 FROM n"));
        const qint64 tamanho = QFileInfo(i.alvo).size();
        // The shift binds tighter than the comparison, so this asks for more than 80 MiB, above
        // the 64 MiB limit below: holding the file whole in memory could not pass.
        QVERIFY(tamanho > 80 << 20);
        const QString conteudo = Conteudo(*i.base);
        // Reads the RssAnon figure that Linux gives for the process, or -1 where there is none. It
        // counts private memory and leaves out pages that belong to mapped files.
        const auto anonimaKiB = [] {
            QFile f(QStringLiteral("/proc/self/status"));
            if (!f.open(QIODevice::ReadOnly))
                return qint64(-1);
            // A line such as "RssAnon:    5120 kB" loses its first 8 characters and the padding,
            // and the part before the space gives 5120.
            for (const QByteArray& l : f.readAll().split('\n'))
                if (l.startsWith("RssAnon:"))
                    return l.mid(8).trimmed().split(' ').value(0).toLongLong();
            return qint64(-1);
        };
        if (anonimaKiB() < 0)
            QSKIP("no /proc/self/status");
        // The most the process held beyond what it held before, in KiB.
        const auto acima = [&](const std::function<void()>& trabalho) {
            // Measured before the thread starts, so the memory already held, by the tests before
            // this one too, is not charged to the work.
            const qint64 antes = anonimaKiB();
            std::atomic<bool> fim{false};
            // Starts at the first reading, so the result cannot be negative even when the work
            // ends before a sample is taken.
            std::atomic<qint64> pico{antes};
            // Samples about once a millisecond while the work runs on the calling thread. Only
            // this thread writes pico, so reading the maximum and storing it back loses no update.
            std::thread amostra([&] {
                while (!fim) {
                    pico = std::max(pico.load(), anonimaKiB());
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
            try {
                trabalho();
            } catch (...) {
                // A std::thread destroyed while still joinable ends the whole process, so the
                // sampler is joined before the exception goes on. The flag has to be set first, or
                // the join would never return.
                fim = true;
                amostra.join();
                throw;
            }
            fim = true;
            amostra.join();
            return pico - antes;
        };
        clsHuffman codec;
        const QString pasta = i.pasta(QStringLiteral("bk"));
        BackupService::Backup_Feito feito;
        const qint64 backup = acima([&] { feito = i.servico().Backup(pasta, codec); });
        QVERIFY2(
            backup < 64 * 1024,
            qPrintable(QStringLiteral("%1 KiB for a %2 KiB file").arg(backup).arg(tamanho / 1024)));
        QCOMPARE(feito.bytes, QFileInfo(feito.arquivo).size());
        // Bytes loads the whole block into memory, so this comparison has to stay outside the
        // measured call.
        QCOMPARE(feito.sha256, Sha256::of(Bytes(feito.arquivo)));
        QVERIFY(feito.bytes < tamanho);

        Altera(*i.base, QStringLiteral("DEPOIS DO BACKUP"));
        const qint64 restore = acima([&] { i.servico().Restore(feito.arquivo, codec); });
        QVERIFY2(restore < 64 * 1024,
                 qPrintable(
                     QStringLiteral("%1 KiB for a %2 KiB file").arg(restore).arg(tamanho / 1024)));
        QCOMPARE(Conteudo(*i.base), conteudo);
    }

    // A data file without free pages is encoded as it stands: decoded, the backup is the file
    // byte for byte. One with free pages goes in compacted, with the same rows.
    void comoEstaOuCompactada_data()
    {
        QTest::addColumn<bool>("livres");
        QTest::newRow("no free pages") << false;
        QTest::newRow("free pages") << true;
    }
    void comoEstaOuCompactada()
    {
        QFETCH(bool, livres);
        Instalacao i(QStringLiteral("sqlite"));
        i.base->Executa(QStringLiteral(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 2000) "
            "INSERT INTO produtos (descricao, Saldo_Atual, Saldo_Base, Valor) SELECT 'SOBRA ' || "
            "k, 0, 0, 1 FROM n"));
        // SQLite keeps the pages emptied by a DELETE on its free list, so the file stays large and
        // now has something to compact.
        if (livres)
            i.base->Executa(QStringLiteral("DELETE FROM produtos WHERE descricao LIKE 'SOBRA %'"));
        // Taken after the last change and before the backup; the encoded and the live file are
        // both compared with it.
        const QByteArray vivo = Bytes(i.alvo);
        const QString conteudo = Conteudo(*i.base);
        clsHuffman codec;
        const auto feito = i.servico().Backup(i.pasta(QStringLiteral("bk")), codec);
        QByteArray dados = Bytes(feito.arquivo);
        // Decodes in place: dados holds the block before the call and the data file after it.
        codec.DecodeByte(dados);
        if (!livres) {
            QVERIFY(dados == vivo);
            // The backup must not write to the live file either, not even to a counter in its
            // header.
            QVERIFY(Bytes(i.alvo) == vivo);
            return;
        }
        // Once compacted, the bytes can no longer match, so the case without the early return
        // compares the size, the rows and the free list instead.
        QVERIFY(dados.size() < vivo.size());
        const QString copia = i.dir.filePath(QStringLiteral("copia.mdb"));
        QVERIFY(Grava(copia, dados));
        auto c = Database::open(copia);
        QCOMPARE(Conteudo(*c), conteudo);
        QCOMPARE(c->Abre_Consulta(QStringLiteral("PRAGMA freelist_count"))
                     .first()
                     .value(u"freelist_count")
                     .toInt(),
                 0);
    }

    // A data file someone switched to a write-ahead log: the file alone is not the data (the
    // change below is only in the log, the file's size unchanged), so the backup reads it through
    // the engine.
    void comLogAdiante()
    {
        Instalacao i(QStringLiteral("sqlite"));
        QCOMPARE(i.base->Abre_Consulta(QStringLiteral("PRAGMA journal_mode = WAL"))
                     .first()
                     .value(u"journal_mode")
                     .toString(),
                 QStringLiteral("wal"));
        // Zero turns off the automatic checkpoint, which would otherwise move the log into the
        // file and remove the condition being tested.
        i.base->Executa(QStringLiteral("PRAGMA wal_autocheckpoint = 0"));
        i.base->Executa(QStringLiteral("UPDATE produtos SET descricao = 'SÓ NO LOG' WHERE COD_MAT "
                                       "= (SELECT min(COD_MAT) FROM produtos)"));
        QVERIFY(!Bytes(i.alvo).contains("SO NO LOG"));
        clsHuffman codec;
        const auto feito = i.servico().Backup(i.pasta(QStringLiteral("bk")), codec);
        QByteArray dados = Bytes(feito.arquivo);
        codec.DecodeByte(dados);
        const QString copia = i.dir.filePath(QStringLiteral("copia.mdb"));
        QVERIFY(Grava(copia, dados));
        // The row can be in the copy only if the backup took in the log, since nothing has copied
        // the log into the data file.
        QVERIFY(Database::open(copia)
                    ->Abre_Consulta(
                        QStringLiteral("SELECT * FROM produtos WHERE descricao = 'SÓ NO LOG'"))
                    .found());
    }

    // Another workstation (another process) saving all through the backups: each backup reads
    // one state of the data whole, so each is read back as written; the saves go on between
    // them.
    void gravacoesDuranteOsBackups()
    {
        Instalacao i(QStringLiteral("sqlite"));
        // 8000 rows of 2000 hex characters, about 16 MB, give each backup enough to read for saves
        // to fall within it.
        i.base->Executa(QStringLiteral(
            "WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 8000) "
            "INSERT INTO produtos (descricao, Saldo_Atual, Saldo_Base, Valor, obs) SELECT "
            "'MATERIAL ' || k, 0, 0, 1, hex(randomblob(1000)) FROM n"));
        // Counts through the program's own connection, so the difference at the end consists of
        // what the other process committed.
        const auto setores = [&] {
            return i.base->Abre_Consulta(QStringLiteral("SELECT count(*) AS n FROM tab_setor"))
                .first()
                .value(u"n")
                .toInt();
        };
        const int antes = setores();
        // A save every few milliseconds, as a busy stockroom makes them.
        QByteArray gravacoes = ".timeout 30000\n";
        // The pauses alone add up to 20000 * 2 ms = 40 s, so the script is meant to outlast the
        // backups and is killed when they end.
        for (int n = 0; n < 20000; ++n)
            gravacoes += "INSERT INTO tab_setor (descr_sr, Responsavel_sr) VALUES ('SETOR', "
                         "'X');\n.shell sleep 0.002\n";
        const QString roteiro = i.dir.filePath(QStringLiteral("gravacoes.sql"));
        QVERIFY(Grava(roteiro, gravacoes));
        QProcess outra;
        outra.setStandardInputFile(roteiro);
        outra.start(QStringLiteral("sqlite3"), {i.alvo});
        QVERIFY2(outra.waitForStarted(), "sqlite3 is needed (scripts/deps.sh)");
        const QString pasta = i.pasta(QStringLiteral("bk"));
        clsHuffman codec;
        for (int n = 0; n < 6; ++n) {
            try {
                i.servico().Backup(pasta, codec);
            } catch (const BackupError& e) {
                // QFAIL returns from the slot at once, so the writer is stopped first and does not
                // run on against a folder about to be deleted.
                outra.kill();
                outra.waitForFinished();
                QFAIL(qPrintable(e.message()));
            }
        }
        outra.kill();
        outra.waitForFinished();
        // If no save had got through, the backups would have run undisturbed and the loop would
        // have shown nothing.
        QVERIFY(setores() > antes);
    }

    // The program's own connection in the middle of a read (a list still being read) while a
    // backup opens and closes its own: the file stays held, and no other workstation commits
    // under that read until it ends.
    void leituraDoProgramaSegue()
    {
        Instalacao i(QStringLiteral("sqlite"));
        QSqlQuery leitura(i.base->connection());
        // A plain BEGIN takes no lock yet. The SELECT after it takes the shared lock, and the open
        // transaction keeps it after the row is read.
        QVERIFY(leitura.exec(QStringLiteral("BEGIN")));
        QVERIFY(leitura.exec(QStringLiteral("SELECT count(*) FROM produtos")) && leitura.next());
        clsHuffman codec;
        // The risk is in the closing: under POSIX rules, when a process closes any descriptor of a
        // file, it loses all the locks it holds on that file. A backup that opened the file by
        // itself would silently drop the lock of the read above.
        i.servico().Backup(i.pasta(QStringLiteral("bk")), codec);
        // Another process's save, which does not wait for the file.
        const auto grava = [&] {
            // Has to be another process, because those locks belong to the process and would not
            // show a conflict inside it.
            return Grava_Em_Outro_Processo(i.alvo,
                                           QStringLiteral("INSERT INTO tab_setor (descr_sr, "
                                                          "Responsavel_sr) VALUES ('SETOR', 'X')"));
        };
        const QString recusa = grava();
        // The refusal is the proof that the shared lock outlived the backup.
        QVERIFY2(recusa.contains(u"locked"), qPrintable(recusa));
        // The statement is reset before the ROLLBACK, and the end of the transaction is what
        // releases the lock.
        leitura.finish();
        QVERIFY(leitura.exec(QStringLiteral("ROLLBACK")));
        // The same save goes through with no message, so the refusal came from the read and not
        // from the statement.
        QCOMPARE(grava(), QString());
    }

    // Another workstation waiting to commit (a third one still reading) as the backup begins:
    // the backup waits for the save rather than the save for the backup's whole check; both
    // are done, and the backup holds the save.
    void gravacaoEsperandoAoComecar()
    {
        Instalacao i(QStringLiteral("sqlite"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        // Plays the third workstation: its open read keeps the save from committing for as long as
        // the test wants.
        auto leitor = Database::open(i.alvo);
        QSqlQuery leitura(leitor->connection());
        QVERIFY(leitura.exec(QStringLiteral("BEGIN")));
        QVERIFY(leitura.exec(QStringLiteral("SELECT count(*) FROM produtos")) && leitura.next());
        // Opens its own connection inside the thread, since a Qt SQL connection may be used only
        // by the thread that created it.
        auto gravacao = std::async(std::launch::async, [alvo = i.alvo] {
            Database::open(alvo)->Executa(QStringLiteral(
                "INSERT INTO produtos (descricao, Saldo_Atual, Saldo_Base, Valor) VALUES "
                "('GRAVADO DURANTE O BACKUP', 0, 0, 1)"));
        });
        // The save holds its write lock and waits for the reader to let go.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // A wait of zero only asks for the state: timeout means the save is still blocked, as the
        // test needs it to be.
        QVERIFY(gravacao.wait_for(std::chrono::seconds(0)) == std::future_status::timeout);
        auto backup = std::async(std::launch::async, [&] {
            clsHuffman codec;
            return i.servico().Backup(pasta, codec);
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        // The backup has not finished either, though the reader alone would not have stopped
        // another reader.
        QVERIFY(backup.wait_for(std::chrono::seconds(0)) == std::future_status::timeout);
        // Letting go here sets the order free: the save commits, and then the backup reads.
        leitura.finish();
        QVERIFY(leitura.exec(QStringLiteral("ROLLBACK")));
        // get also rethrows what the thread threw, so a save that gave up waiting fails the test
        // here.
        gravacao.get();
        const auto feito = backup.get();
        QByteArray dados = Bytes(feito.arquivo);
        clsHuffman codec;
        codec.DecodeByte(dados);
        const QString copia = i.dir.filePath(QStringLiteral("copia.mdb"));
        QVERIFY(Grava(copia, dados));
        // The row in the copy proves the order: the backup read the data after the save it had
        // waited for.
        QVERIFY(Database::open(copia)
                    ->Abre_Consulta(QStringLiteral(
                        "SELECT * FROM produtos WHERE descricao = 'GRAVADO DURANTE O BACKUP'"))
                    .found());
    }

    void mantemCopiasDatadas()
    {
        Instalacao i(QStringLiteral("sqlite"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        clsHuffman codec;
        // A fixed start makes the dated names predictable and the result independent of the clock.
        const QDateTime inicio(QDate(2026, 12, 1), QTime(18, 0, 0));
        QStringList conteudos;
        for (int n = 0; n < 4; ++n) {
            Altera(*i.base, QStringLiteral("DIA %1").arg(n));
            conteudos << Conteudo(*i.base);
            // Keeps two dated copies and takes the time as an argument. Over the four days the
            // copies of 1 and 2 December are dropped, and those of 3 and 4 December remain.
            const auto feito = i.servico().Backup(pasta, codec, 2, inicio.addDays(n));
            QCOMPARE(QFileInfo(feito.datado).fileName(),
                     inicio.addDays(n).toString(
                         QStringLiteral("'tarvo_Backup_'yyyy-MM-dd_HH-mm-ss'.bk'")));
        }
        const QStringList datados = BackupFolder::datados(pasta);
        QCOMPARE(datados.size(), 2);
        // The list goes from oldest to newest, so the first entry is the third day, n = 2.
        QCOMPARE(QFileInfo(datados[0]).fileName(),
                 QStringLiteral("tarvo_Backup_2026-12-03_18-00-00.bk"));
        // A copy that is dropped must take its checksum file along.
        QVERIFY(!QFileInfo::exists(pasta + "/tarvo_Backup_2026-12-02_18-00-00.bk.sha256"));
        // The older kept copy still restores the data of its day, checked by its own checksum.
        const auto r = i.servico().Restore(datados[0], codec);
        QVERIFY(r.sha256);
        // Index 2 holds the contents noted on 3 December, before the fourth day's change.
        QCOMPARE(Conteudo(*i.base), conteudos[2]);

        // Two backups within one second keep both.
        i.servico().Backup(pasta, codec, 5, inicio.addDays(3));
        // The same second as the last copy, now with room for five: the two kept plus the new one
        // make three, and the new one gets a number instead of overwriting its namesake.
        QCOMPARE(BackupFolder::datados(pasta).size(), 3);
        QVERIFY(BackupFolder::datados(pasta).last().endsWith(u"_2.bk"));
    }

    // A leftover of an interrupted backup is no obstacle, and a file in its place is not lost.
    void sobrasDeInterrupcao()
    {
        Instalacao i(QStringLiteral("sqlite"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        QVERIFY(Grava(i.servico().snapshotPath(), "half a snapshot"));
        // The ending differs from one attempt to the next, so the backup has to find such files by
        // the start of their name and not by one exact path.
        QVERIFY(Grava(pasta + "/tarvo_Backup.bk.partial-Ab12Cd", "half a block"));
        QVERIFY(Grava(i.servico().decodedPath(), "half a file"));
        clsHuffman codec;
        const auto feito = i.servico().Backup(pasta, codec);
        // The leftover was first in the way and then replaced, and the finished backup takes its
        // own snapshot away too.
        QVERIFY(!QFileInfo::exists(i.servico().snapshotPath()));
        QVERIFY(!QFileInfo::exists(pasta + "/tarvo_Backup.bk.partial-Ab12Cd"));
        i.servico().Restore(feito.arquivo, codec);
        QVERIFY(!QFileInfo::exists(i.servico().decodedPath()));

        // A data file that bears the temporary file's name is never taken for one.
        QTemporaryDir outro;
        const QString nome = Cria_Base_Teste(outro.path(), QStringLiteral("fileBack.mdb"));
        BackupService s(nome, {}, outro.path());
        // The snapshot is written and then deleted, so sharing a path with the live file would
        // destroy the data.
        QVERIFY(s.snapshotPath() != nome);
        s.Backup(pasta, codec);
        // Opening it again after the backup shows that the data file is still there with its
        // tables in order.
        QVERIFY(Schema::confere(*Database::open(nome)).isEmpty());
    }

    void compactaSoQuandoSozinha()
    {
        Instalacao i(QStringLiteral("sqlite"));
        // Adding and then deleting 3000 rows leaves a file that is mostly free pages, so there is
        // something to gain from compacting it.
        for (int n = 0; n < 3000; ++n)
            Altera(*i.base, QStringLiteral("MATERIAL COM UMA DESCRIÇÃO BEM LONGA %1").arg(n));
        i.base->Executa(
            QStringLiteral("DELETE FROM produtos WHERE descricao LIKE 'MATERIAL COM%'"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        clsHuffman codec;
        {
            // Another workstation in the middle of a read: the file is left as it is.
            auto outra = Database::open(i.alvo);
            // The open transaction keeps the shared lock that the SELECT takes, until the rollback
            // at the end of this block.
            outra->begin();
            outra->Abre_Consulta(QStringLiteral("SELECT count(*) FROM produtos"));
            const QByteArray antes = Bytes(i.alvo);
            const auto feito = i.servico().Backup(pasta, codec);
            // The backup itself succeeds; only the compacting of the live file is left out.
            QVERIFY(!feito.compactada);
            QCOMPARE(Bytes(i.alvo), antes);
            outra->rollback();
        }
        // Measured after the block has closed the second connection, so only the program's own
        // idle connection is left on the file.
        const qint64 tamanho = QFileInfo(i.alvo).size();
        const QString conteudo = Conteudo(*i.base);
        const auto feito = i.servico().Backup(pasta, codec);
        QVERIFY(feito.compactada);
        QVERIFY(QFileInfo(i.alvo).size() < tamanho);
        QCOMPARE(Conteudo(*i.base), conteudo);
    }

    void falhaDeGravacao()
    {
        Instalacao i(QStringLiteral("sqlite"));
        clsHuffman codec;
        try {
            // filePath only builds the text of the path, so neither folder exists when the backup
            // tries to write.
            i.servico().Backup(i.dir.filePath(QStringLiteral("nao/existe")), codec);
            QFAIL("a backup into a missing folder succeeded");
        } catch (const BackupError& e) {
            // The kind tells a block that could not be written from other failures; the message
            // then has to name the folder.
            QCOMPARE(e.kind(), BackupError::Codec);
            // In the program's words whatever the system's language.
            QVERIFY2(e.message().contains(u"Não foi possível gravar o arquivo") &&
                         e.message().contains(u"nao/existe não existe"),
                     qPrintable(e.message()));
        }
        // The failure comes when a snapshot may already have been made, so the cleanup has to run
        // on the error path as well.
        QVERIFY(!QFileInfo::exists(i.servico().snapshotPath()));
    }

    // Each damaged or foreign backup is refused, and the live file is byte for byte as it was.
    void recusaDanificados_data()
    {
        QTest::addColumn<QString>("caso");
        // Whether a .sha256 file stands beside the block. Where it is false, the refusal has to
        // come from the codec or from the checks on the data itself.
        QTest::addColumn<bool>("comSoma");
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("empty") << "empty" << false;
        QTest::newRow("junk") << "junk" << false;
        QTest::newRow("stored junk") << "stored junk" << false;
        QTest::newRow("flipped bits, with .sha256") << "flip" << true;
        QTest::newRow("flipped bits in the header") << "flip header" << true;
        QTest::newRow("truncated") << "truncate" << false;
        QTest::newRow("checksum of another backup") << "other sha" << true;
        QTest::newRow("malformed .sha256") << "bad sha" << true;
        QTest::newRow("a data file of another program") << "foreign" << false;
        QTest::newRow("a text file") << "text" << false;
        // Damage only part of the integrity check sees: index against rows, the free list,
        // pages no tree owns.
        QTest::newRow("an index that disagrees with its table") << "index" << false;
        QTest::newRow("a damaged free-list page") << "free list" << false;
        QTest::newRow("pages no tree owns") << "orphan pages" << false;
    }
    void recusaDanificados()
    {
        QFETCH(QString, caso);
        QFETCH(bool, comSoma);
        Instalacao i(QStringLiteral("sqlite"));
        const QString pasta = i.pasta(QStringLiteral("bk"));
        clsHuffman codec;
        const auto feito = i.servico().Backup(pasta, codec);
        // A good block and its checksum, made first; most of the damaged cases are derived from
        // these two.
        const QByteArray bom = Bytes(feito.arquivo);
        const QByteArray soma = Bytes(feito.arquivo + ".sha256");

        std::vector<QByteArray> blocos;
        // Encodes bad data properly, so that the codec accepts the block and the refusal has to
        // come from the checks after decoding. The argument is taken by value because EncodeByte
        // works in place.
        auto bloco = [&](QByteArray dados) {
            codec.EncodeByte(dados);
            return dados;
        };
        // A fixed seed gives the same bytes at each run, so a failing block can be produced again.
        QRandomGenerator rnd(42);
        if (caso == u"empty") {
            blocos.push_back({});
        } else if (caso == u"junk") {
            QByteArray j(5000, Qt::Uninitialized);
            for (char& c : j)
                c = char(rnd.bounded(256));
            blocos.push_back(j);
        } else if (caso == u"stored junk") {
            // Opens with the same "HE" as a real block, so a look at those two letters is not
            // enough to refuse it.
            blocos.push_back("HE0\r" + QByteArray(3000, 'x'));
        } else if (caso == u"flip") {
            for (int n = 0; n < 60; ++n) {
                QByteArray b = bom;
                const qsizetype pos = rnd.bounded(qint64(b.size()));
                // Shifting 1 by 0 to 7 places sets one bit, so each of the 60 blocks differs from
                // the good one in a single bit.
                b[pos] = char(b[pos] ^ (1 << rnd.bounded(8)));
                blocos.push_back(b);
            }
        } else if (caso == u"flip header") {
            // Goes through the first 12 bytes one at a time, changing the same bit in each.
            for (int pos = 0; pos < 12; ++pos) {
                QByteArray b = bom;
                b[pos] = char(b[pos] ^ 0x10);
                blocos.push_back(b);
            }
        } else if (caso == u"truncate") {
            // The cuts run from a single byte to a block that lacks only its last one, so they
            // fall in the header, in the middle and at the very end.
            for (qsizetype n : {qsizetype(1), qsizetype(4), qsizetype(9), qsizetype(100),
                                bom.size() / 3, bom.size() / 2, bom.size() - 100, bom.size() - 1})
                blocos.push_back(bom.left(n));
        } else if (caso == u"other sha") {
            // The block is a sound backup of other data, so only its disagreement with the first
            // backup's checksum can get it refused.
            Altera(*i.base, QStringLiteral("OUTRO"));
            QTemporaryDir d;
            const auto outro = i.servico().Backup(d.path(), codec);
            blocos.push_back(Bytes(outro.arquivo));
        } else if (caso == u"bad sha") {
            // The block is perfect here; the unreadable checksum file is the only reason to refuse
            // it.
            blocos.push_back(bom);
        } else if (caso == u"foreign") {
            QTemporaryDir d;
            const QString f = d.filePath(QStringLiteral("outro.db"));
            {
                // The inner scope destroys the db handle before removeDatabase, which Qt requires:
                // no handle to a connection may be alive when it is removed.
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("outro"));
                db.setDatabaseName(f);
                QVERIFY(db.open());
                QSqlQuery(db).exec(QStringLiteral("CREATE TABLE clientes (id INTEGER, nome TEXT)"));
                QSqlQuery(db).exec(QStringLiteral("INSERT INTO clientes VALUES (1, 'x')"));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("outro"));
            // A valid SQLite file, so the refusal has to come from its tables not being the
            // program's.
            blocos.push_back(bloco(Bytes(f)));
        } else if (caso == u"index" || caso == u"free list" || caso == u"orphan pages") {
            QTemporaryDir d;
            const QString f = d.filePath(QStringLiteral("copia.mdb"));
            QByteArray dados = bom;
            codec.DecodeByte(dados);
            QVERIFY(Grava(f, dados));
            {
                QSqlDatabase db =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("copia"));
                db.setDatabaseName(f);
                QVERIFY(db.open());
                QSqlQuery q(db);
                if (caso == u"index") {
                    QVERIFY(q.exec(QStringLiteral("PRAGMA writable_schema = ON")));
                    // Only the definition changes. The entries in the index still hold dates while
                    // the schema now says they are balances, so both look well formed and only
                    // comparing them with the rows shows the damage.
                    QVERIFY(q.exec(QStringLiteral(
                        "UPDATE sqlite_master SET sql = 'CREATE INDEX produtos_data_cadastro ON "
                        "produtos (Saldo_Atual)' WHERE name = 'produtos_data_cadastro'")));
                } else {
                    // Free pages, left by a dropped table.
                    QVERIFY(q.exec(QStringLiteral("CREATE TABLE lixo (x BLOB)")));
                    // 100 blobs of 3000 bytes take about 300000 bytes, so the DROP below leaves
                    // dozens of free pages.
                    QVERIFY(q.exec(QStringLiteral(
                        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i "
                        "< 100) INSERT INTO lixo SELECT randomblob(3000) FROM n")));
                    QVERIFY(q.exec(QStringLiteral("DROP TABLE lixo")));
                }
                q.finish();
                // Closed before the bytes are read again, so that the file on disk is complete.
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("copia"));
            dados = Bytes(f);
            // SQLite stores its header numbers with the highest byte first: 00 00 01 02 reads as
            // 258.
            auto be32 = [&](qsizetype at) {
                return quint32(quint8(dados[at])) << 24 | quint32(quint8(dados[at + 1])) << 16 |
                       quint32(quint8(dados[at + 2])) << 8 | quint32(quint8(dados[at + 3]));
            };
            if (caso == u"free list") {
                // The header keeps the page size in two bytes at offset 16: 10 00 is 4096, while
                // the value 1 stands for 65536, which two bytes cannot hold.
                const quint32 pagina = quint32(quint8(dados[16])) << 8 | quint8(dados[17]);
                const quint32 tronco = be32(32);
                // Offset 32 names the first trunk page of the free list and offset 36 counts its
                // pages. Both must be set, or there would be nothing to damage.
                QVERIFY(tronco > 1 && be32(36) > 0);
                // The trunk page's leaf count, far beyond what a page holds.
                const qsizetype at = qsizetype(tronco - 1) * (pagina == 1 ? 65536 : pagina) + 4;
                // With trunk page 40 and 4096-byte pages the position is 39 * 4096 + 4 = 159748.
                // Writing 0x7f into the highest byte makes the count more than two thousand
                // million.
                dados[at] = char(0x7f);
            } else if (caso == u"orphan pages") {
                QVERIFY(be32(36) > 0);
                // Clears the trunk pointer and the count together, so the header claims no free
                // pages. The pages are still in the file, but neither a tree nor the free list
                // accounts for them.
                dados.replace(32, 8, QByteArray(8, '\0'));
            }
            blocos.push_back(bloco(dados));
        } else if (caso == u"text") {
            blocos.push_back(
                bloco(QByteArray("Lembre-se de efetuar backup todos os dias\n").repeated(200)));
        }

        Altera(*i.base, QStringLiteral("DEPOIS"));
        // Taken after a change made since the backup, so even a sound block restored by mistake
        // would alter these bytes.
        const QByteArray vivo = Bytes(i.alvo);
        const QString arquivo = pasta + "/tarvo_Backup.bk";
        if (caso == u"missing") {
            QFile::remove(arquivo);
            QFile::remove(arquivo + ".sha256");
            // One empty entry makes the loop run once; for this case nothing is written to disk.
            blocos.push_back({});
        }
        for (const QByteArray& b : blocos) {
            if (caso != u"missing") {
                // The block and its checksum file are written anew for each variant, so one round
                // leaves nothing for the next.
                QVERIFY(Grava(arquivo, b));
                if (!comSoma)
                    QFile::remove(arquivo + ".sha256");
                else if (caso == u"bad sha")
                    QVERIFY(Grava(arquivo + ".sha256", "not a checksum\n"));
                else
                    QVERIFY(Grava(arquivo + ".sha256", soma));
            }
            try {
                // Without a .sha256 the user chose to go on: the other checks hold alone.
                i.servico().Restore(arquivo, codec, !comSoma);
                QFAIL("a damaged backup was restored");
            } catch (const BackupError& e) {
                // QFAIL above returns from the slot without throwing, so only a refusal by the
                // service gets here, and it must have something to tell the user.
                QVERIFY(!e.message().isEmpty());
            }
            // Checked after each variant and not once at the end, so the block that did the harm
            // is the one that stops the loop.
            QVERIFY(Bytes(i.alvo) == vivo);
            QVERIFY(!QFileInfo::exists(i.servico().decodedPath()));
        }
        // The program's own connection goes on working.
        QVERIFY(
            i.base
                ->Abre_Consulta(QStringLiteral("SELECT * FROM produtos WHERE descricao = 'DEPOIS'"))
                .found());
    }

    // A backup's stored queries are not run: a file of an older version, one whose queries
    // were changed or emptied, is restored with this version's own.
    void restauraComAsConsultasDoPrograma_data()
    {
        // An SQL statement run on the old file before it is encoded, to leave its stored queries
        // in the state the row describes.
        QTest::addColumn<QString>("mudanca");
        QTest::newRow("older version, a query missing")
            << "DELETE FROM tarvo_consultas WHERE nome = 'SP_Historico_INC'";
        QTest::newRow("a query of another origin")
            << "UPDATE tarvo_consultas SET texto = 'DELETE FROM produtos' WHERE nome = "
               "'SP_Historico_INC'";
        QTest::newRow("no catalogue") << "DELETE FROM tarvo_consultas";
    }
    // Builds the backup by hand from a second data file, since the service would only back up a
    // catalogue that is already current.
    void restauraComAsConsultasDoPrograma()
    {
        QFETCH(QString, mudanca);
        Instalacao i(QStringLiteral("sqlite"));
        QTemporaryDir d;
        const QString f = Cria_Base_Teste(d.path(), QStringLiteral("antiga.mdb"), true);
        {
            // The scope closes the connection before the file is read as bytes below.
            auto antiga = Database::open(f);
            // Marks the old file's data, so the test can tell that its rows arrived although its
            // queries were not taken over.
            Altera(*antiga, QStringLiteral("DA VERSAO ANTIGA"));
            antiga->Executa(mudanca);
        }
        QByteArray bloco = Bytes(f);
        clsHuffman codec;
        codec.EncodeByte(bloco);
        const QString arquivo = i.pasta(QStringLiteral("bk")) + "/tarvo_Backup.bk";
        QVERIFY(Grava(arquivo, bloco));
        // No .sha256 was written for this block, so the last argument allows a restore without
        // one.
        i.servico().Restore(arquivo, codec, true);
        // Opened afresh, so what is examined is the file as the restore left it.
        auto depois = Database::open(i.alvo);
        QVERIFY(depois
                    ->Abre_Consulta(QStringLiteral(
                        "SELECT * FROM produtos WHERE descricao = 'DA VERSAO ANTIGA'"))
                    .found());
        // Nothing left to bring in line: the restored file holds the program's queries.
        QVERIFY(!Schema::alinhaCatalogo(*depois));
    }
};

// Runs under a QCoreApplication, so no display is needed. The moc output is included after it
// because the class with Q_OBJECT is defined in a .cpp and not in a header.
QTEST_GUILESS_MAIN(TstBackupService)
#include "tst_backup_service.moc"
