// The ledger's order by material kept out of the saves (SQLite): the card reads the same rows and
// balances whether the tail is merged or not; the merge is idempotent, safe beside saves and
// other merges in other processes, and loses nothing to a crash; its tables refuse changes; a
// file of the version before it is upgraded when opened; the check finds a row of the order table
// missing, extra or altered.
#include "../data/Engines.h"
#include "StockFixture.h"

#include "data/LedgerTables.h"
#include "data/Schema.h"
#include "data/StockCard.h"
#include "data/StockCheck.h"
#include "data/StockIndex.h"
#include "movements/ReceiptSave.h"
#include "support/Workstations.h"

#include <QCoreApplication>
#include <QProcess>
#include <QtTest>
#include <csignal>
#include <cstdio>

namespace {

// One change of a balance in the card tests. The quantity carries its sign, and material is an
// index, 0 or 1, into the test's list of codes rather than a code itself.
struct Passo {
    int dia;  // of November 2026
    int hora; // the clock, which may go back between two changes
    int material;
    const char* quantidade;
};

// Two materials; the change of the 13th is stamped before the 12th's (a clock set back).
const std::vector<Passo> Historia = {
    {1, 8, 0, "10"},  {2, 9, 1, "4"},  {3, 9, 0, "-2"},  {4, 10, 0, "5"},  {5, 11, 1, "-1"},
    {6, 8, 0, "-3"},  {7, 9, 0, "1"},  {8, 10, 1, "2"},  {9, 11, 0, "7"},  {10, 8, 0, "-4"},
    {11, 9, 0, "2"},  {12, 9, 1, "3"}, {7, 7, 0, "6"},   {14, 9, 0, "-5"}, {15, 9, 0, "1"},
    {16, 9, 1, "-2"}, {17, 9, 0, "3"}, {18, 9, 0, "-1"},
};

// The card as the ledger gives it read whole, without the order table or any index.
Ficha_Estoque Referencia(Database& base, const QString& cod, const QDate& de, const QDate& ate)
{
    // Builds the expected card from one plain read of the ledger, so it shares nothing with the
    // order table it is used to judge. Rows follow their stamped moment, but each keeps the
    // balance written when it was saved. With a clock set back, the balances down the card need
    // not add up from row to row.
    Ficha_Estoque f;
    // Adding 0 to cod_mat turns the column into an expression, which keeps the engine from using
    // an index on it. Equal moments are settled by id, the order in which the rows were appended.
    const Rows r = base.Abre_Consulta(
        QStringLiteral("SELECT quando, tipo, documento, quantidade, saldo_apos FROM livro_estoque "
                       "WHERE cod_mat + 0 = :c ORDER BY quando, id"),
        {{QStringLiteral("c"), cod.toLongLong()}});
    // Moments are compared as text. A bare date sorts before the same date with a time, so for the
    // 7th alone the bounds "2026-11-07" and "2026-11-08" take in the whole day, the end being
    // exclusive.
    const QString inicio = de.toString(Qt::ISODate);
    const QString fim = ate.addDays(1).toString(Qt::ISODate);
    for (const auto l : r) {
        const QString quando = l.text(u"quando");
        const Quantity saldo = l.quantity(u"saldo_apos").value_or(Quantity());
        // Each earlier row overwrites the opening, which leaves the balance of the last one before
        // the period. With no earlier row it stays at its default.
        if (quando < inicio)
            f.abertura = saldo;
        else if (quando < fim)
            f.linhas.push_back({quando,
                                l.text(u"tipo"),
                                l.text(u"documento"),
                                0,
                                {},
                                l.quantity(u"quantidade").value_or(Quantity()),
                                saldo});
    }
    // A period without changes closes at the balance it opened with.
    f.fechamento = f.linhas.empty() ? f.abertura : f.linhas.back().saldo;
    return f;
}

// Reads a single number: the first column of the first row. No row at all gives -1, which keeps it
// apart from a count of 0.
qint64 Um(Database& base, const QString& sql)
{
    const Rows r = base.Abre_Consulta(sql);
    return r.found() ? r.first().value(r.fields().value(0)).toLongLong() : -1;
}

// The mark is the highest ledger id already merged into the order table. It is 0 while no merge
// has written one, and so on PostgreSQL unless a test inserts it.
qint64 Marca(Database& base)
{
    return Um(base, QStringLiteral("SELECT COALESCE(MAX(ate), 0) FROM livro_estoque_indexado"));
}

// A receipt of `linhas` lines over materials 1..materiais.
Receipt Nota(int linhas, int materiais, int inicio)
{
    // The lines go round the materials starting at inicio + 1. Nota(3, 12, 5) is materials 6, 7
    // and 8, and Nota(30, 12, 0) passes twice over all twelve and once more over the first six. It
    // counts on a new file numbering its materials from 1.
    Receipt n{QString(), QStringLiteral("1"), QStringLiteral("22/12/2026"), std::nullopt, {}};
    for (int l = 0; l < linhas; ++l)
        n.linhas.push_back(
            {QString::number((inicio + l) % materiais + 1), Q("1,5"), std::nullopt, Money()});
    return n;
}

// A data file with a supplier and `materiais` materials with a balance each.
QString Arquivo_Com_Materiais(const QTemporaryDir& dir, int materiais)
{
    // Gives back the target and not a connection. The one opened here closes on return, and the
    // caller opens its own or hands the target to other processes. The caller's dir must outlive
    // them.
    const QString alvo = novoAlvo(QStringLiteral("sqlite"), dir);
    auto base = Database::open(alvo);
    base->Consulta_Nomeada(QStringLiteral("SP_Fornecedor_Inc"),
                           {{QStringLiteral("pRazao"), QStringLiteral("Casa do EPI Ltda")}},
                           Run::Action);
    // Each registration writes one ledger row, so a file with 12 materials starts with 12 rows,
    // all in the tail. The row counts in the tests below start from that 12.
    for (int m = 0; m < materiais; ++m)
        Novo_Material(*base, QStringLiteral("Material %1").arg(m), Q("100"));
    return alvo;
}

// The workstations of the tests below (this program run again with "--estacao").
int estacao(const QStringList& a)
{
    // The exit code tells the parent what happened: 0 done, 1 an exception, 2 the start signal
    // never came, 3 a merge failed, 4 an unknown mode. The modes "mata" and "fundindo" never
    // return normally, since the process is meant to be killed.
    try {
        const QString modo = a.at(0);
        auto base = Database::open(a.at(1));
        // With a threshold of 1, practically each committed save asks for a merge, which makes
        // merges and saves meet as often as possible.
        if (modo == u"salva" || modo == u"funde") {
            // Saves, each asking the worker for a merge; or merges inline, again and again.
            Define_Cauda_Livro(1);
            const int vezes = a.at(2).toInt();
            if (!Aguarda_Largada())
                return 2;
            // Each round starts one material further on, so the savers keep touching the same
            // twelve materials in shifting order.
            for (int i = 0; i < vezes; ++i) {
                if (modo == u"salva")
                    Em_Transacao(*base, [&] { Grava_Entrada(*base, Nota(7, 12, i)); });
                else
                    Indexa_Livro(*base);
            }
            // Merges asked for by the saves run in a worker. Leaving before they end would cut
            // them off and miss their failures in the count below.
            Espera_Indexacao();
            return Indexacoes_Feitas().falhas == 0 ? 0 : 3;
        }
        if (modo == u"mata") {
            // Killed once the save has committed, before any merge (none asked for, so that it
            // cannot win the race: what a request lost with the process leaves).
            Define_Cauda_Livro(1 << 30);
            Grava_Entrada(*base, Nota(5, 12, 0));
            // SIGKILL cannot be caught, so no destructor or exit handler gets to tidy up or merge
            // anything.
            std::raise(SIGKILL);
        }
        if (modo == u"fundindo") {
            // A long tail, then killed in the middle of its merge.
            Define_Cauda_Livro(1 << 30);
            // The recursive query makes 400000 rows in one statement. Quantity 0 and balance 100
            // agree with material 1's opening balance of 100, so the ledger still reads as a
            // correct running balance.
            base->Executa(
                QStringLiteral("INSERT INTO livro_estoque (quando, cod_mat, quantidade, tipo, "
                               "saldo_apos) SELECT '2026-12-01 10:00:00', 1, 0, 'ENTRADA', 100 "
                               "FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                               "FROM n WHERE i < 400000) SELECT i FROM n)"));
            // Printed only after the rows are stored, so the parent knows that what follows is the
            // merge. The flush is needed because output to a pipe is buffered and would otherwise
            // arrive too late or never.
            std::printf("fundindo\n");
            std::fflush(stdout);
            Indexa_Livro(*base);
            // This second word lets the parent tell a merge that had already ended from one that
            // was interrupted.
            std::printf("fundido\n");
            std::fflush(stdout);
            // Stays alive until killed, so that the parent's kill always ends it, whichever side
            // was faster.
            for (;;)
                QThread::sleep(1);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 4;
}

// Starts one workstation without the common start signal, for the tests that kill it. The process
// belongs to pai. Errors go straight to the test's own output, while standard output stays
// readable for the parent.
QProcess* Estacao_Sozinha(QObject* pai, const QStringList& argumentos)
{
    auto* p = new QProcess(pai);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QCoreApplication::applicationFilePath(),
             QStringList{QStringLiteral("--estacao")} + argumentos);
    return p;
}

} // namespace

// The tests count three things: the ledger's rows, the mark up to which they are merged into the
// order table, and the tail of rows above it. A merge moves the tail into the table and raises the
// mark, and neither may change what the card shows.
class TstLivroOrdem : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

private slots:
    // QtTest calls this once before the first test. The threshold holds for the whole process, so
    // a test that lowers it has to put it back, as trabalhadorFundeDepoisDoCommit does.
    void initTestCase()
    {
        // The merges below are the tests' own (a worker's only where a test asks for one).
        Define_Cauda_Livro(1 << 30);
    }

    void fichaEmCadaEstado_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<int>("fundidos"); // changes merged before the card is read
        QTest::addColumn<QDate>("de");
        QTest::addColumn<QDate>("ate");
        // With 10 of the 18 changes merged, the 13th, stamped on the 7th at 7:00, is still in the
        // tail while the 7th, stamped two hours later that day, is in the order table. The card
        // must then place a tail row in front of a merged one.
        const std::vector<std::pair<const char*, int>> estados = {
            {"tail unmerged", 0}, {"partly merged", 10}, {"merged", int(Historia.size())}};
        const std::vector<std::tuple<const char*, QDate, QDate>> periodos = {
            {"whole month", QDate(2026, 11, 1), QDate(2026, 11, 30)},
            {"across the mark", QDate(2026, 11, 5), QDate(2026, 11, 15)},
            {"after the mark", QDate(2026, 11, 12), QDate(2026, 11, 17)},
            {"a day with a change stamped late", QDate(2026, 11, 7), QDate(2026, 11, 7)},
            {"before everything", QDate(2026, 10, 1), QDate(2026, 10, 31)},
        };
        // Two engines, three states and five periods make 30 cases. On PostgreSQL the three states
        // come out alike, as nothing is merged there.
        for (const char* e : {"sqlite", "postgres"})
            for (const auto& [estado, n] : estados)
                for (const auto& [periodo, de, ate] : periodos)
                    QTest::addRow("%s %s, %s", e, estado, periodo) << e << n << de << ate;
    }
    void fichaEmCadaEstado()
    {
        QFETCH(QString, engine);
        QFETCH(int, fundidos);
        QFETCH(QDate, de);
        QFETCH(QDate, ate);
        auto base = novaBase(engine, dir_);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        // The clock's function holds agora by reference, so assigning to it moves the time of the
        // next change. It starts before November to keep the registrations out of the periods with
        // changes.
        QDateTime agora(QDate(2026, 10, 31), QTime(12, 0));
        base->Define_Relogio([&] { return agora; });
        // A balance of 0 writes no ledger row, so the ledger holds the changes of Historia and
        // nothing else.
        const QStringList materiais = {Novo_Material(*base, QStringLiteral("Luva"), Q("0")),
                                       Novo_Material(*base, QStringLiteral("Bota"), Q("0"))};
        for (size_t i = 0; i < Historia.size(); ++i) {
            // The merge runs before change i is made: with fundidos at 10, changes 1 to 10 are
            // merged and 11 to 18 form the tail. With 0 it runs on an empty ledger.
            if (int(i) == fundidos)
                Indexa_Livro(*base);
            const Passo& p = Historia[i];
            agora = QDateTime(QDate(2026, 11, p.dia), QTime(p.hora, 0));
            // The document number is the change's place in Historia, counted from 1, which lets
            // the checks below name a row by it.
            Soma_Saldo(*base, materiais[p.material], Q(p.quantidade),
                       {Lancamento::Entrada, QString::number(i + 1)});
        }
        // The loop ends before i reaches the size, so the fully merged state needs its merge here.
        if (fundidos == int(Historia.size()))
            Indexa_Livro(*base);
        // Makes sure the state asked for was really reached. Without this, the card could be
        // compared three times in the same state and still pass.
        if (base->engine() == Engine::SQLite)
            QCOMPARE(Cauda_Do_Livro(*base) > 0, fundidos < int(Historia.size()));
        for (const QString& m : materiais) {
            const Ficha_Estoque f = Le_Ficha(*base, m, de, ate);
            const Ficha_Estoque esperada = Referencia(*base, m, de, ate);
            QCOMPARE(f.abertura, esperada.abertura);
            QCOMPARE(f.fechamento, esperada.fechamento);
            // Sizes first, so that the loop below never reads past the end of the expected rows.
            QCOMPARE(f.linhas.size(), esperada.linhas.size());
            for (size_t i = 0; i < f.linhas.size(); ++i) {
                QCOMPARE(f.linhas[i].quando, esperada.linhas[i].quando);
                QCOMPARE(f.linhas[i].documento, esperada.linhas[i].documento);
                QCOMPARE(f.linhas[i].saldo, esperada.linhas[i].saldo);
            }
        }
        // The whole month of the first material, read by hand: the late change sits on the 7th.
        if (de == QDate(2026, 11, 1)) {
            const Ficha_Estoque f = Le_Ficha(*base, materiais[0], de, ate);
            QCOMPARE(f.abertura, Q("0"));
            // Thirteen of the 18 changes are the first material's. Sorted by moment, the 13th
            // lands at index 4 with balance 22, ahead of the 7th with balance 11, and the month
            // still closes at 20.
            QCOMPARE(f.linhas.size(), size_t(13));
            QCOMPARE(f.linhas[4].documento, QStringLiteral("13"));
            QCOMPARE(f.linhas[5].documento, QStringLiteral("7"));
            QCOMPARE(f.fechamento, Saldo(*base, materiais[0]));
        }
        QVERIFY(Confere_Livro(*base).isEmpty());
    }

    // A second merge with nothing new must do nothing, and a later one must take only the rows
    // added since.
    void fusaoIdempotente()
    {
        QTemporaryDir dir;
        auto base = Database::open(Arquivo_Com_Materiais(dir, 12));
        Grava_Entrada(*base, Nota(30, 12, 0));
        const qint64 linhas = Linhas_Livro(*base);
        // The 12 registrations and 30 receipt lines give 42 rows, none of them merged yet.
        QCOMPARE(Cauda_Do_Livro(*base), linhas);
        QCOMPARE(Indexa_Livro(*base), linhas);
        QCOMPARE(Indexa_Livro(*base), 0);
        QCOMPARE(Cauda_Do_Livro(*base), 0);
        // The mark has to stand at the last ledger id. Lower, and rows would be merged twice;
        // higher, and later rows would be skipped.
        QCOMPARE(Marca(*base), Um(*base, QStringLiteral("SELECT MAX(id) FROM livro_estoque")));
        QCOMPARE(Um(*base, QStringLiteral("SELECT COUNT(*) FROM livro_estoque_ordem")), linhas);
        Grava_Entrada(*base, Nota(3, 12, 5));
        // Indexa_Livro returns how many rows it merged. The 42 from before are not counted again.
        QCOMPARE(Indexa_Livro(*base), 3);
        QVERIFY(Confere_Livro(*base).isEmpty());
    }

    void trabalhadorFundeDepoisDoCommit()
    {
        QTemporaryDir dir;
        auto base = Database::open(Arquivo_Com_Materiais(dir, 12));
        // Empties the tail of the 12 registrations, so that the figures compared with the
        // threshold of 20 come from the receipts alone.
        Indexa_Livro(*base);
        Define_Cauda_Livro(20);
        // The counters add up over the whole process, so the test compares with their value at
        // this point.
        const qint64 antes = Indexacoes_Feitas().vezes;
        Grava_Entrada(*base, Nota(12, 12, 0)); // a tail of 12: under the threshold
        Espera_Indexacao();
        QCOMPARE(Indexacoes_Feitas().vezes, antes);
        QCOMPARE(Cauda_Do_Livro(*base), 12);
        {
            // A save that rolls back asks for nothing.
            Transaction t(*base);
            // The Transaction is left without a commit and rolls back at the closing brace, taking
            // the receipt with it. Had its 12 rows counted, the tail would have been 24 and a
            // merge would have been asked for.
            Grava_Entrada(*base, Nota(12, 12, 0));
        }
        Espera_Indexacao();
        QCOMPARE(Indexacoes_Feitas().vezes, antes);
        Grava_Entrada(*base, Nota(12, 12, 0));
        Espera_Indexacao();
        // Put back before the checks, because a failing QCOMPARE leaves the test at once and would
        // keep the low threshold for the tests that follow.
        Define_Cauda_Livro(1 << 30);
        // The second committed receipt brings the tail from 12 to 24, past 20, and that has to
        // cause exactly one merge.
        QCOMPARE(Indexacoes_Feitas().vezes, antes + 1);
        QCOMPARE(Indexacoes_Feitas().falhas, 0);
        QCOMPARE(Cauda_Do_Livro(*base), 0);
        QVERIFY(Confere_Livro(*base).isEmpty());
    }

    void processosSalvamEFundemAoMesmoTempo()
    {
        QTemporaryDir dir;
        const QString alvo = Arquivo_Com_Materiais(dir, 12);
        Estacoes estacoes;
        // Two processes save and one merges without pause. The savers' own workers merge too, so
        // merges also meet each other.
        for (const char* modo : {"salva", "salva", "funde"})
            estacoes.inicia({QString::fromLatin1(modo), alvo, QStringLiteral("40")});
        const QString largada = estacoes.larga();
        QVERIFY2(largada.isEmpty(), qPrintable(largada));
        const QString fim = estacoes.terminam(120000);
        QVERIFY2(fim.isEmpty(), qPrintable(fim));
        auto base = Database::open(alvo);
        // The 12 registrations plus two savers with 40 receipts of 7 lines each make 572 rows.
        // Fewer would mean that a save was lost.
        QCOMPARE(Linhas_Livro(*base), 12 + 2 * 40 * 7);
        const QStringList achados = Confere_Livro(*base);
        QVERIFY2(achados.isEmpty(), qPrintable(achados.join(u'\n')));
        // Takes in whatever tail the processes left. The order table must then hold the same 572
        // entries, none missing and none double.
        Indexa_Livro(*base);
        QCOMPARE(Um(*base, QStringLiteral("SELECT COUNT(*) FROM livro_estoque_ordem")),
                 12 + 2 * 40 * 7);
    }

    void salvaMortaAntesDaFusao()
    {
        QTemporaryDir dir;
        const QString alvo = Arquivo_Com_Materiais(dir, 12);
        QProcess* p = Estacao_Sozinha(this, {QStringLiteral("mata"), alvo});
        QVERIFY(p->waitForFinished(60000));
        // A crash exit proves that the kill took place. A workstation that had failed earlier
        // would have ended normally with an exit code.
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        auto base = Database::open(alvo);
        // The save is there whole; nothing of it is merged, and the card reads it from the tail.
        QCOMPARE(Linhas_Livro(*base), 12 + 5);
        QCOMPARE(Cauda_Do_Livro(*base), 12 + 5);
        // No clock was set in the workstation, so its rows carry the real date and the card is
        // read for today.
        const QDate hoje = QDate::currentDate();
        const Ficha_Estoque f = Le_Ficha(*base, QStringLiteral("1"), hoje, hoje);
        // One of the five lines falls on material 1, so 100 + 1,5. The figure comes from rows that
        // no merge has seen.
        QCOMPARE(f.fechamento, Q("101,5"));
        QVERIFY(Confere_Livro(*base).isEmpty());
        QCOMPARE(Indexa_Livro(*base), 12 + 5);
        // The card must show as many rows after the merge as it did from the tail.
        QCOMPARE(Le_Ficha(*base, QStringLiteral("1"), hoje, hoje).linhas.size(), f.linhas.size());
        QVERIFY(Confere_Livro(*base).isEmpty());
    }

    void mortaDuranteAFusao()
    {
        QTemporaryDir dir;
        const QString alvo = Arquivo_Com_Materiais(dir, 12);
        QProcess* p = Estacao_Sozinha(this, {QStringLiteral("fundindo"), alvo});
        QByteArray saida;
        // Output may come in pieces, so it is gathered until the word is complete. The loop also
        // ends if nothing arrives for a minute or the process stops, and the check after it then
        // fails.
        while (!saida.contains("fundindo") && p->waitForReadyRead(60000))
            saida += p->readAllStandardOutput();
        QVERIFY(saida.contains("fundindo"));
        // Gives the merge a moment to get under way before the kill.
        QThread::msleep(150);
        saida += p->readAllStandardOutput();
        p->kill();
        QVERIFY(p->waitForFinished(10000));
        // "fundido" is not contained in "fundindo", so the two words cannot be mistaken. How far a
        // merge gets in that time depends on the machine, so a finished one skips the test instead
        // of failing it.
        if (saida.contains("fundido"))
            QSKIP("the merge ended before the kill on this machine");
        auto base = Database::open(alvo);
        QVERIFY(Schema::integridade(*base).isEmpty());
        // Nothing of the merge was kept: the mark where it was, the order table as it was.
        QCOMPARE(Marca(*base), 0);
        QCOMPARE(Um(*base, QStringLiteral("SELECT COUNT(*) FROM livro_estoque_ordem")), 0);
        // The next merge starts over and takes in the 12 registrations and the 400000 rows
        // together.
        QCOMPARE(Indexa_Livro(*base), 12 + 400000);
        QVERIFY(Confere_Ordem_Livro(*base).isEmpty());
    }

    void tabelasRecusamAlteracao_data()
    {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("motivo");
        for (const char* e : {"sqlite", "postgres"}) {
            QTest::addRow("%s order updated", e)
                << e << "UPDATE livro_estoque_ordem SET quando = '2000-01-01 00:00:00'"
                << "não se altera";
            QTest::addRow("%s order row deleted", e)
                << e << "DELETE FROM livro_estoque_ordem WHERE id = 1"
                << "não se altera";
            QTest::addRow("%s mark moved back", e)
                << e << "UPDATE livro_estoque_indexado SET ate = ate - 1"
                << "só avança";
            QTest::addRow("%s mark deleted", e) << e << "DELETE FROM livro_estoque_indexado"
                                                << "só avança";
            QTest::addRow("%s a second mark", e)
                << e << "INSERT INTO livro_estoque_indexado (unico, ate) VALUES (2, 1)"
                << "";
        }
    }
    void tabelasRecusamAlteracao()
    {
        QFETCH(QString, engine);
        QFETCH(QString, sql);
        QFETCH(QString, motivo);
        auto base = novaBase(engine, dir_);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        // Two registrations give ledger rows 1 and 2. The delete of id 1 and the checks for 2 at
        // the end rest on that.
        Novo_Material(*base, QStringLiteral("Luva"), Q("5"));
        Novo_Material(*base, QStringLiteral("Bota"), Q("2"));
        // PostgreSQL never merges: its rows as a migration from SQLite would bring them.
        if (base->engine() == Engine::SQLite)
            Indexa_Livro(*base);
        else {
            base->Executa(QStringLiteral("INSERT INTO livro_estoque_ordem (cod_mat, quando, id) "
                                         "SELECT cod_mat, quando, id FROM livro_estoque"));
            base->Executa(QStringLiteral("INSERT INTO livro_estoque_indexado (unico, ate) SELECT "
                                         "1, MAX(id) FROM livro_estoque"));
        }
        try {
            base->Executa(sql);
            QFAIL("the statement was taken");
        } catch (const DbError& e) {
            // The reason is compared so that the refusal is known to come from the intended rule.
            QVERIFY2(e.texto().contains(motivo), qPrintable(e.texto()));
        }
        QCOMPARE(Um(*base, QStringLiteral("SELECT COUNT(*) FROM livro_estoque_ordem")), 2);
        QCOMPARE(Marca(*base), 2);
        // Moving the mark up is what a merge does.
        base->Executa(QStringLiteral("UPDATE livro_estoque_indexado SET ate = ate + 1"));
        // Only the direction is guarded: 3 is accepted although the ledger ends at row 2.
        QCOMPARE(Marca(*base), 3);
    }

    void arquivoDaVersaoAnterior_data() { addEngineRows(); }
    void arquivoDaVersaoAnterior()
    {
        QFETCH(QString, engine);
        auto base = novaBase(engine, dir_);
        if (!base)
            QSKIP("no PostgreSQL server in this run");
        // The schema of the version before: the ledger indexed by material, no order table.
        base->Executa(QStringLiteral("DROP TABLE livro_estoque_ordem"));
        base->Executa(QStringLiteral("DROP TABLE livro_estoque_indexado"));
        // PostgreSQL keeps the trigger functions when their tables are dropped, so they are
        // removed by name.
        if (base->engine() == Engine::PostgreSQL) {
            base->Executa(QStringLiteral("DROP FUNCTION livro_estoque_ordem_imutavel()"));
            base->Executa(QStringLiteral("DROP FUNCTION livro_estoque_indexado_sobe()"));
        } else {
            // On SQLite the present schema has no such index, so the older file's is created by
            // hand. On PostgreSQL it is part of the schema and is still there.
            base->Executa(QStringLiteral(
                "CREATE INDEX livro_estoque_material ON livro_estoque (cod_mat, quando, id)"));
        }
        const QString luva = Novo_Material(*base, QStringLiteral("Luva"), Q("5"));
        // Saves write to the ledger alone, so they work even while the order tables are gone.
        // Together with the two registrations this makes three rows.
        Soma_Saldo(*base, luva, Q("3"), {Lancamento::Entrada, QStringLiteral("9")});
        Novo_Material(*base, QStringLiteral("Bota"), Q("2"));
        QVERIFY(!Confere_Livro(*base).isEmpty()); // no order table yet
        QVERIFY(Alinha_Livro_Estoque(*base));
        const bool sqlite = base->engine() == Engine::SQLite;
        // On SQLite the upgrade also merges what it finds, so the mark is at 3 and the tail is
        // empty. On PostgreSQL the tables are created but stay empty.
        QCOMPARE(Marca(*base), sqlite ? 3 : 0);
        QCOMPARE(Cauda_Do_Livro(*base), sqlite ? 0 : 3);
        // The index on the ledger goes away on SQLite, where the order table takes its place, and
        // stays on PostgreSQL, where the card still needs it.
        QCOMPARE(Um(*base, sqlite ? QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name "
                                                   "= 'livro_estoque_material'")
                                  : QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE "
                                                   "indexname = 'livro_estoque_material'")),
                 sqlite ? 0 : 1);
        QVERIFY(Confere_Livro(*base).isEmpty());
        QVERIFY2(Schema::confereConteudo(*base).isEmpty(),
                 qPrintable(Schema::confereConteudo(*base).join(u'\n')));
        QVERIFY(!Alinha_Livro_Estoque(*base)); // once
        const Ficha_Estoque f = Le_Ficha(*base, luva, QDate(2000, 1, 1), QDate(2100, 1, 1));
        // The dates are wide enough for any real clock. The two rows are the registration of 5 and
        // the receipt of 3, closing at 8.
        QCOMPARE(f.linhas.size(), size_t(2));
        QCOMPARE(f.fechamento, Q("8"));
        // The triggers came with the tables.
        if (!sqlite)
            base->Executa(
                QStringLiteral("INSERT INTO livro_estoque_indexado (unico, ate) VALUES (1, 3)"));
        // The mark needs a row for the update to touch, which is why one was put in for PostgreSQL
        // just before.
        QVERIFY_THROWS_EXCEPTION(
            DbError, base->Executa(QStringLiteral("UPDATE livro_estoque_indexado SET ate = 0")));
    }

    void conferenciaAchaOrdemAdulterada_data()
    {
        // Each case alters the order table of a file with materials 1, 2 and 3, whose ledger rows
        // have the same ids, all merged, with the mark at 3.
        QTest::addColumn<QStringList>("sql");
        QTest::addColumn<QString>("achado");
        QTest::newRow("missing") << QStringList{"DELETE FROM livro_estoque_ordem WHERE id = 2"}
                                 << "falta o lançamento 2 (material 2, ";
        QTest::newRow("extra above the mark")
            << QStringList{"INSERT INTO livro_estoque_ordem VALUES (1, '2026-01-01 00:00:00', 9)"}
            << "o lançamento 9 (material 1, 2026-01-01 00:00:00) está a mais; o livro não o tem "
               "até a marca 3";
        // The true entry for row 1 stays in place, so the second one is reported as extra and not
        // as altered.
        QTest::newRow("twice under another key")
            << QStringList{"INSERT INTO livro_estoque_ordem VALUES (3, '2026-01-01 00:00:00', 1)"}
            << "o lançamento 1 (material 3, 2026-01-01 00:00:00) está a mais";
        // An entry whose id is right but whose material is wrong gives one finding that shows both
        // sides, rather than one missing and one extra. The expected text stops before the moment,
        // which comes from the real clock.
        QTest::newRow("material altered")
            << QStringList{"UPDATE livro_estoque_ordem SET cod_mat = 1 WHERE id = 3"}
            << "o lançamento 3 está com material 1 e momento ";
        QTest::newRow("moment altered")
            << QStringList{"UPDATE livro_estoque_ordem SET quando = '1999-12-31 23:59:59' WHERE "
                           "id = 1"}
            << "o lançamento 1 está com material 1 e momento 1999-12-31 23:59:59; o livro dá "
               "material 1 e momento ";
    }
    void conferenciaAchaOrdemAdulterada()
    {
        QFETCH(QStringList, sql);
        QFETCH(QString, achado);
        QTemporaryDir dir;
        // SQLite only, as this is the engine on which the order table is filled by merges.
        auto base = Database::open(novoAlvo(QStringLiteral("sqlite"), dir));
        for (const char* m : {"Luva", "Bota", "Capa"})
            Novo_Material(*base, QString::fromLatin1(m), Q("1"));
        Indexa_Livro(*base);
        QVERIFY(Confere_Livro(*base).isEmpty());
        // Behind the program's back: without the triggers.
        base->Executa(QStringLiteral("DROP TRIGGER livro_estoque_ordem_sem_alteracao"));
        base->Executa(QStringLiteral("DROP TRIGGER livro_estoque_ordem_sem_exclusao"));
        for (const QString& s : sql)
            base->Executa(s);
        const QStringList achados = Confere_Livro(*base);
        // One alteration must give one finding, so a person reading the check is not sent after
        // the same row twice.
        QCOMPARE(achados.size(), 1);
        QVERIFY2(achados.first().contains(achado), qPrintable(achados.first()));
    }
};

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The test starts this same program as its workstations. Their arguments are handled before
    // QtTest sees the command line, which would take them for test names.
    if (const auto a = Argumentos_Estacao(argc, argv))
        return estacao(*a);
    TstLivroOrdem tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_livro_ordem.moc"
