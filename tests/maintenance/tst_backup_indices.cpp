#include "BackupTest.h"

#include "data/IndexCheck.h"
#include "maintenance/backup/BackupService.h"

#include <QtTest>

namespace {

// What PRAGMA integrity_check(tabela) says of the file, as the check words it.
QStringList Pragma(const QString& arquivo, const QString& tabela)
{
    QStringList achados;
    auto base = Database::open(arquivo);
    QSqlQuery q(base->connection());
    q.exec(QStringLiteral("PRAGMA integrity_check(%1)").arg(tabela));
    // A sound table yields the single row "ok", which is dropped, so an empty list means no
    // problem. The prefix makes each line equal, letter for letter, to what the checks under test
    // report.
    while (q.next())
        if (q.value(0).toString() != u"ok")
            achados << QStringLiteral("integridade: ") + q.value(0).toString();
    return achados;
}

// The pages of one tree of the file.
QList<qint64> Paginas(const QString& arquivo, const QString& nome)
{
    QList<qint64> paginas;
    // dbstat has a row for each page of each tree, and an index is a tree of its own, so nome may
    // be a table or an index.
    const Rows r = Database::open(arquivo)->Abre_Consulta(
        QStringLiteral("SELECT pageno FROM dbstat WHERE name = :n"), {{QStringLiteral("n"), nome}});
    for (const auto row : r)
        paginas << row.value(u"pageno").toLongLong();
    return paginas;
}

// A file whose materials span several pages of their table, one of them named MARCA.
QString Materiais(const QString& pasta)
{
    const QString arquivo = Cria_Base_Teste(pasta, QStringLiteral("m.mdb"), true);
    auto base = Database::open(arquivo);
    Transaction t(*base);
    // Dates run over nine days (i = 10 gives 10 % 9 + 1 = 2, so 2026-12-02), which fills the date
    // index with equal keys that differ by rowid only. Every third row has a NULL obs, which the
    // "not null" damage depends on.
    for (int i = 0; i < 300; ++i)
        base->Executa(
            QStringLiteral("INSERT INTO produtos (descricao, Data_Cadastro, obs) VALUES "
                           "(:d, '2026-12-0' || (:i % 9 + 1), :o)"),
            {{QStringLiteral("d"), QStringLiteral("MATERIAL %1").arg(i, 4, 10, QChar(u'0'))},
             {QStringLiteral("i"), i},
             {QStringLiteral("o"), i % 3 ? QVariant(QStringLiteral("ok")) : QVariant()}});
    // The text is unlike the numbered descriptions, so a byte search can find this one key.
    base->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('ZZ MARCA')"));
    t.commit();
    return arquivo;
}

// Each kind of damage to the materials' table or its indexes, made in a file.
bool Estraga_Materiais(const QString& arquivo, const QString& como)
{
    const QString data = QStringLiteral("produtos_data_cadastro");
    const QString chave = QStringLiteral("produtos_descricao_chave");
    // True means the damage was made; a name not handled here falls through to false and fails the
    // caller's QVERIFY.
    if (como == u"intacto")
        return true;
    if (como == u"entrada a menos")
        return PassaPeloIndice(arquivo, chave,
                               QStringLiteral("INSERT INTO produtos (descricao) VALUES ('NOVO')"));
    // Takes out codes 7, 57, 107 and so on, so the leftover entries are spread over the index.
    if (como == u"entrada a mais")
        return PassaPeloIndice(arquivo, data,
                               QStringLiteral("DELETE FROM produtos WHERE COD_MAT % 50 = 7"));
    // No row is created with a 2001 date, so the new value cannot happen to match the entry the
    // index keeps.
    if (como == u"entrada antiga")
        return PassaPeloIndice(arquivo, data,
                               QStringLiteral("UPDATE produtos SET Data_Cadastro = '2001-01-01' "
                                              "WHERE COD_MAT IN (30, 31, 250)"));
    if (como == u"not null") {
        // The file declares a column NOT NULL that some rows leave empty.
        auto base = Database::open(arquivo);
        QSqlQuery q(base->connection());
        // SQLite does not look at stored rows again when the schema text is edited, so the rows
        // with a NULL obs now break the declaration. The count shows that the produtos entry was
        // reached.
        return q.exec(QStringLiteral("PRAGMA writable_schema = ON")) &&
               q.exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'obs TEXT,', "
                                     "'obs TEXT NOT NULL,') WHERE name = 'produtos'")) &&
               q.numRowsAffected() == 1;
    }
    QByteArray bytes = Bytes(arquivo);
    // The offsets below hold only for a file with pages of this size.
    const qsizetype pagina = 4096;
    if (como == u"entrada com bytes trocados") {
        // The key in the index's own page, the row untouched.
        for (const qint64 n : Paginas(arquivo, chave)) {
            // SQLite numbers pages from 1: page 3 starts at byte 8192.
            const qsizetype inicio = (n - 1) * pagina;
            const qsizetype onde = bytes.indexOf("ZZ MARCA", inicio);
            // indexOf searches on to the end of the file, so a match in a later page, or the -1 of
            // no match, has to be ruled out.
            if (onde >= inicio && onde < inicio + pagina) {
                // The same length leaves the page's layout intact; only the key's value stops
                // matching its row.
                bytes.replace(onde, 8, "ZZ MARCO");
                return Grava(arquivo, bytes);
            }
        }
        return false;
    }
    if (como == u"pagina da tabela zerada") {
        const qsizetype linha = bytes.indexOf("MATERIAL 0150");
        // Covers both a text not found (-1) and one in the first page, which carries the file's
        // header.
        if (linha < pagina)
            return false;
        // Dividing and multiplying rounds down to the page's start: byte 10000 gives 2 * 4096 =
        // 8192.
        bytes.replace(linha / pagina * pagina, pagina, QByteArray(pagina, '\0'));
        return Grava(arquivo, bytes);
    }
    return false;
}

} // namespace

class TstBackupIndices : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this first and runs no other slot if it fails, so a machine without the sqlite3
    // program is reported once.
    void initTestCase() { QVERIFY(QFileInfo(QStringLiteral("/usr/bin/sqlite3")).exists()); }

    // The check in pieces finds what PRAGMA integrity_check(produtos) finds, in the pragma's
    // words; and the pieces alone, by rowid range, find the same rows the pragma finds.
    void achaOQueOPragmaAcha_data()
    {
        QTest::addColumn<QString>("como");
        QTest::addColumn<bool>("soIndices"); // only the indexes differ from the rows
        QTest::newRow("sound file") << "intacto" << true;
        QTest::newRow("a row without its index entry") << "entrada a menos" << true;
        QTest::newRow("an index entry without its row") << "entrada a mais" << true;
        QTest::newRow("index entries of old values") << "entrada antiga" << true;
        QTest::newRow("an index entry's bytes changed") << "entrada com bytes trocados" << true;
        QTest::newRow("a table page zeroed") << "pagina da tabela zerada" << false;
        QTest::newRow("a NOT NULL broken") << "not null" << false;
    }
    void achaOQueOPragmaAcha()
    {
        QFETCH(QString, como);
        QFETCH(bool, soIndices);
        QTemporaryDir dir;
        const QString arquivo = Materiais(dir.path());
        QVERIFY(Estraga_Materiais(arquivo, como));
        const QStringList pragma = Pragma(arquivo, QStringLiteral("produtos"));
        // Proves the damage took effect; otherwise two empty lists would agree and the case would
        // pass without testing anything.
        QCOMPARE(pragma.isEmpty(), como == u"intacto");

        const QStringList check = BackupService::Confere_Arquivo(arquivo);
        for (const QString& linha : pragma)
            QVERIFY2(check.contains(linha), qPrintable(linha + u'\n' + check.join(u'\n')));
        if (como == u"intacto")
            QCOMPARE(check, QStringList());
        if (!soIndices)
            return;

        auto base = Database::open(arquivo);
        const std::optional<IndexCheck> c = IndexCheck::para(*base, QStringLiteral("produtos"));
        QVERIFY(c);
        QStringList pedacos;
        qint64 linhas = 0;
        // Pieces of 7 rows: rows are numbered across them as the pragma numbers them.
        for (const auto& [de, ate] : c->faixas(7, 1000)) {
            const IndexCheck::Pedaco p = c->confere(*base, de, ate);
            QVERIFY(p.inteiro);
            // The total over all ranges is needed by compara below, so the loop has to finish
            // first.
            linhas += p.linhas;
            pedacos << p.problemas;
        }
        const IndexCheck::Entradas e = c->entradas(*base);
        QCOMPARE(e.problemas, QStringList());
        pedacos << c->compara(e.porIndice, linhas);
        // Comparing the joined text also fixes the order: findings on rows by rising range, then
        // the counts of each index.
        QCOMPARE(pedacos.join(u"\n"), pragma.join(u"\n"));
    }

    // What the pieces cannot check as the pragma does is left to it.
    void soTabelasQueSabeConferir_data()
    {
        QTest::addColumn<QString>("tabela");
        QTest::addColumn<bool>("emPedacos");
        QTest::newRow("plain indexes") << "produtos" << true;
        QTest::newRow("an index on two columns") << "solicitacao" << true;
        QTest::newRow("a partial index") << "movimento" << false;
        QTest::newRow("an index on an expression") << "estoque_entrada" << false;
        QTest::newRow("a unique key") << "UNIDADE" << false;
        QTest::newRow("without rowid") << "nota_entrada" << false;
        QTest::newRow("no index") << "tab_dicas" << false;
        QTest::newRow("no such table") << "nada" << false;
    }
    void soTabelasQueSabeConferir()
    {
        QFETCH(QString, tabela);
        QFETCH(bool, emPedacos);
        QTemporaryDir dir;
        auto base = Database::open(Cria_Base_Teste(dir.path(), QStringLiteral("t.mdb"), true));
        QCOMPARE(IndexCheck::para(*base, tabela).has_value(), emPedacos);
    }

    // Ranges cover every rowid there can be, once, whatever the rowids.
    void faixasCobremTudo_data()
    {
        QTest::addColumn<qint64>("menor");
        QTest::addColumn<qint64>("maior");
        QTest::addColumn<qint64>("linhas");
        QTest::addColumn<int>("pedacos");
        QTest::newRow("one row") << qint64(5) << qint64(5) << qint64(10) << 1;
        QTest::newRow("pieces") << qint64(1) << qint64(100) << qint64(10) << 10;
        // 100000 rowids in tens would be 10000 ranges; the cap of 64 wins and each range grows.
        QTest::newRow("at most the maximum") << qint64(1) << qint64(100000) << qint64(10) << 64;
        // This span is 2^64 - 1, more than a qint64 can hold.
        QTest::newRow("the widest span")
            << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max()
            << qint64(1000) << 64;
    }
    void faixasCobremTudo()
    {
        QFETCH(qint64, menor);
        QFETCH(qint64, maior);
        QFETCH(qint64, linhas);
        QFETCH(int, pedacos);
        QTemporaryDir dir;
        const QString arquivo = Cria_Base_Teste(dir.path(), QStringLiteral("f.mdb"));
        {
            auto base = Database::open(arquivo);
            // With equal ids the second insert is ignored, which is why one row is expected at the
            // end instead of two.
            for (const qint64 id : {menor, maior})
                base->Executa(QStringLiteral("INSERT OR IGNORE INTO defeituosos (id) VALUES (:id)"),
                              {{QStringLiteral("id"), id}});
        }
        auto base = Database::open(arquivo);
        const std::optional<IndexCheck> c = IndexCheck::para(*base, QStringLiteral("defeituosos"));
        QVERIFY(c);
        const auto f = c->faixas(linhas, 64);
        QCOMPARE(int(f.size()), pedacos);
        // The outer ranges reach the limits of the type, not just the lowest and highest rowid;
        // with the adjacency checked below, that leaves no rowid out.
        QCOMPARE(f.front().first, std::numeric_limits<qint64>::min());
        QCOMPARE(f.back().second, std::numeric_limits<qint64>::max());
        qint64 lidas = 0;
        for (std::size_t i = 0; i < f.size(); ++i) {
            QVERIFY(f[i].first <= f[i].second);
            if (i > 0)
                QCOMPARE(f[i].first, f[i - 1].second + 1);
            lidas += c->confere(*base, f[i].first, f[i].second).linhas;
        }
        QCOMPARE(lidas, menor == maior ? 1 : 2);
    }
};

QTEST_GUILESS_MAIN(TstBackupIndices)
#include "tst_backup_indices.moc"
