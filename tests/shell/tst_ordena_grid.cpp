/*
 * Checks how Ordena_Grid sorts a grid by one column. Text and numbers are sorted in place and
 * record their direction in Dir_Ordenacao. Money and dates cannot be compared as displayed, so a
 * hidden key column is added, the rows are sorted by it, and Dir_Ordenacao is left alone. For
 * these keyed columns the direction words work the other way round: ASEN gives descending order.
 * The fill and column helpers build a grid of two columns and read one back without its header.
 */
#include "shell/Fucoes.h"
#include "support/FakeServices.h"
#include "toolkit/Grid.h"

#include <QTest>

namespace {

// One column of data rows (rows 1..) under a header, plus a row number column.
void fill(Grid& grid, const QStringList& column)
{
    grid.setCols(2);
    grid.setRows(1);
    grid.setTextMatrix(0, 0, QStringLiteral("N"));
    grid.setTextMatrix(0, 1, QStringLiteral("Valor"));
    std::vector<QStringList> rows;
    for (int i = 0; i < column.size(); ++i)
        rows.push_back({QString::number(i + 1), column.at(i)});
    // The data goes in below the header at row 0. The first column gets the original position,
    // counted from 1, which sorts() later uses to trace each row back.
    grid.setRowsData(1, rows);
    grid.setRow(1);
}

QStringList column(const Grid& grid, int col)
{
    QStringList out;
    for (int r = 1; r < grid.Rows(); ++r)
        out << grid.TextMatrix(r, col);
    return out;
}

} // namespace

class TestOrdenaGrid : public QObject {
    Q_OBJECT
private slots:
    void sorts_data();
    void sorts();
    void keyColumnIsAppendedHidden();
    void eachKeyedSortAddsAColumn();
    void unknownDirectionAddsTheKeyButDoesNotSort();
    void rightClickedTwiceOnTextColumn();
};

void TestOrdenaGrid::sorts_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QStringList>("sorted");
    QTest::addColumn<bool>("keyColumn");
    QTest::addColumn<bool>("dirAfter"); // Dir_Ordenacao, starting from the opposite

    // The comparison goes by character code, so the capital U (85) comes before the small a (97)
    // and "Uva" leads the ascending order.
    const QStringList text{"pera", "Uva", "banana", "abacaxi"};
    QTest::newRow("text ASEN: case-sensitive ascending")
        << text << "ASEN" << QStringList{"Uva", "abacaxi", "banana", "pera"} << false << true;
    QTest::newRow("text DESN") << text << "DESN" << QStringList{"pera", "banana", "abacaxi", "Uva"}
                               << false << false;
    QTest::newRow("text, no direction: descending")
        << text << "" << QStringList{"pera", "banana", "abacaxi", "Uva"} << false << false;

    QTest::newRow("header only: nothing to sort")
        << QStringList{} << "ASEN" << QStringList{} << false << true;

    // Sorted as text these would give 10, 100, 2, 9, so the expected order proves that the values
    // are compared.
    const QStringList numbers{"10", "9", "100", "2"};
    QTest::newRow("numbers ASEN: by value")
        << numbers << "ASEN" << QStringList{"2", "9", "10", "100"} << false << true;
    QTest::newRow("numbers DESN") << numbers << "DESN" << QStringList{"100", "10", "9", "2"}
                                  << false << false;

    // Money and dates: ASEN sorts the key descending, DESN or nothing ascending.
    const QStringList money{"99,90", "1.234,50", "", "10,00", "99,10"};
    // "99,90" and "99,10" have the same key, 99, because the cents are cut off. They keep their
    // original order in both directions, so the sort has to be stable.
    QTest::newRow("money ASEN") << money << "ASEN"
                                << QStringList{"1.234,50", "99,90", "99,10", "10,00", ""} << true
                                << false;
    QTest::newRow("money DESN") << money << "DESN"
                                << QStringList{"", "10,00", "99,90", "99,10", "1.234,50"} << true
                                << true;
    QTest::newRow("money, no direction")
        << money << "" << QStringList{"", "10,00", "99,90", "99,10", "1.234,50"} << true << true;

    // Compared as text, "01/02/2026" would come before "05/01/2026"; by day it comes last. The
    // empty date sorts below every real one.
    const QStringList dates{"05/01/2026", "22/12/2025", "", "01/02/2026"};
    QTest::newRow("dates DESN: by day, not by text")
        << dates << "DESN" << QStringList{"", "22/12/2025", "05/01/2026", "01/02/2026"} << true
        << true;
    QTest::newRow("dates ASEN") << dates << "ASEN"
                                << QStringList{"01/02/2026", "05/01/2026", "22/12/2025", ""} << true
                                << false;
}

void TestOrdenaGrid::sorts()
{
    QFETCH(QStringList, cells);
    QFETCH(QString, direction);
    QFETCH(QStringList, sorted);
    QFETCH(bool, keyColumn);
    QFETCH(bool, dirAfter);
    TestContext t;
    // The flag starts at the opposite of the expected value, so a sort that fails to set it is
    // noticed.
    t.ctx.Dir_Ordenacao = !dirAfter;
    Grid grid;
    fill(grid, cells);

    Ordena_Grid(t.ctx, direction, grid, 1);
    QCOMPARE(column(grid, 1), sorted);
    QCOMPARE(grid.Cols(), keyColumn ? 3 : 2);
    // Rows move whole: the row number column follows its value.
    for (int r = 1; r < grid.Rows(); ++r)
        QCOMPARE(grid.TextMatrix(r, 1), cells.at(grid.TextMatrix(r, 0).toInt() - 1));
    if (keyColumn)
        QCOMPARE(t.ctx.Dir_Ordenacao, !dirAfter); // only text and number sorts set it
    else
        QCOMPARE(t.ctx.Dir_Ordenacao, dirAfter);
}

void TestOrdenaGrid::keyColumnIsAppendedHidden()
{
    TestContext t;
    Grid grid;
    // "-7,50" shows the rounding: cutting towards zero gives -7, where rounding down would give
    // -8.
    fill(grid, {"1.234,56", "-7,50", "", "12,00"});

    Ordena_Grid(t.ctx, QStringLiteral("DESN"), grid, 1);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(grid.ColWidth(2), 0);
    QVERIFY(grid.isColumnHidden(2));
    // The sort leaves the key column as the current column, so Col() is 2 afterwards and not the
    // column that was asked for.
    QCOMPARE(grid.Col(), 2);
    // The whole part of each value, cut towards zero; an empty value keeps an empty key.
    QCOMPARE(column(grid, 2), (QStringList{"", "-7", "12", "1234"}));
}

void TestOrdenaGrid::eachKeyedSortAddsAColumn()
{
    TestContext t;
    Grid grid;
    fill(grid, {"3,00", "1,00", "2,00"});

    Ordena_Grid(t.ctx, QStringLiteral("ASEN"), grid, 1);
    Ordena_Grid(t.ctx, QStringLiteral("DESN"), grid, 1);
    // Two original columns plus one key per sort make 4. The second sort does not reuse the first
    // key, so the column count grows with repeated sorting.
    QCOMPARE(grid.Cols(), 4);
    QVERIFY(grid.isColumnHidden(2));
    QVERIFY(grid.isColumnHidden(3));
    QCOMPARE(column(grid, 1), (QStringList{"1,00", "2,00", "3,00"}));
}

void TestOrdenaGrid::unknownDirectionAddsTheKeyButDoesNotSort()
{
    TestContext t;
    Grid grid;
    fill(grid, {"3,00", "1,00", "2,00"});

    // The key is added before the direction is looked at, so an unknown word still changes the
    // column count while the rows stay where they were.
    Ordena_Grid(t.ctx, QStringLiteral("xx"), grid, 1);
    QCOMPARE(grid.Cols(), 3);
    QCOMPARE(column(grid, 1), (QStringList{"3,00", "1,00", "2,00"}));
}

void TestOrdenaGrid::rightClickedTwiceOnTextColumn()
{
    TestContext t;
    Grid grid;
    fill(grid, {"b", "c", "a"});
    // The caller picks the direction from Dir_Ordenacao and then inverts it.
    const auto rightClick = [&] {
        // The flag is read before the call because a text sort sets it as well. First click: false
        // gives ASEN and leaves true. Second click: true gives DESN and leaves false.
        const bool before = t.ctx.Dir_Ordenacao;
        Ordena_Grid(t.ctx, before ? QStringLiteral("DESN") : QStringLiteral("ASEN"), grid, 1);
        t.ctx.Dir_Ordenacao = !before;
    };

    rightClick();
    QCOMPARE(column(grid, 1), (QStringList{"a", "b", "c"}));
    rightClick();
    QCOMPARE(column(grid, 1), (QStringList{"c", "b", "a"}));
    QCOMPARE(grid.Cols(), 2);
}

QTEST_MAIN(TestOrdenaGrid)
#include "tst_ordena_grid.moc"
