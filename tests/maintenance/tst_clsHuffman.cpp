/*
 * Tests the Huffman block codec through its byte array, file and string calls. Results are held
 * against hand-written blocks, a second bit-by-bit block builder kept here, and fixed digests. The
 * helpers make repeatable inputs from fixed seeds, and handBlock() can also describe trees or
 * lengths that do not fit the data, for the decoder's tests. Each _data slot fills a table of
 * rows, and the slot it is named after runs once per row with its own codec. Progress percentages
 * are caught by a signal spy and compared as whole sequences. The encoder's vector setting is
 * shared by the process, so a test that changes it must put it back.
 */
#include "maintenance/BitLoops.h"
#include "maintenance/HuffmanEncoder.h"
#include "maintenance/clsHuffman.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>
#include <cmath>
#include <functional>
#include <sys/resource.h>

namespace {

// fromHex() skips characters that are not hex digits, so a literal may hold spaces between its
// bytes.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Bits first bit first, each byte filled from its least significant bit.
class BitPacker {
public:
    // Takes a code as text, one character a bit, in the order the decoder meets the bits.
    void add(const QByteArray& code)
    {
        for (char c : code)
            push(c == '1');
    }
    // Bit number m_count goes to byte m_count / 8 at position m_count % 8. The bits 1, 0, 1, 1, 0
    // give 1 + 4 + 8 = 0x0d.
    void push(bool bit)
    {
        // A byte is added only when a bit needs it, and it starts at zero, so the unused high bits
        // of the last byte stay 0 as padding.
        if (m_count % 8 == 0)
            m_bytes.append('\0');
        if (bit)
            m_bytes[m_bytes.size() - 1] = char(m_bytes.back() | (1 << (m_count % 8)));
        ++m_count;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    // Bits pushed so far. It tells both when a new byte is due and which position the next bit
    // takes, so it must grow with zero bits as well as ones.
    qsizetype m_count = 0;
};

// A compressed block from explicit codes, whatever tree they describe.
QByteArray handBlock(const QByteArray& content, const QMap<int, QByteArray>& codes,
                     quint32 claimedLength)
{
    // Layout: signature at offset 0, checksum at 4, output length at 5, number of codes at 9, then
    // from 11 a (value, length) pair for each code, the bits of the codes, and the data bits.
    // Tests that patch or read a block by offset depend on it.
    QByteArray b = hex("4845330d");
    char x = 0;
    for (char c : content)
        x = char(x ^ c);
    // The checksum is the XOR of the content bytes: "abc" gives 0x61 ^ 0x62 ^ 0x63 = 0x60, and
    // empty content gives 0.
    b.append(x);
    // Least significant byte first: 300000 is 0x000493e0 and is written e0 93 04 00. The value is
    // the caller's claim and is not checked against the content, so a block can be made to lie
    // about its length.
    for (int k = 0; k < 4; ++k)
        b.append(char(claimedLength >> (8 * k)));
    // Two bytes, low one first, because a full set of 256 codes does not fit in one: it is written
    // 00 01.
    b.append(char(codes.size() & 0xff)).append(char(codes.size() >> 8));
    BitPacker table;
    // QMap walks its keys in ascending order, so the pairs and the code bits both follow the byte
    // values. A code's length has one byte, which limits a code to 255 bits.
    for (auto it = codes.begin(); it != codes.end(); ++it) {
        b.append(char(it.key())).append(char(it.value().size()));
        table.add(it.value());
    }
    b.append(table.bytes());
    // A new packer makes the data start on a fresh byte. For "abc" the codes 10, 11 and 0 fill
    // five bits of one byte, and the data begins in the next byte, not at the sixth bit.
    BitPacker data;
    // The cast keeps bytes from 0x80 up from turning into negative keys. A byte without a code
    // would give an empty string and add no bits, so the codes must cover the content.
    for (char c : content)
        data.add(codes.value(static_cast<unsigned char>(c)));
    return b + data.bytes();
}

// Bytes from 0 to alphabet - 1, the same for the same seed on each run. The digests in
// blocksKeepTheirDigests_data() hold only while the generator is drawn from in just this way.
QByteArray randomBytes(qsizetype n, quint32 seed, int alphabet = 256)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (auto& c : b)
        c = char(g.bounded(alphabet));
    return b;
}

// 34 values with Fibonacci counts: the tree is a comb 33 levels deep.
QByteArray fibonacciBytes()
{
    QByteArray b;
    // With counts 1, 1, 2, 3, 5, 8 the joined node is always among the two lightest: 1 + 1 = 2
    // joins 2, the 4 joins 3, the 7 joins 5. Each join therefore adds one level, which makes the
    // comb.
    quint32 f0 = 1, f1 = 1;
    for (int v = 0; v < 34; ++v) {
        // The counts add up to 14930351 bytes, so this input is about 14 MiB.
        b.append(qsizetype(f0), char(v));
        const quint32 next = f0 + f1;
        f0 = f1;
        f1 = next;
    }
    // Interleave a little so the data bits are not long runs of one code.
    QRandomGenerator g(7);
    // Swapping moves bytes without changing how often each occurs, so the tree stays the comb
    // described above.
    for (qsizetype i = b.size() - 1; i > 0; i -= 97)
        std::swap(b[i], b[g.bounded(i)]);
    return b;
}

// A random complete code: leaves split at random up to maxDepth bits, values shuffled onto them.
QMap<int, QByteArray> randomCodes(quint32 seed, int leaves, int maxDepth)
{
    // The leaves must number at most 256, one byte value for each, and at most 2^maxDepth, or no
    // tree of that depth could hold them.
    QRandomGenerator g(seed);
    QList<QByteArray> codes{QByteArray("0"), QByteArray("1")};
    // The limit on tries ends the loop even if the leaves drawn are all at maxDepth and cannot be
    // split.
    for (int tries = 0; codes.size() < leaves && tries < 100000; ++tries) {
        const qsizetype k = g.bounded(codes.size());
        if (codes[k].size() >= maxDepth)
            continue;
        // Replacing a leaf by its two children keeps the code complete and free of prefixes: "1"
        // becomes "10" and "11", and each bit sequence still leads to exactly one leaf.
        const QByteArray c = codes.takeAt(k);
        codes.append(c + '0');
        codes.append(c + '1');
    }
    QList<int> values;
    for (int v = 0; v < 256; ++v)
        values.append(v);
    // The shuffle keeps code lengths from following the order of the byte values, as they
    // otherwise could through the order of the list.
    for (qsizetype i = values.size() - 1; i > 0; --i)
        values.swapItemsAt(i, g.bounded(i + 1));
    QMap<int, QByteArray> out;
    for (qsizetype i = 0; i < codes.size(); ++i)
        out[values[i]] = codes[i];
    return out;
}

// Codes of 3 bits: decoding from a byte boundary inside the data never falls into step with the
// real code boundaries two times out of three.
QByteArray eightValues(qsizetype n, quint32 seed)
{
    // Eight values drawn equally often give a balanced tree, so the encoder gives each a code of 3
    // bits. The flipped-bit test depends on that.
    QByteArray b = randomBytes(n, seed, 8);
    for (auto& c : b)
        c = char('a' + c);
    return b;
}

// Seven codes of 3 bits, "111" missing: data read from the wrong bit soon meets it.
const QMap<int, QByteArray> Incomplete_Codes = {{'a', "000"}, {'b', "001"}, {'c', "010"},
                                                {'d', "011"}, {'e', "100"}, {'f', "101"},
                                                {'g', "110"}};

QByteArray sevenValues(qsizetype n, quint32 seed)
{
    // The values are 'a' to 'g', exactly the keys of Incomplete_Codes, so each byte has a code
    // when handBlock() packs it.
    QByteArray b = randomBytes(n, seed, 7);
    for (auto& c : b)
        c = char('a' + c);
    return b;
}

// Value v with probability 2^-(v+1): codes grow one bit per value, past 27 bits for the rarest.
QByteArray geometricBytes(qsizetype n, quint32 seed)
{
    QRandomGenerator g(seed);
    QByteArray b(n, Qt::Uninitialized);
    // The number of trailing zero bits is the value: a draw ending in binary 1000 gives 3. Setting
    // the top bit caps it at 31, since a draw of zero would otherwise count 32.
    for (auto& c : b)
        c = char(qCountTrailingZeroBits(g.generate() | 0x80000000u));
    return b;
}

// Codes of 1 to `longest` bits (counts 2^(longest-1), ..., 2, 1, 1, repeated to about 1 MiB), the
// two rarest values side by side first: the encoder's groups of four codes at their longest.
QByteArray codesUpTo(int longest)
{
    QByteArray rest;
    // For longest = 14 this is 64: value 0 occurs 64 * 8192 times, value 13 occurs 64 times, and
    // value 14 also 64 times. Together that is 64 * 16384 = 1 MiB, over 15 distinct values.
    const int repeats = (1 << 20) >> longest;
    for (int v = 0; v < longest; ++v)
        rest.append(qsizetype(repeats) << (longest - 1 - v), char(v));
    QByteArray b;
    // The two rarest values share the longest codes, so the input opens with a run in which each
    // code has `longest` bits. encodesAsTheFormatSays() reads input[0] to confirm it.
    for (int k = 0; k < repeats; ++k)
        b.append(char(longest - 1)).append(char(longest));
    // This must come before the shuffle, while the occurrences of that value are still the last
    // bytes of the array.
    rest.chop(repeats); // value longest - 1: its occurrences are the ones above
    QRandomGenerator g{quint32(longest)};
    for (qsizetype i = rest.size() - 1; i > 0; --i)
        std::swap(rest[i], rest[g.bounded(i + 1)]);
    return b + rest;
}

// The block the format describes for this input, built bit by bit from the encoder's codes.
QByteArray formatBlock(const QByteArray& input)
{
    // The codes come from the encoder itself, so a comparison with this block checks the layout
    // and the bit packing. The choice of codes is checked apart, in treeFollowsTheRule().
    HuffmanEncoder::Counts counts{};
    for (char c : input)
        ++counts[static_cast<unsigned char>(c)];
    const HuffmanEncoder::CodeTable table = HuffmanEncoder::codes(counts);
    QMap<int, QByteArray> codes;
    for (int v = 0; v < 256; ++v) {
        // A value that does not occur gets no table entry. Without this test it would be listed
        // with an empty code and the block would differ.
        if (counts[v] == 0)
            continue;
        QByteArray code;
        // A code lies in 64-bit words, first bit lowest: bit 70 is bit 6 of word 1. The text comes
        // out in the order the bits are written.
        for (int k = 0; k < table[v].length; ++k)
            code.append((table[v].bits[k >> 6] >> (k & 63)) & 1 ? '1' : '0');
        codes[v] = code;
    }
    return handBlock(input, codes, quint32(input.size()));
}

// The tree rule read word for word: a scan of every node without a parent, in index order, then
// codes by a walk that takes bit 0 first. Codes as '0'/'1' strings.
QMap<int, QByteArray> codesByTheRule(const HuffmanEncoder::Counts& counts)
{
    // A parent of -1 marks a node not yet joined, and a value of 0 or more marks a leaf. Joined
    // nodes carry -1 as their value.
    struct N {
        int parent = -1, child0 = -1, child1 = -1, value = -1;
        quint64 weight = 0;
    };
    QList<N> nodes;
    // Leaves go in by ascending byte value. The order matters, because ties between equal weights
    // are settled by position in the list.
    for (int v = 0; v < 256; ++v)
        if (counts[v] != 0)
            nodes.append({-1, -1, -1, v, counts[v]});
    const auto withoutParent = [&nodes] {
        int n = 0;
        for (const N& node : nodes)
            n += node.parent == -1;
        return n;
    };
    // Each round gives two nodes a parent and adds one without, so the number falls by one and the
    // loop ends at a single root. With no node or one node it does not run.
    while (withoutParent() > 1) {
        int a = -1, b = -1;
        for (int i = 0; i < nodes.size(); ++i) {
            if (nodes[i].parent != -1)
                continue;
            // The first two free nodes become the candidates whatever their weights. Later ones
            // can only replace them.
            if (a < 0) {
                a = i;
            } else if (b < 0) {
                b = i;
            } else {
                // The heavier candidate is the one to give way, and a when both weigh the same.
                // The reference lets the replacement below write straight into a or b.
                int& heavier = nodes[a].weight == nodes[b].weight  ? a
                               : nodes[a].weight > nodes[b].weight ? a
                                                                   : b;
                // Only a strictly lighter node replaces a candidate. With a, b and c of weight 1,
                // c replaces nothing: a and b are joined, and then c, which stands earlier in the
                // list than the new node, gets 0, leaving 10 for a and 11 for b.
                if (nodes[i].weight < nodes[heavier].weight)
                    heavier = i;
            }
        }
        // Candidate a becomes the branch of bit 0 and b that of bit 1, so swapping them would
        // change the codes though not their lengths. The new node goes to the end, where later
        // scans meet it last.
        nodes.append({-1, a, b, -1, nodes[a].weight + nodes[b].weight});
        nodes[a].parent = nodes[b].parent = int(nodes.size()) - 1;
    }
    QMap<int, QByteArray> codes;
    // A std::function, because the lambda has to call itself by name. The path grows by one
    // character a level, so a leaf's code is as long as its depth.
    const std::function<void(int, QByteArray)> walk = [&](int i, const QByteArray& path) {
        if (nodes[i].value >= 0) {
            codes[nodes[i].value] = path;
            return;
        }
        walk(nodes[i].child0, path + '0');
        walk(nodes[i].child1, path + '1');
    };
    // The root is the node added last. A lone leaf is its own root and gets an empty code, and
    // empty counts give an empty map.
    if (!nodes.isEmpty())
        walk(int(nodes.size()) - 1, QByteArray());
    return codes;
}

// Returns the bytes of a small but real SQLite database, or an empty array if it cannot be opened
// or read. The folder must exist and outlive the call.
QByteArray sqliteFile(const QString& folder)
{
    const QString path = folder + QStringLiteral("/real.db");
    {
        // The connection and the query live in this inner scope so that both are gone before
        // removeDatabase(). Qt warns about a connection removed while still in use.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("codec"));
        db.setDatabaseName(path);
        if (!db.open())
            return {};
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE materiais (codigo INTEGER PRIMARY KEY, descricao TEXT, "
                              "unidade TEXT, saldo INTEGER, preco_centavos INTEGER)"));
        // One transaction for the 3000 rows: otherwise SQLite would commit, and wait for the disk,
        // after each insert.
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO materiais VALUES (?, ?, ?, ?, ?)"));
        const QStringList words = {QStringLiteral("PARAFUSO"), QStringLiteral("ARRUELA"),
                                   QStringLiteral("Açúcar"),   QStringLiteral("CABO"),
                                   QStringLiteral("LÂMPADA"),  QStringLiteral("FITA")};
        QRandomGenerator g(3);
        for (int i = 1; i <= 3000; ++i) {
            q.addBindValue(i);
            q.addBindValue(words[g.bounded(words.size())] + QLatin1Char(' ') +
                           QString::number(g.bounded(500)));
            q.addBindValue(i % 3 ? QStringLiteral("UN") : QStringLiteral("KG"));
            q.addBindValue(g.bounded(1000));
            q.addBindValue(g.bounded(100000));
            q.exec();
        }
        db.commit();
        db.close();
    }
    // Frees the connection name, so that a second call in the same run can use it again.
    QSqlDatabase::removeDatabase(QStringLiteral("codec"));
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The first argument of each signal caught, in the order of emission.
QList<int> values(const QSignalSpy& spy)
{
    QList<int> v;
    for (const auto& args : spy)
        v.append(args.at(0).toInt());
    return v;
}

// The highest resident size the process has reached, which Linux gives in KiB. It does not go down
// when memory is freed, so the difference of two readings is the growth past any earlier peak.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

const QString Checksum_Text =
    QStringLiteral("The data might be corrupted (checksum did not match expected value)");
const QString Identification_Text =
    QStringLiteral("The data either was not compressed with HE3 or is corrupt (identification "
                   "string not found)");
const QString Truncated_Text =
    QStringLiteral("The data is corrupt (the block ends before the data it describes)");
const QString BadCode_Text =
    QStringLiteral("The data is corrupt (it holds a code that does not exist)");

} // namespace

// Qt Test calls the private slots in the order of declaration and finds the rows of a test by the
// _data suffix, so a pair must keep matching names. As the class is declared in a source file, its
// moc output is included at the end.
class tst_clsHuffman : public QObject {
    Q_OBJECT

private slots:
    void encodesExactBytes_data();
    void encodesExactBytes();
    void decodesBlocks_data();
    void decodesBlocks();
    void rejectsDamagedBlocks_data();
    void rejectsDamagedBlocks();
    void encodesOnlyByteLenBytes();
    void treeFollowsTheRule();
    void deepTreeHasLongCodes();
    void decodesHandMade255BitCodes();
    void decodesAnyCompleteCode_data();
    void decodesAnyCompleteCode();
    void encodesAsTheFormatSays_data();
    void encodesAsTheFormatSays();
    void roundTrips_data();
    void roundTrips();
    void progressSequence_data();
    void progressSequence();
    void progressFollowsItsDefinition_data();
    void progressFollowsItsDefinition();
    void claimedHugeLengthAllocatesNothing();
    void refusesFourGibibyteFile();
    void encodeFileWritesBlock();
    void filesMatchTheFormat_data();
    void filesMatchTheFormat();
    void blocksKeepTheirDigests_data();
    void blocksKeepTheirDigests();
    void encodeFileReportsErrors();
    void decodeFileLeavesDestinationOnError();
    void stringsUseOneCharacterPerByte();
};

void tst_clsHuffman::encodesExactBytes_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("block");
    // Codes a = 10, b = 11, c = 0. Their five bits in table order are 10110, and so are those of
    // the data, which is why the last two bytes are both 0d.
    QTest::newRow("abc") << QByteArray("abc") << hex("4845330d600300000003006102620263010d0d");
    QTest::newRow("empty") << QByteArray() << hex("4845300d");
    // A single distinct value would get a code of no bits from the tree, so such input is stored
    // as it is behind the HE0 signature, like the empty one.
    QTest::newRow("one value repeated") << QByteArray("zzzzzz") << hex("4845300d7a7a7a7a7a7a");
    QTest::newRow("single byte") << QByteArray("a") << hex("4845300d61");
    // Compressed although the block is longer than the stored one: only the data part is compared.
    QTest::newRow("ab") << QByteArray("ab") << hex("4845330d03020000000200610162010202");
    // a, b weigh 2 and c 1: c replaces a (of equal candidates, A is replaced), so c = 10, b = 11, a
    // = 0.
    QTest::newRow("tie between candidates")
        << QByteArray("aabbc") << hex("4845330d630500000003006101620263020e7c");
}

void tst_clsHuffman::encodesExactBytes()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, block);
    clsHuffman codec;
    QByteArray bytes = input;
    codec.EncodeByte(bytes, quint32(input.size()));
    // Compared as spaced hex, so a failure prints both blocks byte by byte.
    QCOMPARE(bytes.toHex(' '), block.toHex(' '));
}

void tst_clsHuffman::decodesBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("abc") << hex("4845330d600300000003006102620263010d0d") << QByteArray("abc");
    // A signature with nothing behind it is a complete block: the empty output is no error here.
    QTest::newRow("empty stored") << hex("4845300d") << QByteArray();
    // The stored content itself looks like the start of a compressed block. It must come back
    // untouched, not be decoded a second time.
    QTest::newRow("stored keeps everything after the signature")
        << hex("4845300d4845330d00") << hex("4845330d00");
    // Codes from another tree (a = 0, b = 10, c = 11) travel in the block.
    QTest::newRow("other tie-breaks")
        << handBlock("abcab", {{'a', "0"}, {'b', "10"}, {'c', "11"}}, 5) << QByteArray("abcab");
    // A value ends its code even where another code goes on below it, and a later value takes over
    // a code an earlier one had; long enough for the table lookups, not just the bit walk.
    QByteArray ab = randomBytes(400, 12, 2);
    for (auto& c : ab)
        c = char('a' + c);
    // The data bits 1, 0 mean b, then a: the walk stops at b and does not reach c, whose code is
    // 10.
    QTest::newRow("code below a value")
        << handBlock(ab, {{'a', "0"}, {'b', "1"}, {'c', "10"}}, 400) << ab;
    QByteArray ac = ab;
    ac.replace('b', 'c');
    // The table lists b before c, so the code 1 ends up meaning c. The content holds c in place of
    // b to match.
    QTest::newRow("same code twice")
        << handBlock(ac, {{'a', "0"}, {'b', "1"}, {'c', "1"}}, 400) << ac;
    const QByteArray abc = sevenValues(300000, 13);
    QTest::newRow("large block with a missing code")
        << handBlock(abc, Incomplete_Codes, quint32(abc.size())) << abc;
    QTest::newRow("large block with bytes after its data bits")
        << handBlock(abc, Incomplete_Codes, quint32(abc.size())) + randomBytes(100000, 17, 7)
        << abc;
    // Three 1-bit codes a lookup, the output ending on a whole number of rounds, data to spare.
    const QByteArray ones = randomBytes(1200, 18, 2).replace('\0', 'a').replace('\1', 'b');
    // 0x55 holds the bits 1, 0, 1, 0 and so on, all valid codes of b and a. A decoder that ran
    // past the claimed length would find values there, not an error.
    QTest::newRow("output ends where the lookups do")
        << handBlock(ones, {{'a', "0"}, {'b', "1"}}, 1200) + QByteArray(200, '\x55') << ones;
    // Far more data bits than the output takes: the decoding stops where the output does.
    QTest::newRow("short output, many bytes after its data bits")
        << handBlock(ones.left(1000), {{'a', "0"}, {'b', "1"}}, 1000) + QByteArray(100000, '\x55')
        << ones.left(1000);
    // The last lookup holds more codes than the output still takes.
    for (const qsizetype n : {1198, 1199}) {
        const QByteArray some = ones.left(n);
        QTest::newRow(qPrintable(QStringLiteral("output ends inside a lookup, %1").arg(n)))
            << handBlock(some, {{'a', "0"}, {'b', "1"}}, quint32(n)) + QByteArray(200, '\x55')
            << some;
    }
    // 300001 is 100000 * 3 + 1, so at three codes a lookup a single value is left for the last
    // one.
    const QByteArray manyOnes = randomBytes(300001, 19, 2).replace('\0', 'a').replace('\1', 'b');
    QTest::newRow("large block ending inside a lookup")
        << handBlock(manyOnes, {{'a', "0"}, {'b', "1"}}, quint32(manyOnes.size())) +
               QByteArray(200, '\x55')
        << manyOnes;
    // Without "HE" and CR the bytes are read as a compressed block all the same.
    QTest::newRow("no signature") << hex("0000000d600300000003006102620263010d0d")
                                  << QByteArray("abc");
    QTest::newRow("bytes after the data bits are ignored")
        << hex("4845330d600300000003006102620263010d0dffff") << QByteArray("abc");
}

void tst_clsHuffman::decodesBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(QByteArray, output);
    clsHuffman codec;
    QByteArray bytes = block;
    codec.DecodeByte(bytes, quint32(block.size()));
    QCOMPARE(bytes, output);
    // Nothing is written past the output, not even over the array's closing zero.
    QCOMPARE(bytes.constData()[bytes.size()], '\0');
}

void tst_clsHuffman::rejectsDamagedBlocks_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("description");
    const QString decode = QStringLiteral("clsHuffman.Decode()");
    QTest::newRow("unknown identification")
        << hex("4845310d600300000003006102620263010d0d") << QStringLiteral("HuffmanDecode()")
        << Identification_Text;
    // 0f in place of 0d gives the bits 1, 1, 1, 1, 0, which read as "bbc". All codes exist and the
    // length is right, so only the checksum shows it: 0x63 where 0x60 is written.
    QTest::newRow("flipped data bit")
        << hex("4845330d600300000003006102620263010d0f") << decode << Checksum_Text;
    QTest::newRow("wrong checksum byte")
        << hex("4845330d610300000003006102620263010d0d") << decode << Checksum_Text;
    QTest::newRow("empty input") << QByteArray() << decode << Truncated_Text;
    // Seven bytes, which end inside the length field.
    QTest::newRow("header cut") << hex("4845330d600300") << decode << Truncated_Text;
    // The count says 255 codes, whose pairs would take 510 bytes, and three bytes follow.
    QTest::newRow("table past the end")
        << hex("4845330d6003000000ff00610262") << decode << Truncated_Text;
    // The last pair gives c a code of 255 bits. With the two codes of 2 bits that makes 259 bits,
    // or 33 bytes, and none follow.
    QTest::newRow("code bits past the end")
        << hex("4845330d600300000003006102620263ff") << decode << Truncated_Text;
    // The data byte 0d holds 1, 0, 1, 1, 0, 0, 0, 0, which is "abcccc" once the padding is read as
    // codes. That is six values where seven are claimed.
    QTest::newRow("data ends before the length")
        << hex("4845330d600700000003006102620263010d0d") << decode << Truncated_Text;
    QTest::newRow("no data bits") << hex("4845330d600300000003006102620263010d") << decode
                                  << Truncated_Text;
    // Only "a" = 0 exists; the second bit of the data takes the missing branch.
    QTest::newRow("code path that does not exist")
        << hex("4845330d00020000000100610100 02") << decode << BadCode_Text;
    // The XOR of no bytes is 0, so a checksum of 5 cannot match. The block has no count of codes
    // either, yet the checksum is the error expected, so a length of zero must be settled before
    // the table is read.
    QTest::newRow("zero length with a checksum")
        << hex("4845330d0500000000") << decode << Checksum_Text;
    // An empty input is stored: a block claiming nothing without a signature is none at all.
    QTest::newRow("zero length without a signature")
        << hex("000000000000000000") << QStringLiteral("HuffmanDecode()") << Identification_Text;
    QTest::newRow("zero-filled file")
        << QByteArray(4096, '\0') << QStringLiteral("HuffmanDecode()") << Identification_Text;

    // Large blocks, where the damage lies far from both ends of the data.
    const QByteArray abc = sevenValues(300000, 14);
    QByteArray missing = handBlock(abc, Incomplete_Codes, quint32(abc.size()));
    // Eight one bits hold a whole 3-bit group wherever the codes begin: at most two bits finish
    // the code before, and the next three are 111, the missing code.
    missing[missing.size() * 2 / 3] = char(0xff);
    QTest::newRow("missing code deep in a large block") << missing << decode << BadCode_Text;
    clsHuffman codec;
    QByteArray flipped = eightValues(300000, 15);
    codec.EncodeByte(flipped);
    // Every code is 3 bits: the flip changes one value and nothing else.
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    QTest::newRow("flipped bit in a large block") << flipped << decode << Checksum_Text;
    QByteArray cut = eightValues(300000, 16);
    codec.EncodeByte(cut);
    // 5000 bytes are 40000 bits, so more than 13000 values at the end have no data.
    cut.chop(5000);
    QTest::newRow("large block cut short") << cut << decode << Truncated_Text;
}

void tst_clsHuffman::rejectsDamagedBlocks()
{
    QFETCH(QByteArray, block);
    QFETCH(QString, source);
    QFETCH(QString, description);
    clsHuffman codec;
    QByteArray bytes = block;
    try {
        codec.DecodeByte(bytes, quint32(block.size()));
        // QFAIL marks the case where the damaged block was accepted. Without it the test would
        // pass with no exception at all.
        QFAIL("no error");
    } catch (const HuffmanError& e) {
        QCOMPARE(e.number(), qint32(-2147221504));
        QCOMPARE(e.source(), source);
        QCOMPARE(e.description(), description);
        QCOMPARE(e.Mensagem(), QStringLiteral("-2147221504\r\n") + description);
    }
    // A failed decoding leaves the caller's array as it was.
    QCOMPARE(bytes, block);
}

void tst_clsHuffman::encodesOnlyByteLenBytes()
{
    clsHuffman codec;
    QByteArray bytes("abcXYZ");
    // Only the first three bytes count, and the block replaces the whole array: "XYZ" is neither
    // encoded nor kept behind it.
    codec.EncodeByte(bytes, 3);
    QCOMPARE(bytes, hex("4845330d600300000003006102620263010d0d"));

    QByteArray shortArray("ab");
    try {
        // A length beyond the end of the array is refused, and the array stays as it was.
        codec.EncodeByte(shortArray, 3);
        QFAIL("no error");
    } catch (const HuffmanError& e) {
        QCOMPARE(e.source(), QStringLiteral("clsHuffman.Encode()"));
    }
    QCOMPARE(shortArray, QByteArray("ab"));
}

void tst_clsHuffman::treeFollowsTheRule()
{
    // Counts from small ranges, so that equal weights (the tie-breaks) are everywhere.
    QRandomGenerator g(31);
    for (int round = 0; round < 300; ++round) {
        HuffmanEncoder::Counts counts{};
        // From 2 to 256 draws, but a value drawn twice has its count overwritten, so fewer values
        // may occur. If a single one is left, both sides must give it an empty code.
        const int values = 2 + int(g.bounded(255));
        const quint32 range = round % 3 == 0 ? 3 : round % 3 == 1 ? 20 : 100000;
        for (int k = 0; k < values; ++k)
            counts[g.bounded(256)] = 1 + g.bounded(range);
        const HuffmanEncoder::CodeTable table = HuffmanEncoder::codes(counts);
        const QMap<int, QByteArray> expected = codesByTheRule(counts);
        for (int v = 0; v < 256; ++v) {
            QByteArray code;
            for (int k = 0; k < table[v].length; ++k)
                code.append((table[v].bits[k >> 6] >> (k & 63)) & 1 ? '1' : '0');
            // A value that does not occur is missing from the map and yields an empty string,
            // which has to match a length of 0 in the encoder's table.
            QCOMPARE(code, expected.value(v));
        }
    }
}

void tst_clsHuffman::deepTreeHasLongCodes()
{
    const QByteArray input = fibonacciBytes();
    HuffmanEncoder::Counts counts{};
    for (char c : input)
        ++counts[static_cast<unsigned char>(c)];
    const auto table = HuffmanEncoder::codes(counts);
    // Values 0 and 1 occur once each and are joined first, so they lie deepest, while value 33,
    // the most frequent, hangs directly from the root.
    QCOMPARE(int(table[0].length), 33);
    QCOMPARE(int(table[1].length), 33);
    QCOMPARE(int(table[33].length), 1);

    clsHuffman codec;
    QByteArray bytes = input;
    codec.EncodeByte(bytes);
    QCOMPARE(bytes.left(4), hex("4845330d"));
    // The table begins at offset 11 (4 + 1 + 4 + 2), with its pairs in ascending order of value.
    // Offset 12 is thus the length of the first pair.
    QCOMPARE(int(static_cast<unsigned char>(bytes[12])), 33); // length of value 0 in the table
    codec.DecodeByte(bytes);
    QVERIFY(bytes == input);
}

void tst_clsHuffman::decodesHandMade255BitCodes()
{
    // A comb: value v is v ones and a zero, value 255 is 255 ones; 254 and 255 take 255 bits.
    QMap<int, QByteArray> codes;
    // For v = 3 this gives 1110. Each code leaves the run of ones at its own level, so no code is
    // the start of another.
    for (int v = 0; v < 255; ++v)
        codes[v] = QByteArray(v, '1') + '0';
    codes[255] = QByteArray(255, '1');
    // The content ends with ff on purpose: the last 255 bits of the data are then a single code,
    // the one the cuts below fall into.
    const QByteArray content = hex("fffe00ff07fe80ff");
    const QByteArray block = handBlock(content, codes, quint32(content.size()));

    clsHuffman codec;
    QByteArray bytes = block;
    codec.DecodeByte(bytes);
    QCOMPARE(bytes, content);

    // Cut inside the last 255-bit code: the walk stops at the end of the block.
    for (int cut : {1, 16, 31}) {
        QByteArray truncatedBlock = block.left(block.size() - cut);
        QByteArray kept = truncatedBlock;
        try {
            codec.DecodeByte(truncatedBlock);
            QFAIL("no error");
        } catch (const HuffmanError& e) {
            QCOMPARE(e.description(), Truncated_Text);
        }
        QCOMPARE(truncatedBlock, kept);
    }
}

void tst_clsHuffman::decodesAnyCompleteCode_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("leaves");
    QTest::addColumn<int>("maxDepth");
    QTest::addColumn<int>("symbols");
    // Whether some code is longer than the lookup table's index (13 bits for a large block):
    // then the lookups must stop for the bit walk; else no entry of the table is empty.
    QTest::addColumn<bool>("pastTable");
    QTest::newRow("small block, short codes") << 1u << 20 << 8 << 300 << false;
    QTest::newRow("medium block, codes past the table") << 2u << 120 << 20 << 6000 << true;
    QTest::newRow("large block, codes past the table") << 3u << 256 << 30 << 60000 << true;
    QTest::newRow("large block, very long codes") << 4u << 200 << 64 << 40000 << true;
    QTest::newRow("two values") << 5u << 2 << 1 << 50000 << false;
    QTest::newRow("very large block, codes past the table") << 6u << 256 << 24 << 2000000 << true;
    QTest::newRow("large block, codes as long as the table") << 7u << 256 << 13 << 300000 << false;
    QTest::newRow("large block, codes one bit past the table") << 8u << 256 << 14 << 300000 << true;
}

void tst_clsHuffman::decodesAnyCompleteCode()
{
    QFETCH(quint32, seed);
    QFETCH(int, leaves);
    QFETCH(int, maxDepth);
    QFETCH(int, symbols);
    QFETCH(bool, pastTable);
    // The same seed gives the same tree each time, so the pastTable value of a row, which depends
    // on the tree drawn, stays true.
    const QMap<int, QByteArray> codes = randomCodes(seed, leaves, maxDepth);
    qsizetype longest = 0;
    for (const QByteArray& c : codes)
        longest = qMax(longest, c.size());
    // Guards the row itself: without a code on the expected side of 13 bits, the test would pass
    // while exercising another path than its name says.
    QVERIFY2(pastTable ? longest > 13 : longest <= qMin(maxDepth, 13),
             qPrintable(QStringLiteral("longest code %1 bits").arg(longest)));
    // The edge itself: codes of exactly the table's 13 bits, or one more.
    QVERIFY(maxDepth < 13 || maxDepth > 14 || longest == maxDepth);
    const QList<int> values = codes.keys();
    // Another seed than the tree's, so the content is not drawn from the same sequence of numbers
    // as the codes.
    QRandomGenerator g(seed + 100);
    QByteArray content;
    for (int i = 0; i < symbols; ++i) {
        // Mostly the first few values, so short and long codes both occur.
        const qsizetype k = g.bounded(4) != 0 ? g.bounded(qMin<qsizetype>(8, values.size()))
                                              : g.bounded(values.size());
        content.append(char(values[k]));
    }
    QByteArray bytes = handBlock(content, codes, quint32(content.size()));
    clsHuffman codec;
    codec.DecodeByte(bytes);
    QVERIFY(bytes == content);
}

void tst_clsHuffman::encodesAsTheFormatSays_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("vectors");
    struct Input {
        const char* tag;
        QByteArray bytes;
    };
    const Input inputs[] = {
        // Small and large inputs take different writers; the large ones join codes two by two.
        {"short codes", randomBytes(100000, 21, 12)},
        {"long codes", geometricBytes(300000, 22)},
        {"short codes, large", randomBytes(2 << 20, 23, 40)},
        {"long codes, large", geometricBytes(2 << 20, 24)},
        {"every code 8 bits", randomBytes(300000, 25)},
        {"every code 8 bits, large", randomBytes(2 << 20, 26)},
        // The longest codes the groups of four take, and the first they leave to the pair writer.
        {"codes up to 14 bits", codesUpTo(14)},
        {"codes up to 15 bits", codesUpTo(15)},
        // Shorter than two 64-byte blocks, and just long enough.
        {"127 bytes", randomBytes(127, 27, 12)},
        {"128 bytes", randomBytes(128, 28, 12)},
        {"191 bytes", randomBytes(191, 29, 12)},
    };
    // Each input with AVX-512's loops where the processor has them and without (the build for any
    // processor takes them nowhere).
    for (const Input& i : inputs) {
        // Each input gives two rows, and the tag keeps its opening words in both, which
        // encodesAsTheFormatSays() reads.
        QTest::addRow("%s, AVX-512", i.tag) << i.bytes << int(EncoderVectors::Avx512);
        QTest::addRow("%s, without AVX-512", i.tag) << i.bytes << int(EncoderVectors::None);
    }
}

void tst_clsHuffman::encodesAsTheFormatSays()
{
    QFETCH(QByteArray, input);
    QFETCH(int, vectors);
    // Checks the input before using it: the test of a length limit means nothing if the first code
    // does not have that length. In "codes up to 14 bits, AVX-512" the fourth word, index 3, is
    // the number.
    if (QByteArray(QTest::currentDataTag()).startsWith("codes up to")) {
        HuffmanEncoder::Counts counts{};
        for (char c : input)
            ++counts[static_cast<unsigned char>(c)];
        const HuffmanEncoder::CodeTable table = HuffmanEncoder::codes(counts);
        const int longest = QByteArray(QTest::currentDataTag()).split(' ').at(3).toInt();
        QCOMPARE(int(table[static_cast<unsigned char>(input[0])].length), longest);
    }
    const QByteArray expected = formatBlock(input);
    // encoderVectors() returns a reference to a setting the whole process shares, so the old value
    // is kept to be put back.
    const EncoderVectors widest = encoderVectors();
    encoderVectors() = EncoderVectors(vectors);
    clsHuffman codec;
    QByteArray bytes = input;
    codec.EncodeByte(bytes);
    // Restored before the first check, because a failed QVERIFY leaves the function at once and
    // the tests after it would run with this row's setting.
    encoderVectors() = widest;
    QVERIFY(bytes == expected);
    codec.DecodeByte(bytes);
    QVERIFY(bytes == input);
}

void tst_clsHuffman::roundTrips_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("two bytes") << QByteArray("\x00\xff", 2);
    // 256 equally rare values give codes of 8 bits each, so the data does not shrink at all and
    // the table comes on top.
    QTest::newRow("every value once") << [] {
        QByteArray b;
        for (int v = 0; v < 256; ++v)
            b.append(char(v));
        return b;
    }();
    QTest::newRow("random 100") << randomBytes(100, 1);
    QTest::newRow("random 1 MiB") << randomBytes(1 << 20, 2);
    // Output too large for the caches: the decoder copies around them.
    QTest::newRow("random 40 MiB, small alphabet") << randomBytes(40 << 20, 7, 40);
    QTest::newRow("random small alphabet") << randomBytes(300001, 3, 5);
    QTest::newRow("codes that never fall into step") << eightValues(1 << 20, 6);
    // Six bytes in seven are 'a', so one code is very short while the other values share long
    // ones.
    QTest::newRow("skewed") << [] {
        QByteArray b = randomBytes(200000, 4, 256);
        for (qsizetype i = 0; i < b.size(); ++i)
            if (i % 7 != 0)
                b[i] = 'a';
        return b;
    }();
    QFile source(QStringLiteral(TARVO_SOURCE_DIR "/src/maintenance/HuffmanDecoder.cpp"));
    QVERIFY(source.open(QIODevice::ReadOnly));
    QTest::newRow("source text") << source.readAll();
    QTemporaryDir dir;
    const QByteArray db = sqliteFile(dir.path());
    // sqliteFile() returns an empty array on failure. This stops the row from quietly testing
    // empty input.
    QVERIFY(db.size() > 4096);
    QTest::newRow("real database file") << db;
}

void tst_clsHuffman::roundTrips()
{
    QFETCH(QByteArray, input);
    clsHuffman codec;
    QByteArray bytes = input;
    codec.EncodeByte(bytes, quint32(input.size()));
    // The largest overhead the format allows: 11 bytes of header, 256 pairs or 512 bytes, and 256
    // codes of 255 bits, which is 65280 / 8 = 8160 bytes. The data itself takes no more than the
    // input, since a Huffman code is no worse than 8 bits a value.
    QVERIFY(bytes.size() <= input.size() + 11 + 512 + 8160);
    QCOMPARE(bytes.constData()[bytes.size()], '\0');
    codec.DecodeByte(bytes, quint32(bytes.size()));
    QVERIFY(bytes == input);
    QCOMPARE(bytes.constData()[bytes.size()], '\0');
}

void tst_clsHuffman::progressSequence_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QList<int>>("encoding");
    QTest::addColumn<QList<int>>("decoding");
    // Three bytes reach only the first mark of each phase, at 0, 7 and 12, and then the end. The 0
    // is not reported, as it does not change the starting value.
    QTest::newRow("abc") << QByteArray("abc") << QList<int>{7, 12, 100} << QList<int>{100};
    // Only the counting phase reports: its marks at 0, 1000, 2000, 3000 and 4000 bytes give 0,
    // 1.4, 2.8, 4.2 and 5.6. A stored block ends there, without a 100, and decoding it reports
    // nothing.
    QTest::newRow("stored") << QByteArray(5000, 'x') << QList<int>{1, 3, 4, 6} << QList<int>{};
    QTest::newRow("empty") << QByteArray() << QList<int>{} << QList<int>{};
    // 20000 output bytes: 94.5 rounds to 94.
    QByteArray ab20;
    for (int i = 0; i < 10000; ++i)
        ab20.append("ab");
    // The second phase reaches 10000 / 20000 * 5 + 7 = 9.5, which rounds to the even 10. The 94.5
    // of the decoding goes down to 94 by the same rule.
    QTest::newRow("20000") << ab20 << QList<int>{1, 2, 3, 4, 5, 6, 7, 10, 12, 56, 100}
                           << QList<int>{94, 100};
    // 200000 bytes in a 25016-byte block: the walk passes two input marks.
    QByteArray ab200 = ab20.repeated(10);
    // In the decoding, 10000 / 25016 * 89 = 35.6 and 20000 / 25016 * 89 = 71.2 give the 36 and 71.
    // The output marks then rise by 0.55 each from 89, so they start at 90 and repeat some
    // percentages, which are reported once.
    QTest::newRow("200000") << ab200 << QList<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                                   12, 16, 21, 25, 30, 34, 38, 43, 47, 52, 56,
                                                   60, 65, 69, 74, 78, 82, 87, 91, 96, 100}
                            << QList<int>{36, 71, 90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100};
}

void tst_clsHuffman::progressSequence()
{
    QFETCH(QByteArray, input);
    QFETCH(QList<int>, encoding);
    QFETCH(QList<int>, decoding);
    clsHuffman codec;
    QSignalSpy spy(&codec, &clsHuffman::Progress);
    QByteArray bytes = input;
    codec.EncodeByte(bytes, quint32(bytes.size()));
    QCOMPARE(values(spy), encoding);
    // The spy collects across calls, so it is emptied for the decoding to be compared alone.
    spy.clear();
    codec.DecodeByte(bytes, quint32(bytes.size()));
    QCOMPARE(values(spy), decoding);
    QVERIFY(bytes == input);
}

void tst_clsHuffman::progressFollowsItsDefinition_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("database") << [] {
        QTemporaryDir dir;
        // Repeated twenty times, so the input passes many more marks while keeping the uneven byte
        // counts of a real file.
        return sqliteFile(dir.path()).repeated(20);
    }();
    QTest::newRow("every code 8 bits") << randomBytes(1500000, 27);
}

// Every percentage of each phase, computed one position at a time as the phases define them.
void tst_clsHuffman::progressFollowsItsDefinition()
{
    QFETCH(QByteArray, input);
    QList<int> encoding, decoding;
    int last = 0;
    // A percentage is reported only when its rounded value differs from the one before.
    // nearbyint() rounds halves to even in the default mode, unlike std::round(), and expected
    // sequences with a half in them depend on it.
    const auto raise = [&last](QList<int>& seq, double v) {
        const int value = int(std::nearbyint(v));
        if (value != last)
            seq.append(value);
        last = value;
    };
    const double n = double(input.size());
    // Encoding marks stand at the start of each step, so position 0 counts and the end does not.
    // The three phases cover 0 to 7, 7 to 12 and 12 to 100 percent, the first in steps of 1000
    // bytes and the others of 10000.
    for (qsizetype i = 0; i < input.size(); i += 1000)
        raise(encoding, double(i) / n * 7);
    for (qsizetype i = 0; i < input.size(); i += 10000)
        raise(encoding, double(i) / n * 5 + 7);
    for (qsizetype i = 0; i < input.size(); i += 10000)
        raise(encoding, double(i) / n * 88 + 12);
    raise(encoding, 100);

    clsHuffman codec;
    QSignalSpy spy(&codec, &clsHuffman::Progress);
    QByteArray bytes = input;
    codec.EncodeByte(bytes);
    QCOMPARE(values(spy), encoding);

    // The walk reaches the last byte of the block; its header is shorter than one step.
    last = 0;
    const double blockLength = double(bytes.size());
    // Decoding marks stand at the end of each step, so they begin at 10000 and include the last
    // position when it is a whole step. The walk over the block takes 89 percent and the output
    // the other 11.
    for (qsizetype p = 10000; p <= bytes.size(); p += 10000)
        raise(decoding, double(p) / blockLength * 89);
    for (qsizetype p = 10000; p <= input.size(); p += 10000)
        raise(decoding, double(p) / n * 11 + 89);
    raise(decoding, 100);
    spy.clear();
    codec.DecodeByte(bytes);
    QCOMPARE(values(spy), decoding);
    QVERIFY(bytes == input);
}

void tst_clsHuffman::claimedHugeLengthAllocatesNothing()
{
    // 20 bytes that claim 4 GiB - 1 of output.
    QByteArray block = hex("4845330d00ffffffff020061016201010202");
    const long before = peakKiB();
    clsHuffman codec;
    QVERIFY_THROWS_EXCEPTION(HuffmanError, codec.DecodeByte(block));
    // 64 MiB, in the KiB of peakKiB(): far above what the test needs and far below the claimed
    // output.
    QVERIFY(peakKiB() - before < 64 * 1024);
}

void tst_clsHuffman::refusesFourGibibyteFile()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("huge.mdb"));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 2^32 bytes is one more than the largest length the 32-bit field of the block can hold,
        // hence the smallest file to be refused.
        QVERIFY(f.resize(qint64(1) << 32)); // sparse: no blocks are written
    }
    const QString dest = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    const long before = peakKiB();
    clsHuffman codec;
    // EncodeFile() returns its error as an optional value, where DecodeByte() and DecodeFile()
    // throw theirs.
    const auto error = codec.EncodeFile(source, dest);
    QVERIFY(error.has_value());
    QCOMPARE(error->number(), HuffmanError::Numero_Codec);
    QCOMPARE(error->source(), QStringLiteral("clsHuffman.EncodeFile()"));
    QCOMPARE(error->description(),
             QStringLiteral("The data is too large (the block can hold at most 4294967295 bytes)"));
    // The refusal must come before the destination is created, so that no empty or partial backup
    // is left.
    QVERIFY(!QFile::exists(dest));
    QVERIFY(peakKiB() - before < 64 * 1024);
}

void tst_clsHuffman::encodeFileWritesBlock()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString dest = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    const QByteArray content = randomBytes(50000, 9, 40);
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
        QFile old(dest);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'o')); // an earlier, longer backup is replaced whole
    }
    // Gives the old backup a permission that can be recognised afterwards, to tell kept
    // permissions from default ones.
    QVERIFY(QFile::setPermissions(dest, QFile::permissions(dest) | QFileDevice::ReadOther));
    const auto oldPermissions = QFile::permissions(dest);
    clsHuffman codec;
    QSignalSpy spy(&codec, &clsHuffman::Progress);
    QVERIFY(!codec.EncodeFile(source, dest).has_value());
    QCOMPARE(QFile::permissions(dest), oldPermissions); // a replaced backup keeps its permissions
    QCOMPARE(values(spy).last(), 100);
    QFile written(dest);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QByteArray expected = content;
    codec.EncodeByte(expected);
    QVERIFY(written.readAll() == expected);
    written.close();

    const QString decoded = dir.filePath(QStringLiteral("Tarvo_bk.mdb"));
    codec.DecodeFile(dest, decoded);
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The User flags describe what the current user may do and come on top of the Owner flags, so
    // they are masked out. What remains must be read and write for the owner and nothing for group
    // or others.
    QCOMPARE(QFile::permissions(decoded) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
             ownerOnly);
    QFile back(decoded);
    QVERIFY(back.open(QIODevice::ReadOnly));
    QVERIFY(back.readAll() == content);
    // The source, the backup and the decoded file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3); // no temporary file left behind
    QCOMPARE(clsHuffman::Mensagem_Sucesso(),
             QStringLiteral(
                 "BACKUP realizado com sucesso !\r\nLembre-se de efetuar backup todos os dias"));
}

// Files pass through buffers much smaller than themselves: every writer must carry its bits over
// from one buffer to the next.
void tst_clsHuffman::filesMatchTheFormat_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("short codes") << randomBytes(5 << 20, 41, 40);
    QTest::newRow("long codes") << geometricBytes(5 << 20, 42);
    QTest::newRow("every code 8 bits") << randomBytes(3 << 20, 43);
    QTest::newRow("deep comb") << [] {
        QByteArray b = fibonacciBytes();
        while (b.size() < (3 << 20))
            b += b;
        return b;
    }();
    QTest::newRow("stored") << QByteArray(5 << 20, 'z');
    QTest::newRow("one byte") << QByteArray("q");
}

void tst_clsHuffman::filesMatchTheFormat()
{
    QFETCH(QByteArray, input);
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tarvo.mdb"));
    const QString dest = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(input), input.size());
    // Closed so that all bytes are in the file before the codec reads it by path.
    f.close();
    clsHuffman codec;
    QSignalSpy spy(&codec, &clsHuffman::Progress);
    QVERIFY(!codec.EncodeFile(source, dest).has_value());
    // Copied out now, because the spy is cleared and used again for the in-memory run.
    const QList<int> encoding = values(spy);
    QByteArray inMemory = input;
    spy.clear();
    codec.EncodeByte(inMemory);
    QCOMPARE(encoding, values(spy)); // the same percentages, file or memory
    QFile written(dest);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray block = written.readAll();
    QVERIFY(block == inMemory);
    // The encoder stores input with fewer than two distinct values. This works the choice out from
    // the input alone, so a block of the wrong kind fails the comparison below.
    const bool stored = input.size() <= 1 || input.count(input[0]) == input.size();
    // Comparing the file with EncodeByte() would not be enough, since both could be wrong in the
    // same way. This also holds it against the format.
    QVERIFY(block == (stored ? QByteArray("HE0\r") + input : formatBlock(input)));

    const QString decoded = dir.filePath(QStringLiteral("Tarvo_bk.mdb"));
    spy.clear();
    codec.DecodeFile(dest, decoded);
    const QList<int> decoding = values(spy);
    QByteArray back = block;
    spy.clear();
    codec.DecodeByte(back);
    QCOMPARE(decoding, values(spy));
    QFile out(decoded);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QVERIFY(out.readAll() == input);
}

// The blocks of fixed inputs, as the encoder has always written them: backups made by any
// version read the same.
void tst_clsHuffman::blocksKeepTheirDigests_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("sha256");
    QTest::newRow("short codes")
        << randomBytes(300000, 51, 12)
        << QByteArray("dcfecbbb34b95c559ae2f0d8f36a3c104071b4fc018c50f1ecd4c76587d33718");
    QTest::newRow("long codes, large")
        << geometricBytes(3 << 20, 52)
        << QByteArray("b0da0cca4ebc142b3879e0898320868f2fdb2a795608ca960f8ebc551e583cb6");
    QTest::newRow("short codes, large")
        << randomBytes(2 << 20, 53, 40)
        << QByteArray("344f0cd600b434069e24ec1ce8e72825ca4883e7b09a6f74d01cec0ae78430e0");
    QTest::newRow("every code 8 bits")
        << randomBytes(1 << 20, 54)
        << QByteArray("01861d23fab5f1462b06ea8babf2b951ed8170e5dfe8351150473ba1bebc7fe1");
    QTest::newRow("comb")
        << fibonacciBytes()
        << QByteArray("5afb726f14a6a630d94aa70a46b73591ab52d5632b2d0c690dbced98fb39f538");
    QTest::newRow("stored")
        << QByteArray(100000, 'x')
        << QByteArray("fc0b3a5d42365bf92fc39a0cd60077148946502eef4f4786fea4f785845abaa5");
}

void tst_clsHuffman::blocksKeepTheirDigests()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, sha256);
    clsHuffman codec;
    QByteArray bytes = input;
    codec.EncodeByte(bytes);
    // toHex() gives lowercase digits, so the digests in the rows must be lowercase too. A mismatch
    // means that the encoder's bytes changed or that an input helper no longer makes the same
    // bytes.
    QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(), sha256);
}

void tst_clsHuffman::encodeFileReportsErrors()
{
    QTemporaryDir dir;
    clsHuffman codec;
    // A missing source is reported through the returned value, with the same number and source
    // text as the codec's other file errors.
    const auto missing = codec.EncodeFile(dir.filePath(QStringLiteral("none.mdb")),
                                          dir.filePath(QStringLiteral("x")));
    QVERIFY(missing.has_value());
    QCOMPARE(missing->number(), HuffmanError::Numero_Codec);
    QCOMPARE(missing->source(), QStringLiteral("clsHuffman.EncodeFile()"));
    QCOMPARE(missing->description(), QStringLiteral("Source file does not exist"));
    QCOMPARE(missing->Mensagem(), QStringLiteral("-2147221504\r\nSource file does not exist"));
    QVERIFY(!missing->driveNotReady());

    const QString source = dir.filePath(QStringLiteral("tarvo.mdb"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    // The source exists here, so the error can only come from the destination, whose folder is
    // missing.
    const auto noFolder =
        codec.EncodeFile(source, dir.filePath(QStringLiteral("gone/tarvo_Backup.bk")));
    QVERIFY(noFolder.has_value());
    QCOMPARE(noFolder->source(), QStringLiteral("clsHuffman.EncodeFile()"));
    QVERIFY(!noFolder->description().isEmpty());
    // The codec must not create missing folders on the way to a destination.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("gone"))));
}

void tst_clsHuffman::decodeFileLeavesDestinationOnError()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("tarvo_Backup.bk"));
    const QString dest = dir.filePath(QStringLiteral("Tarvo_bk.mdb"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The "abc" block with one data bit flipped. Its header and table are sound, so the error
    // shows only once the content has been decoded, the latest point at which the destination
    // could suffer.
    f.write(hex("4845330d600300000003006102620263010d0f"));
    f.close();
    QFile d(dest);
    QVERIFY(d.open(QIODevice::WriteOnly));
    d.write("previous");
    d.close();

    clsHuffman codec;
    try {
        codec.DecodeFile(source, dest);
        QFAIL("no error");
    } catch (const HuffmanError& e) {
        QCOMPARE(e.description(), Checksum_Text);
    }
    QVERIFY(d.open(QIODevice::ReadOnly));
    QCOMPARE(d.readAll(), QByteArray("previous"));
    // The source and the old destination: no partly written file stays behind after the failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);

    try {
        codec.DecodeFile(dir.filePath(QStringLiteral("none.bk")), dest);
        QFAIL("no error");
    } catch (const HuffmanError& e) {
        QCOMPARE(e.source(), QStringLiteral("clsHuffman.DecodeFile()"));
        QCOMPARE(e.description(), QStringLiteral("Source file does not exist"));
    }
}

void tst_clsHuffman::stringsUseOneCharacterPerByte()
{
    clsHuffman codec;
    const QString block = codec.EncodeString(QStringLiteral("abc"));
    // In Latin-1 the byte n is the character n, so the QString has one character for each byte of
    // the block, zero bytes included.
    QCOMPARE(block, QString::fromLatin1(hex("4845330d600300000003006102620263010d0d")));
    // Each character here lies within Latin-1 and fits in one byte, up to ÿ, which is 0xff. A
    // character beyond that range would have no single byte to stand for it.
    const QString text = QStringLiteral("Açúcar, LÂMPADA e pão de ló ÿ");
    QCOMPARE(codec.DecodeString(codec.EncodeString(text)), text);
}

// Starts a QCoreApplication without any GUI. One must exist before sqliteFile() can load the
// SQLite driver.
QTEST_GUILESS_MAIN(tst_clsHuffman)
#include "tst_clsHuffman.moc"
