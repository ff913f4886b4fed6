#include "AdminRun.h"
#include "BackupTest.h"

#include "data/Schema.h"
#include "maintenance/backup/BackupFolder.h"
#include "maintenance/backup/Sha256.h"
#include "maintenance/clsHuffman.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>
#include <algorithm>

namespace {

// Kills per operation, at moments spread over the whole work.
constexpr int Vezes = 125;

// The content the checks compare, cheap enough to read after every kill: every value of every
// table in key order (the backup history aside, which a finished backup adds to).
QString Marca(Database& base)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    QStringList tabelas;
    QSqlQuery t(base.connection());
    t.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                          "'sqlite_%' AND name <> 'historico_backup' ORDER BY name"));
    while (t.next())
        tabelas << t.value(0).toString();
    for (const QString& tabela : tabelas) {
        QSqlQuery q(base.connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(tabela));
        h.addData(tabela.toUtf8());
        while (q.next())
            for (int c = 0; c < q.record().count(); ++c)
                h.addData(q.value(c).toString().toUtf8() + '\x1f');
    }
    return QString::fromLatin1(h.result().toHex());
}

QString Marca(const QString& arquivo)
{
    auto base = Database::open(arquivo);
    return Marca(*base);
}

// A file big enough that the work takes a while, so the kills land all along it.
void Engorda(Database& base, int linhas, int repete = 4)
{
    Transaction t(base);
    for (int n = 0; n < linhas; ++n)
        base.Executa(
            QStringLiteral(
                "INSERT INTO produtos (descricao, Categoria, unidade, "
                "Saldo_Atual, Saldo_Base, Valor, obs) VALUES (:d, 'Limpeza', 'UN', 0, 0, "
                ":v, :o)"),
            {{QStringLiteral("d"), QStringLiteral("MATERIAL DE TESTE NÚMERO %1").arg(n)},
             {QStringLiteral("v"), double(n % 1000) / 4},
             {QStringLiteral("o"), QStringLiteral("observação %1 ").repeated(repete).arg(n)}});
    t.commit();
}

} // namespace

// tarvo-admin backup and restore killed (SIGKILL) at random moments: the data always opens,
// passes its checks and holds the old or the new content; the backup file is the old one or a
// complete new one.
class TstBackupCrash : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString alvo_;
    QString pasta_;

    QProcess* inicia(const QStringList& args)
    {
        auto* p = new QProcess;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARVO_HOME"), home_.path());
        p->setProcessEnvironment(env);
        p->start(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-admin"),
                 args + QStringList{QStringLiteral("--database"), alvo_});
        p->waitForStarted();
        return p;
    }

    // Runs to the end; its duration in microseconds.
    qint64 mede(const QStringList& args)
    {
        QElapsedTimer t;
        t.start();
        std::unique_ptr<QProcess> p(inicia(args));
        p->waitForFinished(60000);
        [&] { QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData()); }();
        return t.nsecsElapsed() / 1000;
    }

    // Killed after `micros`; true when it had ended by itself.
    bool mata(const QStringList& args, qint64 micros)
    {
        std::unique_ptr<QProcess> p(inicia(args));
        QThread::usleep(quint64(micros % 1000));
        const bool terminou = p->waitForFinished(int(micros / 1000));
        p->kill();
        p->waitForFinished(60000);
        return terminou && p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0;
    }

    void confereBase(const QStringList& aceitos)
    {
        auto base = Database::open(alvo_);
        const QString agora = Marca(*base);
        QVERIFY2(aceitos.contains(agora), "the data holds neither the old nor the new content");
        const Saida check = Admin(home_.path(), {QStringLiteral("check"), alvo_});
        QVERIFY2(check.codigo == 0, qPrintable(check.out + check.err));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Grava(home_.filePath(QStringLiteral("tarvo.conf")),
                      "[security]\npbkdf2_iterations=1000\n"));
        alvo_ = Cria_Base_Teste(home_.path(), QStringLiteral("tarvo.mdb"), true);
        Engorda(*Database::open(alvo_), 4000);
        pasta_ = home_.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta_);
    }

    void backupInterrompido()
    {
        const QString arquivo = BackupFolder::arquivo(pasta_);
        const QStringList args = {QStringLiteral("backup"), pasta_};
        // The middle of three runs: one slowed by a loaded machine would put most moments after
        // the end of the work.
        qint64 vezes[] = {mede(args), mede(args), mede(args)};
        std::sort(std::begin(vezes), std::end(vezes));
        const qint64 duracao = vezes[1];
        qInfo("a backup takes %lld ms", duracao / 1000);
        QRandomGenerator rnd(15);
        clsHuffman codec;
        int mortos = 0;
        for (int vez = 0; vez < Vezes; ++vez) {
            const QByteArray antigo = Bytes(arquivo);
            Altera(*Database::open(alvo_), QStringLiteral("BACKUP %1").arg(vez));
            const QString conteudo = Marca(alvo_);
            if (!mata(args, rnd.bounded(duracao)))
                ++mortos;
            confereBase({conteudo});
            const QByteArray agora = Bytes(arquivo);
            // Any checksum beside the file, old or new, is the file's own.
            const QString soma = BackupFolder::sha256De(arquivo);
            if (QFileInfo::exists(soma))
                QCOMPARE(Sha256::parse(Bytes(soma)), Sha256::of(agora));
            if (agora == antigo)
                continue;
            // A new file is a whole backup of the data as it was.
            QByteArray bloco = agora;
            codec.DecodeByte(bloco);
            QTemporaryDir d;
            QVERIFY(Grava(d.filePath(QStringLiteral("x.mdb")), bloco));
            QCOMPARE(Marca(d.filePath(QStringLiteral("x.mdb"))), conteudo);
        }
        qInfo("backup killed %d times of %d", mortos, Vezes);
        // The moments span a typical run, so they reach the very end of the work; some land
        // after it.
        QVERIFY2(mortos >= Vezes / 4, "too few kills landed inside the work");
    }

    void restoreInterrompido_data()
    {
        QTest::addColumn<int>("linhas"); // added to the file first
        QTest::addColumn<int>("mortes");
        QTest::newRow("a small file") << 0 << Vezes;
        // Its pages reach the data file before the restore commits.
        QTest::newRow("a file larger than a restore's cache") << 12000 << Vezes / 5;
    }
    void restoreInterrompido()
    {
        QFETCH(int, linhas);
        QFETCH(int, mortes);
        if (linhas > 0) {
            Engorda(*Database::open(alvo_), linhas, 40);
            QVERIFY(QFileInfo(alvo_).size() > 8 << 20);
        }
        // Two backups of different content, restored in turn.
        QStringList arquivos, conteudos;
        for (int n = 0; n < 2; ++n) {
            Altera(*Database::open(alvo_), QStringLiteral("RESTORE %1").arg(n));
            const QString pasta = home_.filePath(QStringLiteral("fonte%1").arg(n));
            QDir().mkpath(pasta);
            mede({QStringLiteral("backup"), pasta});
            arquivos << BackupFolder::arquivo(pasta);
            conteudos << Marca(alvo_);
        }
        qint64 vezes[] = {mede({QStringLiteral("restore"), arquivos[0]}),
                          mede({QStringLiteral("restore"), arquivos[1]}),
                          mede({QStringLiteral("restore"), arquivos[0]})};
        std::sort(std::begin(vezes), std::end(vezes));
        const qint64 duracao = vezes[1];
        qInfo("a restore takes %lld ms", duracao / 1000);
        QString atual = conteudos[0];
        QRandomGenerator rnd(16);
        int mortos = 0;
        for (int vez = 0; vez < mortes; ++vez) {
            const int n = vez % 2 == 0 ? 1 : 0;
            if (!mata({QStringLiteral("restore"), arquivos[n]}, rnd.bounded(duracao)))
                ++mortos;
            confereBase({atual, conteudos[n]});
            atual = Marca(alvo_);
        }
        qInfo("restore killed %d times of %d", mortos, mortes);
        // The moments span a typical run, so they reach the very end of the work; some land
        // after it.
        QVERIFY2(mortos >= mortes / 4, "too few kills landed inside the work");
        // Whatever was left behind, the next run goes through.
        QCOMPARE(mede({QStringLiteral("restore"), arquivos[1]}) > 0, true);
        QCOMPARE(Marca(alvo_), conteudos[1]);
    }
};

QTEST_GUILESS_MAIN(TstBackupCrash)
#include "tst_backup_crash.moc"
