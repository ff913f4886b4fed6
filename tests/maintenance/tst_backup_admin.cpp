/*
 * Runs tarvo-admin against temporary databases and judges it by exit code, messages and what is
 * left on disk. Most tests follow one path: create a database, back it up, change or damage
 * something, run the program again, then compare the data's content or the files' raw bytes with a
 * snapshot taken earlier. Successful restores are compared by content, refused ones byte for byte,
 * since a refusal must not write at all. The home directory with the configuration is shared by
 * the tests, while data and backup folders are made anew for each run of a test.
 */
#include "AdminRun.h"
#include "BackupTest.h"

#include "maintenance/backup/BackupFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// An AddressSanitizer build's tarvo-admin must load its runtime first, so it refuses a preloaded
// library.
#if defined(__SANITIZE_ADDRESS__)
#define TARVO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// GCC announces the sanitizer with __SANITIZE_ADDRESS__, Clang through __has_feature. The feature
// test sits in an #if of its own because a preprocessor without __has_feature could not parse it,
// even behind a defined() on the same line.
#define TARVO_ASAN 1
#endif
#endif

// tarvo-admin backup and restore, as a scheduled job runs them.
class TstBackupAdmin : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    // Qt Test calls this before the other slots and runs none of them if it fails, so no test
    // starts without the configuration in home_.
    void initTestCase()
    {
        QVERIFY(Grava(home_.filePath(QStringLiteral("tarvo.conf")),
                      "[security]\npbkdf2_iterations=1000\n"));
    }

    // Without --database: the data rede.ini names, not the default file beside the program.
    void usaABaseConfigurada()
    {
        QTemporaryDir dados;
        // A decoy: it lies in home_ while the file rede.ini names lies in another directory. A
        // restore that ignored rede.ini would change this one, which the byte comparison at the
        // end would show.
        const QString padrao = Cria_Base_Teste(home_.path());
        const QString loja = Cria_Base_Teste(dados.path(), QStringLiteral("loja.mdb"), true);
        QVERIFY(Grava(home_.filePath(QStringLiteral("rede.ini")),
                      "[Geral]\nCaminho=" + loja.toUtf8() + "\n"));
        const QString conteudo = Conteudo(*Database::open(loja));
        const QString pasta = dados.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);

        const Saida b = Admin(home_.path(), {QStringLiteral("backup"), pasta});
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        QVERIFY2(b.out.contains(loja), qPrintable(b.out));
        // The backup records itself in the database it copied, so the single row also proves which
        // file was used. Caminho holds the folder as given on the command line, not the path of
        // the backup file inside it.
        const Rows h =
            Database::open(loja)->Abre_Consulta(QStringLiteral("SELECT * FROM historico_backup"));
        QCOMPARE(h.count(), 1);
        QCOMPARE(h.first().text(u"Usuario"), QStringLiteral("tarvo-admin"));
        QCOMPARE(h.first().text(u"Caminho"), pasta);

        // Makes the data differ from the backup; without this a restore that did nothing would
        // pass the content comparison.
        Database::open(loja)->Executa(QStringLiteral("DELETE FROM produtos"));
        // Taken just before the restore, so the comparison covers that run alone; for the backup,
        // the evidence is the history row in loja.
        const QByteArray antes = Bytes(padrao);
        const Saida r =
            Admin(home_.path(), {QStringLiteral("restore"), BackupFolder::arquivo(pasta)});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(loja)), conteudo);
        QCOMPARE(Bytes(padrao), antes);
        // home_ outlives this test, and a rede.ini left there would point later runs at a
        // directory that is deleted with dados.
        QFile::remove(home_.filePath(QStringLiteral("rede.ini")));
        QFile::remove(padrao);
    }

    void outraBase_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::newRow("sqlite") << "sqlite";
        QTest::newRow("postgres") << "postgres";
    }
    // Runs once per engine and names the target with --database: a file path for SQLite, or the
    // string Cria_Base_Postgres returns. The backup and restore steps are the same for both.
    void outraBase()
    {
        QFETCH(QString, engine);
        QTemporaryDir dir;
        // The PostgreSQL name must not collide with that of another run. Id128 prints the UUID as
        // 32 hex digits without braces or hyphens, which gives "a_" plus 32 characters.
        const QString alvo =
            engine == u"sqlite"
                ? Cria_Base_Teste(dir.path(), QStringLiteral("x.mdb"), true)
                : Cria_Base_Postgres(
                      QStringLiteral("a_") + QUuid::createUuid().toString(QUuid::Id128), true);
        // An empty name means no database could be had, so the row is skipped rather than failed.
        // This must come before the first Database::open of alvo.
        if (alvo.isEmpty())
            QSKIP("no PostgreSQL server in this run");
        const QString conteudo = Conteudo(*Database::open(alvo));
        const Saida b = Admin(home_.path(), {QStringLiteral("backup"), dir.path(),
                                             QStringLiteral("--database"), alvo});
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        Altera(*Database::open(alvo), QStringLiteral("DEPOIS"));
        const Saida r =
            Admin(home_.path(), {QStringLiteral("restore"), BackupFolder::arquivo(dir.path()),
                                 QStringLiteral("--database"), alvo});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudo);
    }

    // Five backups with --keep 3 must leave three dated copies, those of "VEZ 2", "VEZ 3" and "VEZ
    // 4". Each round stores different content, so restoring a copy tells which round it came from.
    void mantemAsUltimas()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        const QString pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);
        QStringList conteudos;
        for (int n = 0; n < 5; ++n) {
            Altera(*Database::open(alvo), QStringLiteral("VEZ %1").arg(n));
            conteudos << Conteudo(*Database::open(alvo));
            const Saida b =
                Admin(home_.path(), {QStringLiteral("backup"), pasta, QStringLiteral("--keep"),
                                     QStringLiteral("3"), QStringLiteral("--database"), alvo});
            QVERIFY2(b.codigo == 0, qPrintable(b.err));
        }
        // The checks below depend on the order of this list, oldest first: first() must restore to
        // conteudos[2], and last() must equal the undated file byte for byte.
        const QStringList datados = BackupFolder::datados(pasta);
        QCOMPARE(datados.size(), 3);
        // The oldest kept is the third backup; the newest is tarvo_Backup.bk's twin.
        QCOMPARE(Bytes(datados.last()), Bytes(BackupFolder::arquivo(pasta)));
        const Saida r = Admin(home_.path(), {QStringLiteral("restore"), datados.first(),
                                             QStringLiteral("--database"), alvo});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudos[2]);
    }

    // The last good backup stays when the data is damaged or not Tarvo's: nothing in the folder
    // changes. A file without free pages is checked as it stands, one with free pages through
    // its compacted copy.
    void dadosRuinsNaoSubstituemOBackup_data()
    {
        // como is the damage Estraga applies, livres asks it for a file with free pages, and
        // mensagem is a fragment that must appear in the error output.
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("livres");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("a page zeroed") << "pagina zerada" << false << "integridade";
        // Same damage as the row above but another message: with free pages the failure comes
        // while the compacted copy is made, and the fragment is from SQLite's "database disk image
        // is malformed".
        QTest::newRow("a page zeroed, free pages") << "pagina zerada" << true << "malformed";
        QTest::newRow("another program's file")
            << "outro programa" << false << "não é um arquivo de dados do Tarvo";
        QTest::newRow("empty file") << "vazio" << false << "não é um arquivo de dados do Tarvo";
        QTest::newRow("a search key changed")
            << "chave trocada" << false << "a chave de busca não confere";
        QTest::newRow("a search key changed, free pages")
            << "chave trocada" << true << "a chave de busca não confere";
        // This row and the next cover both ways a table and its index can disagree: an entry too
        // few and an entry too many. The fragments are the wording of SQLite's own integrity
        // check, so they depend on the SQLite library in use.
        QTest::newRow("a material without its index entry")
            << "entrada a menos" << false << "missing from index produtos_descricao_chave";
        QTest::newRow("an index entry of a material that is gone")
            << "entrada a mais" << false << "wrong # of entries in index produtos_descricao_chave";
    }
    void dadosRuinsNaoSubstituemOBackup()
    {
        QFETCH(QString, como);
        QFETCH(bool, livres);
        QFETCH(QString, mensagem);
        QTemporaryDir dir;
        // A good backup has to exist first; the damaged file is then backed up into the same
        // folder, where a missed check would overwrite it.
        const QString boa = Cria_Base_Teste(dir.path(), QStringLiteral("boa.mdb"), true);
        const QString pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);
        const Saida b = Admin(home_.path(),
                              {QStringLiteral("backup"), pasta, QStringLiteral("--database"), boa});
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        const QString arquivo = BackupFolder::arquivo(pasta);
        const QByteArray backup = Bytes(arquivo);
        const QByteArray soma = Bytes(BackupFolder::sha256De(arquivo));

        const QString ruim = dir.filePath(QStringLiteral("ruim.mdb"));
        QVERIFY(Estraga(ruim, como, livres));
        // Guards the test itself: if Estraga left no free pages, the row would quietly take the
        // path of the rows without them and prove nothing about the compacted copy.
        if (livres)
            QVERIFY(Database::open(ruim)
                        ->Abre_Consulta(QStringLiteral("PRAGMA freelist_count"))
                        .first()
                        .value(u"freelist_count")
                        .toInt() > 0);
        const Saida s = Admin(
            home_.path(), {QStringLiteral("backup"), pasta, QStringLiteral("--database"), ruim});
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
        QCOMPARE(Bytes(arquivo), backup);
        QCOMPARE(Bytes(BackupFolder::sha256De(arquivo)), soma);
        // The exact listing, hidden files included, also catches a partial file left by the
        // refused run. QDir sorts by name by default, so the expected names must stay in that
        // order.
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("tarvo_Backup.bk"),
                              QStringLiteral("tarvo_Backup.bk.sha256")}));
        // The check says the same of the file.
        const Saida k = Admin(home_.path(), {QStringLiteral("check"), ruim});
        QCOMPARE(k.codigo, 1);
    }

    // Only Tarvo's data is replaced by a restore.
    void restauraSoEmBaseDoTarvo_data()
    {
        QTest::addColumn<QString>("como");
        QTest::newRow("another program's file") << "outro programa";
        QTest::newRow("empty file") << "vazio";
    }
    // The backup given to restore is a good one with its checksum, so the refusal can only come
    // from the target. The target must keep its bytes even though it holds nothing of Tarvo's.
    void restauraSoEmBaseDoTarvo()
    {
        QFETCH(QString, como);
        QTemporaryDir dir;
        const QString boa = Cria_Base_Teste(dir.path(), QStringLiteral("boa.mdb"), true);
        QCOMPARE(Admin(home_.path(),
                       {QStringLiteral("backup"), dir.path(), QStringLiteral("--database"), boa})
                     .codigo,
                 0);
        const QString outra = dir.filePath(QStringLiteral("outra.mdb"));
        QVERIFY(Estraga(outra, como));
        const QByteArray antes = Bytes(outra);
        const Saida r =
            Admin(home_.path(), {QStringLiteral("restore"), BackupFolder::arquivo(dir.path()),
                                 QStringLiteral("--database"), outra});
        QCOMPARE(r.codigo, 1);
        QVERIFY2(r.err.contains(u"não é um arquivo de dados do Tarvo"), qPrintable(r.err));
        QCOMPARE(Bytes(outra), antes);
    }

    // A backup without its .sha256 is restored only when asked for by name.
    void semSomaSoComOpcao()
    {
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path(), QStringLiteral("x.mdb"), true);
        const QString conteudo = Conteudo(*Database::open(alvo));
        QCOMPARE(Admin(home_.path(),
                       {QStringLiteral("backup"), dir.path(), QStringLiteral("--database"), alvo})
                     .codigo,
                 0);
        const QString arquivo = BackupFolder::arquivo(dir.path());
        // Only the checksum goes; the backup itself stays whole, which is why the second run below
        // can still bring the content back.
        QVERIFY(QFile::remove(BackupFolder::sha256De(arquivo)));
        Altera(*Database::open(alvo), QStringLiteral("DEPOIS"));
        const QByteArray antes = Bytes(alvo);
        // Both restores share these arguments and the second adds just --no-checksum, so the
        // different outcome is due to that option.
        const QStringList args = {QStringLiteral("restore"), arquivo, QStringLiteral("--database"),
                                  alvo};
        const Saida recusado = Admin(home_.path(), args);
        QCOMPARE(recusado.codigo, 1);
        QVERIFY2(recusado.err.contains(u"não tem soma SHA-256") &&
                     recusado.err.contains(u"--no-checksum"),
                 qPrintable(recusado.err));
        QCOMPARE(Bytes(alvo), antes);
        const Saida r = Admin(home_.path(), args + QStringList{QStringLiteral("--no-checksum")});
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        // Even when the option allows it, the output must say that the restore went ahead without
        // a checksum.
        QVERIFY2(r.out.contains(u"sem soma SHA-256"), qPrintable(r.out));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudo);
    }

    // The .sha256 as sha256sum writes or accepts it: capitals, "*name", and a wrong digest in
    // either form refused.
    void formasDaSoma_data()
    {
        // separador stands between digest and file name: two spaces is sha256sum's text form, a
        // space and an asterisk its binary form. certa tells whether the digest is left correct.
        QTest::addColumn<bool>("maiusculas");
        QTest::addColumn<QByteArray>("separador");
        QTest::addColumn<bool>("certa");
        QTest::newRow("capitals") << true << QByteArray("  ") << true;
        QTest::newRow("binary mark") << false << QByteArray(" *") << true;
        QTest::newRow("capitals and binary mark") << true << QByteArray(" *") << true;
        QTest::newRow("capitals, wrong digest") << true << QByteArray("  ") << false;
        QTest::newRow("binary mark, wrong digest") << false << QByteArray(" *") << false;
    }
    void formasDaSoma()
    {
        QFETCH(bool, maiusculas);
        QFETCH(QByteArray, separador);
        QFETCH(bool, certa);
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path(), QStringLiteral("x.mdb"), true);
        const QString conteudo = Conteudo(*Database::open(alvo));
        QCOMPARE(Admin(home_.path(),
                       {QStringLiteral("backup"), dir.path(), QStringLiteral("--database"), alvo})
                     .codigo,
                 0);
        const QString arquivo = BackupFolder::arquivo(dir.path());
        // A SHA-256 digest is 32 bytes, so its hex form is the first 64 characters; the separator
        // and name after it are rebuilt below.
        QByteArray soma = Bytes(BackupFolder::sha256De(arquivo)).left(64);
        // Changes one digit and keeps the digest well formed: '0' becomes '1' and any other digit,
        // such as 'a' or '7', becomes '0'. The refusal is then for a mismatch, not for an
        // unreadable line.
        if (!certa)
            soma[10] = soma[10] == '0' ? '1' : '0';
        if (maiusculas)
            soma = soma.toUpper();
        QVERIFY(Grava(BackupFolder::sha256De(arquivo), soma + separador + "tarvo_Backup.bk\n"));
        Altera(*Database::open(alvo), QStringLiteral("DEPOIS"));
        const QByteArray antes = Bytes(alvo);
        const Saida r = Admin(
            home_.path(), {QStringLiteral("restore"), arquivo, QStringLiteral("--database"), alvo});
        // The wrong-digest rows end here: refused with exit code 1 and the data, already changed
        // to "DEPOIS", left byte for byte as it was.
        if (!certa) {
            QCOMPARE(r.codigo, 1);
            QVERIFY2(r.err.contains(u"SHA-256 não confere"), qPrintable(r.err));
            QCOMPARE(Bytes(alvo), antes);
            return;
        }
        QVERIFY2(r.codigo == 0, qPrintable(r.err));
        QVERIFY2(r.out.contains(u"SHA-256 conferido"), qPrintable(r.out));
        QCOMPARE(Conteudo(*Database::open(alvo)), conteudo);
    }

    // Backup, restore and check leave nothing beside the data (no lock file for other users to
    // trip over), and each removes the copies a killed run left there and in the backup folder.
    void semSobras_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::newRow("backup") << "backup";
        QTest::newRow("restore") << "restore";
        QTest::newRow("check") << "check";
    }
    void semSobras()
    {
        QFETCH(QString, comando);
        QTemporaryDir dir;
        // Data and backups get separate directories so that each listing shows only what was left
        // in that one.
        const QString dados = dir.filePath(QStringLiteral("dados"));
        const QString pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(dados);
        QDir().mkpath(pasta);
        const QString alvo = Cria_Base_Teste(dados, QStringLiteral("loja.mdb"), true);
        QCOMPARE(Admin(home_.path(),
                       {QStringLiteral("backup"), pasta, QStringLiteral("--database"), alvo})
                     .codigo,
                 0);
        // Checked before anything is planted, so a file the backup itself leaves behind is not
        // mistaken for one of the leftovers below.
        QCOMPARE(QDir(dados).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("loja.mdb")});
        // Three leftovers go beside the data and one into the backup folder. They are filled with
        // the bytes of a real database, so they are removed although their content looks valid.
        for (const QString& sobra :
             {QDir(dados).filePath(QStringLiteral("fileBack.mdb")),
              QDir(dados).filePath(QStringLiteral("Tarvo_bk.mdb")),
              QDir(dados).filePath(QStringLiteral("Tarvo_bk.mdb-journal")),
              QDir(pasta).filePath(QStringLiteral("tarvo_Backup.bk.partial-Ab12Cd"))})
            QVERIFY(Grava(sobra, Bytes(alvo)));
        // backup and restore take the database through --database, while check takes it as its
        // plain argument.
        QStringList args{comando};
        if (comando == u"backup")
            args << pasta << QStringLiteral("--database") << alvo;
        else if (comando == u"restore")
            args << BackupFolder::arquivo(pasta) << QStringLiteral("--database") << alvo;
        else
            args << alvo;
        const Saida s = Admin(home_.path(), args);
        QVERIFY2(s.codigo == 0, qPrintable(s.out + s.err));
        QCOMPARE(QDir(dados).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("loja.mdb")});
        // check is never told of the backup folder, so the partial file planted there is outside
        // its reach and the folder is compared for the other two commands only.
        if (comando != u"check")
            QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
                     (QStringList{QStringLiteral("tarvo_Backup.bk"),
                                  QStringLiteral("tarvo_Backup.bk.sha256")}));
    }

    // A byte changed on its way to the disk: the backup read back does not match, and the last
    // good pair stays as it was.
    void lidoDeVoltaNaoConfere()
    {
#ifdef TARVO_ASAN
        QSKIP("the byte-flipping library cannot be preloaded into an AddressSanitizer build of "
              "tarvo-admin (its runtime must come first); run this test in a build without "
              "sanitizers");
#endif
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        const QString pasta = dir.filePath(QStringLiteral("bk"));
        QDir().mkpath(pasta);
        const QStringList args{QStringLiteral("backup"), pasta, QStringLiteral("--database"), alvo};
        const Saida b = Admin(home_.path(), args);
        QVERIFY2(b.codigo == 0, qPrintable(b.err));
        const QString arquivo = BackupFolder::arquivo(pasta);
        const QByteArray backup = Bytes(arquivo);
        const QByteArray soma = Bytes(BackupFolder::sha256De(arquivo));

        // The new backup must differ from the stored one; otherwise keeping the old pair and
        // replacing it could not be told apart by their bytes.
        Altera(*Database::open(alvo), QStringLiteral("DEPOIS"));
        // LD_PRELOAD has the dynamic loader load the shim ahead of the other libraries, so its
        // functions are found first. It is passed to this second run only; the good pair was
        // written without it.
        QProcessEnvironment falha;
        falha.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TARVO_FLIP_SHIM));
        const Saida s = Admin(home_.path(), args, falha);
        QCOMPARE(s.codigo, 1);
        QVERIFY2(s.err.contains(QStringLiteral("não confere com a base de dados ao ser lido de "
                                               "volta; o backup anterior foi mantido")),
                 qPrintable(s.err));
        QCOMPARE(Bytes(arquivo), backup);
        QCOMPARE(Bytes(BackupFolder::sha256De(arquivo)), soma);
        QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("tarvo_Backup.bk"),
                              QStringLiteral("tarvo_Backup.bk.sha256")}));
    }

    void recusas_data()
    {
        // codigo separates two kinds of failure: 2 when the command line itself is wrong, 1 when
        // it is well formed but the work cannot be done. '@' stands for the row's temporary
        // directory, which does not exist yet when these rows are built.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("codigo");
        QTest::newRow("backup without folder") << QStringList{"backup"} << 2;
        QTest::newRow("keep zero") << QStringList{"backup", "@", "--keep", "0"} << 2;
        QTest::newRow("keep not a number") << QStringList{"backup", "@", "--keep", "x"} << 2;
        QTest::newRow("unknown option") << QStringList{"restore", "@", "--force"} << 2;
        QTest::newRow("restore a missing file") << QStringList{"restore", "@/nada.bk"} << 1;
        QTest::newRow("restore junk") << QStringList{"restore", "@/junk.bk"} << 1;
        QTest::newRow("backup into a missing folder") << QStringList{"backup", "@/nao/ha"} << 1;
    }
    void recusas()
    {
        QFETCH(QStringList, args);
        QFETCH(int, codigo);
        QTemporaryDir dir;
        const QString alvo = Cria_Base_Teste(dir.path());
        Grava(dir.filePath(QStringLiteral("junk.bk")), "HE3\rnot really a block");
        // Iterates by reference to edit the list in place: "@/nada.bk" becomes the temporary
        // directory's path followed by "/nada.bk".
        for (QString& a : args)
            a.replace(u'@', dir.path());
        const QByteArray antes = Bytes(alvo);
        // The database is appended to every row, so "backup without folder" runs as backup
        // --database alvo and what it lacks is the folder alone.
        const Saida s = Admin(home_.path(), args + QStringList{QStringLiteral("--database"), alvo});
        QCOMPARE(s.codigo, codigo);
        // A scheduled job has only the exit code and this output to go by, so a refusal must not
        // be silent.
        QVERIFY(!s.err.isEmpty());
        QCOMPARE(Bytes(alvo), antes);
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display. The .moc include
// after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstBackupAdmin)
#include "tst_backup_admin.moc"
