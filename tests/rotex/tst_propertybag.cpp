/*
 * Checks how a control's design-time properties are stored in a PropertyBag and restored from it.
 * The first tests work on the bag alone: defaults, name matching, repeated entries and its byte
 * form. The later ones let a Rotex_Text write itself into a bag and read itself back. Entry order
 * and repeated names matter throughout, because the control writes some properties more than once
 * and the bag keeps each entry.
 */
#include "rotex/ClassicColor.h"
#include "rotex/PropertyBag.h"
#include "rotex/Rotex_Text.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

// Design-time properties stored by the host: the bag's rules and the control's
// write and read order with their defaults.
class tst_PropertyBag : public QObject {
    Q_OBJECT

private slots:
    void defaultsStoreNothing();
    void namesIgnoreCase();
    void repeatedWritesKept();
    void bytesRoundTrip();
    void badBytesRejected_data();
    void badBytesRejected();
    void writeOrder_data();
    void writeOrder();
    void captionStoredOnceOrTwice_data();
    void captionStoredOnceOrTwice();
    void controlRoundTrip();
    void emptyBagGivesDefaults();
    void storedTextWins();
    void readKeepsTextOverLimit();
};

namespace {

// Lists the names in stored order with their repeats, so a comparison covers order, count and
// spelling at once.
QStringList Nomes(const PropertyBag& bag)
{
    QStringList n;
    for (const auto& e : bag.entries())
        n << e.name;
    return n;
}

} // namespace

// A value equal to its default leaves no entry, and the reader gets it back by passing the same
// default. Writer and reader must therefore agree on it: 50 written with default 50 would come
// back as 10 if read with default 10.
void tst_PropertyBag::defaultsStoreNothing()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("MaxLength"), 50, 50);
    bag.WriteProperty(QStringLiteral("Text"), QString(), QString());
    QVERIFY(bag.isEmpty());
    QCOMPARE(bag.ReadProperty(QStringLiteral("MaxLength"), 50).toInt(), 50);
    bag.WriteProperty(QStringLiteral("MaxLength"), 10, 50);
    QCOMPARE(bag.ReadProperty(QStringLiteral("MaxLength"), 50).toInt(), 10);
    // Without a default the value is always stored.
    bag.WriteProperty(QStringLiteral("Font"), QFont());
    QVERIFY(bag.contains(QStringLiteral("Font")));
}

void tst_PropertyBag::namesIgnoreCase()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("ALABEL"), QStringLiteral("Código"), QString());
    QCOMPARE(bag.ReadProperty(QStringLiteral("alabel"), QString()).toString(),
             QStringLiteral("Código"));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Alabel"), QString()).toString(),
             QStringLiteral("Código"));
    // Only case is ignored. A longer name is another name, so the caller's default comes back.
    QCOMPARE(bag.ReadProperty(QStringLiteral("ALABELX"), QStringLiteral("d")).toString(),
             QStringLiteral("d"));
}

// A second write adds an entry instead of replacing the first, even when its name differs in case.
void tst_PropertyBag::repeatedWritesKept()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("a"), QString());
    bag.WriteProperty(QStringLiteral("text"), QStringLiteral("a"), QString());
    QCOMPARE(bag.count(QStringLiteral("TEXT")), 2);
    QCOMPARE(bag.entries().size(), 2);
}

// The values cover text with accents, a font, unsigned numbers and a boolean, since each type must
// survive the trip with its value intact.
void tst_PropertyBag::bytesRoundTrip()
{
    PropertyBag bag;
    QFont f(QStringLiteral("Serif"), 11);
    f.setBold(true);
    bag.WriteProperty(QStringLiteral("ALABEL"), QStringLiteral("Descrição"), QString());
    bag.WriteProperty(QStringLiteral("Font"), f);
    bag.WriteProperty(QStringLiteral("BackColor"), 0x808080u, 0x80000005u);
    // False is stored because it differs from its default of true; when read back with that same
    // default it must still be false.
    bag.WriteProperty(QStringLiteral("Enabled"), false, true);
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("x"), QString());
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("x"), QString());

    PropertyBag lido;
    QVERIFY(lido.fromBytes(bag.toBytes()));
    // Comparing the name lists shows that the repeated "Text" entry and the order survive, which
    // lookups by name could not show.
    QCOMPARE(Nomes(lido), Nomes(bag));
    QCOMPARE(lido.ReadProperty(QStringLiteral("Font")).value<QFont>(), f);
    QCOMPARE(lido.ReadProperty(QStringLiteral("BackColor")).toUInt(), 0x808080u);
    QCOMPARE(lido.ReadProperty(QStringLiteral("Enabled"), true).toBool(), false);
    QCOMPARE(lido.ReadProperty(QStringLiteral("ALABEL")).toString(), QStringLiteral("Descrição"));
}

void tst_PropertyBag::badBytesRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("ALABEL"), QStringLiteral("abc"), QString());
    const QByteArray bom = bag.toBytes();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("foreign") << QByteArray("not a bag at all");
    // A valid bag without its last three bytes starts correctly, so only a reader that checks the
    // end of the data can refuse it.
    QTest::newRow("cut short") << bom.left(bom.size() - 3);
}

void tst_PropertyBag::badBytesRejected()
{
    QFETCH(QByteArray, bytes);
    PropertyBag bag;
    // The entry made beforehand shows that a refused read leaves the bag as it was, neither
    // emptied nor half filled.
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("kept"), QString());
    QVERIFY(!bag.fromBytes(bytes));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Text")).toString(), QStringLiteral("kept"));
}

void tst_PropertyBag::writeOrder_data()
{
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QStringList>("names");
    // Even an untouched control stores four names. Font is among them because its value is stored
    // without being compared to a default.
    QTest::newRow("new control") << false
                                 << QStringList{"ALABEL", "BackColor", "Font", "ForeColor"};
    // ALABEL appears twice and Text three times because the control writes them at several points.
    // The list fixes the exact sequence, so moving or merging a write in the control breaks this
    // row.
    QTest::newRow("every property changed")
        << true
        << QStringList{"ALABEL",    "BackColor", "Font",      "TXTUSUARIO",  "Text",   "Enabled",
                       "ForeColor", "SelText",   "MaxLength", "ToolTipText", "UPTEXT", "NUMERICO",
                       "ALABEL",    "Text",      "Text",      "Alignment"};
}

void tst_PropertyBag::writeOrder()
{
    QFETCH(bool, changed);
    QFETCH(QStringList, names);
    Rotex_Text campo;
    if (changed) {
        campo.setALABEL(QStringLiteral("Código"));
        campo.setText(QStringLiteral("abc"));
        // Selects the "b" of "abc". SelText is stored only when it is not empty, so the text has
        // to be set before the selection.
        campo.setSelStart(1);
        campo.setSelLength(1);
        campo.setEnabled_(false);
        campo.setMaxLength(10);
        campo.setToolTipText(QStringLiteral("dica"));
        campo.setUPTEXT(true);
        campo.setNUMERICO(true);
        campo.setAlignment(2);
    }
    PropertyBag bag;
    campo.WriteProperties(bag);
    QCOMPARE(Nomes(bag), names);
}

// The caption is written twice, each time against another default. A caption equal to one of the
// defaults is stored by the other write only, and any other caption is stored by both.
void tst_PropertyBag::captionStoredOnceOrTwice_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("stored");
    QTest::newRow("second default") << "Nome_label" << 1;
    QTest::newRow("first default") << "Nome da caixa" << 1;
    QTest::newRow("own caption") << "Quantidade" << 2;
}

void tst_PropertyBag::captionStoredOnceOrTwice()
{
    QFETCH(QString, caption);
    QFETCH(int, stored);
    Rotex_Text campo;
    campo.setALABEL(caption);
    PropertyBag bag;
    campo.WriteProperties(bag);
    QCOMPARE(bag.count(QStringLiteral("ALABEL")), stored);

    // Whichever write stored the caption, reading must find it, because both entries have the same
    // name.
    Rotex_Text lido;
    lido.ReadProperties(bag);
    QCOMPARE(lido.ALABEL(), caption);
}

// Sets properties away from their defaults, passes the bag through bytes as a host's file would,
// and reads them into a second control.
void tst_PropertyBag::controlRoundTrip()
{
    QWidget tela;
    Rotex_Text campo(&tela);
    QFont f(QStringLiteral("Serif"), 13);
    campo.setALABEL(QStringLiteral("Valor Unitário"));
    campo.setBackColor(Cor_Classica(Cinza));
    campo.setFont_(f);
    campo.setText(QStringLiteral("1.234,50"));
    campo.setEnabled_(false);
    campo.setForeColor(Cor_Classica(0x0000FF));
    campo.setMaxLength(12);
    campo.setToolTipText(QStringLiteral("valor"));
    campo.setUPTEXT(true);
    campo.setNUMERICO(true);
    campo.setAlignment(2);
    PropertyBag bag;
    campo.WriteProperties(bag);
    PropertyBag guardado;
    QVERIFY(guardado.fromBytes(bag.toBytes()));

    Rotex_Text lido(&tela);
    // The spy is connected before the read, so a notification raised while the properties are
    // restored would be counted.
    QSignalSpy avisos(&lido, &Rotex_Text::PropertyChanged);
    lido.ReadProperties(guardado);
    QCOMPARE(lido.ALABEL(), QStringLiteral("Valor Unitário"));
    QCOMPARE(Valor_Classico(lido.BackColor()), Cinza);
    QCOMPARE(lido.Font(), f);
    QCOMPARE(lido.Text(), QStringLiteral("1.234,50"));
    // The box is asked directly because reading Enabled() also repaints the control's background.
    QVERIFY(!lido.textBox()->isEnabled());
    QCOMPARE(Valor_Classico(lido.ForeColor()), 0x0000FFu);
    QCOMPARE(lido.MaxLength(), 12);
    QCOMPARE(lido.ToolTipText(), QStringLiteral("valor"));
    QVERIFY(lido.UPTEXT());
    QVERIFY(lido.NUMERICO());
    QCOMPARE(int(lido.Alignment()), 2);
    // Reading the stored state is not a design-time change.
    QCOMPARE(avisos.count(), 0);
}

// Each property is first moved away from its default, so the test shows that reading an empty bag
// resets the control and does not merely leave it alone.
void tst_PropertyBag::emptyBagGivesDefaults()
{
    QWidget tela;
    QFont ambiente(QStringLiteral("Monospace"), 15);
    // With no stored font the control must take its parent's, so the parent gets a recognisable
    // family and size before the child is made.
    tela.setFont(ambiente);
    Rotex_Text campo(&tela);
    campo.setALABEL(QStringLiteral("antes"));
    campo.setMaxLength(7);
    campo.setText(QStringLiteral("antes"));
    campo.setUPTEXT(true);
    campo.setAlignment(1);

    campo.ReadProperties(PropertyBag());
    QCOMPARE(campo.ALABEL(), QStringLiteral("Nome_label"));
    QCOMPARE(campo.MaxLength(), 50);
    QCOMPARE(campo.Text(), QString());
    // The default colours are system colours, converted here as well so that the test follows the
    // current palette.
    QCOMPARE(campo.BackColor(), Cor_Classica(0x80000005u));
    QCOMPARE(campo.ForeColor(), Cor_Classica(0x80000008u));
    QCOMPARE(campo.Font().family(), ambiente.family());
    QCOMPARE(campo.Font().pointSize(), 15);
    QVERIFY(campo.textBox()->isEnabled());
    QVERIFY(!campo.UPTEXT());
    QCOMPARE(int(campo.Alignment()), 0);
}

// Three stored names all set the same text. "z" wins because Text is read after the other two.
void tst_PropertyBag::storedTextWins()
{
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("TXTUSUARIO"), QStringLiteral("x"), QString());
    bag.WriteProperty(QStringLiteral("SelText"), QStringLiteral("y"), QString());
    bag.WriteProperty(QStringLiteral("Text"), QStringLiteral("z"), QString());
    Rotex_Text campo;
    campo.ReadProperties(bag);
    QCOMPARE(campo.Text(), QStringLiteral("z"));

    // Without "Text" the later reads of its default empty the box.
    PropertyBag soUsuario;
    soUsuario.WriteProperty(QStringLiteral("TXTUSUARIO"), QStringLiteral("x"), QString());
    // The control still holds "z" here, so an empty result shows that the missing Text was read as
    // its empty default and applied.
    campo.ReadProperties(soUsuario);
    QCOMPARE(campo.Text(), QString());
}

// The limit applies to typing and not to stored text: 60 characters come back whole under a limit
// of 50.
void tst_PropertyBag::readKeepsTextOverLimit()
{
    PropertyBag bag;
    const QString longo(60, u'a');
    bag.WriteProperty(QStringLiteral("Text"), longo, QString());
    Rotex_Text campo;
    campo.ReadProperties(bag);
    QCOMPARE(campo.MaxLength(), 50);
    QCOMPARE(campo.Text(), longo);
}

QTEST_MAIN(tst_PropertyBag)
#include "tst_propertybag.moc"
