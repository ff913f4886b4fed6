/*
 * Checks prefix search over a list of entries and the completion built on it, from the bare index
 * up to a field fed by a database table. Lookups are tested first by position in the list, then
 * Completa is driven by hand on a plain QLineEdit, and last Liga joins a Rotex_Text to a list and
 * the real keys do the work. A shared boolean flag runs through the typing tests: it is true while
 * the last key was Backspace, and completion then leaves the text alone. Expected texts keep the
 * stored spelling, and the completed part is expected to be selected so that the next key replaces
 * it.
 */
#include "data/Database.h"
#include "data/Dialect.h"
#include "rotex/Rotex_Text.h"
#include "shell/Fucoes.h"
#include "support/FakeServices.h"
#include "toolkit/TypeAhead.h"

#include <QLineEdit>
#include <QRandomGenerator>
#include <QTest>

namespace {

// The empty first entry holds position 0 and is what empty text finds, so ADMIN is 1 and ADRIANA
// is 2. Both lists follow this shape, and the expected positions in the tables count it.
const QStringList Usuarios{QString(), QStringLiteral("ADMIN"), QStringLiteral("ADRIANA"),
                           QStringLiteral("CARLOS")};

// Deliberately not in alphabetical order.
const QStringList Materiais{QString(),
                            QStringLiteral("PARAFUSO SEXTAVADO 3/8"),
                            QStringLiteral("ARRUELA LISA"),
                            QStringLiteral("PARAFUSO 1/4"),
                            QStringLiteral("açúcar refinado"),
                            QStringLiteral("AÇÚCAR CRISTAL"),
                            QStringLiteral("Óleo de linhaça"),
                            QStringLiteral("CAFE MOIDO")};

// Types each character with the shared flag as the screens keep it.
void Digita(QWidget* box, const QString& teclas, bool& apagando)
{
    // The flag has to be cleared before the key is sent, because textEdited fires inside keyClicks
    // and the slot reads the flag at that moment. One key at a time lets each letter replace the
    // selection that the letter before it left.
    for (QChar c : teclas) {
        apagando = false;
        QTest::keyClicks(box, QString(c));
    }
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table for the slot of
// the same name, which then runs once for each row.
class TestTypeAhead : public QObject {
    Q_OBJECT

private slots:
    void find_data();
    void find();
    void findAgreesWithScanningTheList();
    void followSeesTheListChange();
    void completaWhileTyping_data();
    void completaWhileTyping();
    void completaDireto_data();
    void completaDireto();
    void apagaOnRotexText_data();
    void apagaOnRotexText();
    void rotexFieldCompletes_data();
    void rotexFieldCompletes();
    void descriptionsFromTheDatabase();
};

// Positions count from 0 in list order, and -1 means that no entry starts with the text. Case and
// accents are ignored on both sides.
void TestTypeAhead::find_data()
{
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("posicao");

    QTest::newRow("first match in list order, not alphabetical") << Materiais << "PARAFUSO" << 1;
    QTest::newRow("longer text narrows") << Materiais << "PARAFUSO 1" << 3;
    QTest::newRow("lower case") << Materiais << "arruela" << 2;
    QTest::newRow("whole entry") << Materiais << "arruela lisa" << 2;
    QTest::newRow("accents typed, accents stored") << Materiais << "AÇÚCAR" << 4;
    // Entry 4 (açúcar refinado) also starts with "acucar ", so only the final c moves the answer
    // on to entry 5.
    QTest::newRow("no accents typed") << Materiais << "acucar c" << 5;
    QTest::newRow("accents typed, none stored") << Materiais << "café" << 7;
    QTest::newRow("accented capital") << Materiais << "oleo de linhac" << 6;
    QTest::newRow("empty text matches the empty first entry") << Materiais << "" << 0;
    QTest::newRow("no match") << Materiais << "X" << -1;
    QTest::newRow("text longer than any entry") << Materiais << "ARRUELA LISA 10" << -1;
    // This text sorts after all the entries, so a search by order runs off the end and must still
    // answer -1.
    QTest::newRow("text past the last key") << Materiais << "ZZ" << -1;
    QTest::newRow("AD is ADMIN") << Usuarios << "AD" << 1;
    QTest::newRow("ADR is ADRIANA") << Usuarios << "adr" << 2;
    // Empty text finds position 0 only because the lists start with an empty entry; with no
    // entries there is nothing to find.
    QTest::newRow("empty list") << QStringList() << "" << -1;
    // Positions 2, 3 and 4 all match. AR sorts before ARAME, but the answer is the lowest position
    // in the list, 2, not the first in alphabetical order.
    QTest::newRow("repeated entry: the first one")
        << QStringList{QString(), "B", "ARAME", "ARAME", "AR"} << "ar" << 2;
}

void TestTypeAhead::find()
{
    QFETCH(QStringList, lista);
    QFETCH(QString, texto);
    QFETCH(int, posicao);
    const TypeAhead ta(lista);
    QCOMPARE(ta.find(texto), posicao);
}

// Many entries sharing prefixes, in random order: the index must give the same
// answer as walking the list from the top.
void TestTypeAhead::findAgreesWithScanningTheList()
{
    // The fixed seed gives the same list on each run, so a failure can be repeated.
    QRandomGenerator rng(20261222);
    // So few letters, several differing only by case or accent, make many entries share a prefix
    // or a whole key.
    const QStringList letras{"a", "A", "á", "Ã", "b", "c", "ç", " "};
    QStringList lista{QString()};
    for (int i = 0; i < 3000; ++i) {
        QString e;
        // bounded(6) gives 0 to 5, so an entry has 1 to 6 letters.
        const int n = 1 + int(rng.bounded(6));
        for (int k = 0; k < n; ++k)
            e += letras.at(int(rng.bounded(int(letras.size()))));
        lista << e;
    }
    const TypeAhead ta(lista);
    // The slow but plain answer: fold the text and each entry with the same searchKey and take the
    // first entry that starts with it. The index has to agree, also on which of several matches
    // comes first.
    auto varre = [&lista](const QString& texto) {
        const QString chave = Dialect::searchKey(texto);
        for (int i = 0; i < lista.size(); ++i)
            if (Dialect::searchKey(lista.at(i)).startsWith(chave))
                return i;
        return -1;
    };
    // Tries each entry's prefixes from the empty one (k = 0) to the whole entry, so a match exists
    // each time; the miss is checked separately below.
    for (const QString& e : lista)
        for (int k = 0; k <= e.size(); ++k)
            QCOMPARE(ta.find(e.left(k)), varre(e.left(k)));
    // Seven letters cannot be the start of an entry of at most six.
    QCOMPARE(ta.find(QStringLiteral("aaaaaaa")), -1);
}

// The caller's list is changed in place, read again with the same texts, replaced.
void TestTypeAhead::followSeesTheListChange()
{
    QStringList lista = Materiais;
    TypeAhead ta;
    ta.follow(lista);
    QCOMPARE(ta.find(u"arr"), 2);

    // The number of entries stays the same and only one text differs, so a check by size alone
    // would miss this change.
    lista[2] = QStringLiteral("ZINCO EM PÓ");
    ta.follow(lista);
    // ARRUELA LISA was the only entry starting with these letters, so an index kept from before
    // would still answer 2.
    QCOMPARE(ta.find(u"arr"), -1);
    QCOMPARE(ta.find(u"zinco em po"), 2);

    // Builds strings with buffers of their own: equal texts at other addresses, as a second
    // reading of the same data gives.
    QStringList lida;
    for (const QString& e : lista)
        lida << QString(e.constData(), e.size());
    ta.follow(lida);
    QCOMPARE(ta.find(u"zin"), 2);
    // Dropping entry 1 moves ZINCO EM PÓ from 2 to 1, so the positions must be worked out again.
    lida.removeAt(1);
    ta.follow(lida);
    QCOMPARE(ta.find(u"zin"), 1);
    QCOMPARE(ta.entries(), lida);
}

void TestTypeAhead::completaWhileTyping_data()
{
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<int>("apagar");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("selecionado");

    QTest::newRow("AD: ADMIN, last three selected") << Usuarios << "AD" << 0 << "ADMIN"
                                                    << "MIN";
    QTest::newRow("ADR: ADRIANA") << Usuarios << "ADR" << 0 << "ADRIANA"
                                  << "IANA";
    QTest::newRow("lower case shows the entry as stored") << Usuarios << "c" << 0 << "CARLOS"
                                                          << "ARLOS";
    QTest::newRow("first in list order") << Materiais << "par" << 0 << "PARAFUSO SEXTAVADO 3/8"
                                         << "AFUSO SEXTAVADO 3/8";
    // After "parafuso " the box shows PARAFUSO SEXTAVADO 3/8 with SEXTAVADO 3/8 selected. The 1
    // replaces that selection, the text becomes PARAFUSO 1, and entry 3 now matches.
    QTest::newRow("typing over the completion") << Materiais << "parafuso 1" << 0 << "PARAFUSO 1/4"
                                                << "/4";
    QTest::newRow("accents folded") << Materiais << "acucar c" << 0 << "AÇÚCAR CRISTAL"
                                    << "RISTAL";
    // PAR comes from the stored entry completed at the third key; the x replaces the selected rest
    // and stays as typed, since nothing matches it.
    QTest::newRow("no match keeps the text") << Materiais << "parx" << 0 << "PARx"
                                             << "";
    // In a plain QLineEdit the first Backspace only removes the selected MIN. The second one, in
    // the next row, takes the D, and the A left over is not completed again.
    QTest::newRow("Backspace does not complete") << Usuarios << "AD" << 1 << "AD"
                                                 << "";
    QTest::newRow("two Backspaces") << Usuarios << "AD" << 2 << "A"
                                    << "";
}

void TestTypeAhead::completaWhileTyping()
{
    QFETCH(QStringList, lista);
    QFETCH(QString, teclas);
    QFETCH(int, apagar);
    QFETCH(QString, texto);
    QFETCH(QString, selecionado);

    const TypeAhead ta(lista);
    bool apagando = false;
    QLineEdit box;
    // QLineEdit emits textEdited for edits by the user and not for setText, so a text set by the
    // program does not start a completion.
    connect(&box, &QLineEdit::textEdited, &box,
            [&](const QString&) { ta.Completa(&box, apagando); });
    Digita(&box, teclas, apagando);
    for (int i = 0; i < apagar; ++i) {
        // Set before the key for the same reason as in Digita: the slot runs during keyClick.
        apagando = true;
        QTest::keyClick(&box, Qt::Key_Backspace);
    }
    QCOMPARE(box.text(), texto);
    QCOMPARE(box.selectedText(), selecionado);
    // Without a selection selectionStart is -1, so these positions are checked only after a
    // completion. The selection starts after the typed letters and the cursor stands at the end of
    // the entry.
    if (!selecionado.isEmpty()) {
        QCOMPARE(box.selectionStart(), int(teclas.size()));
        QCOMPARE(box.cursorPosition(), int(texto.size()));
    }
}

void TestTypeAhead::completaDireto_data()
{
    QTest::addColumn<QStringList>("lista");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("apagando");
    QTest::addColumn<bool>("achou");
    QTest::addColumn<QString>("depois");
    QTest::addColumn<int>("inicio");
    QTest::addColumn<int>("tamanho");

    QTest::newRow("completes from the caret")
        << Usuarios << "ad" << 2 << false << true << "ADMIN" << 2 << 3;
    // The caret, not the length of the text, decides where the selection starts: ADMIN has 5
    // letters and the caret is at 1, so 4 are selected.
    QTest::newRow("caret inside the text: selection from the caret")
        << Usuarios << "ad" << 1 << false << true << "ADMIN" << 1 << 4;
    QTest::newRow("Apagando: nothing changes")
        << Usuarios << "ad" << 2 << true << false << "ad" << -1 << 0;
    // The result is true because the empty first entry matches, but there is nothing to select,
    // hence -1 and 0. Compare the empty list below, which gives false.
    QTest::newRow("emptied field stays empty")
        << Usuarios << "" << 0 << false << true << "" << -1 << 0;
    QTest::newRow("no match") << Usuarios << "adx" << 3 << false << false << "adx" << -1 << 0;
    QTest::newRow("empty list") << QStringList() << "" << 0 << false << false << "" << -1 << 0;
}

void TestTypeAhead::completaDireto()
{
    QFETCH(QStringList, lista);
    QFETCH(QString, texto);
    QFETCH(int, caret);
    QFETCH(bool, apagando);
    QFETCH(bool, achou);
    QFETCH(QString, depois);
    QFETCH(int, inicio);
    QFETCH(int, tamanho);

    QLineEdit box(texto);
    box.setCursorPosition(caret);
    QCOMPARE(TypeAhead(lista).Completa(&box, apagando), achou);
    QCOMPARE(box.text(), depois);
    QCOMPARE(box.selectionStart(), inicio);
    QCOMPARE(int(box.selectedText().size()), tamanho);
}

void TestTypeAhead::apagaOnRotexText_data()
{
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<int>("antes"); // 1 selects all, 2 presses Home
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("selecionado");

    // After "par" the field holds PAR followed by the selected rest. Removing the selection alone
    // would leave PAR, so one more letter goes and PA remains, unlike the plain QLineEdit above.
    QTest::newRow("Backspace over the completion also drops the letter before it")
        << "par" << 0 << int(Qt::Key_Backspace) << "PA"
        << "";
    QTest::newRow("Delete over the completion empties the field")
        << "par" << 0 << int(Qt::Key_Delete) << ""
        << "";
    // The x matched nothing, so nothing is selected. Removing it leaves PAR, which does match an
    // entry, yet the Backspace flag keeps it from being completed.
    QTest::newRow("Backspace with no selection is normal and does not complete")
        << "parx" << 0 << int(Qt::Key_Backspace) << "PAR"
        << "";
    QTest::newRow("Delete with no selection is normal")
        << "parx" << 0 << int(Qt::Key_Delete) << "PARx"
        << "";
    QTest::newRow("Backspace over a selection from the start deletes it")
        << "par" << 1 << int(Qt::Key_Backspace) << ""
        << "";
    QTest::newRow("Delete over a selection from the start deletes it")
        << "par" << 1 << int(Qt::Key_Delete) << ""
        << "";
    // Home puts the caret at 0 and Delete removes the x, leaving arr. That is completed from the
    // caret, so the whole entry ends up selected.
    QTest::newRow("Delete is not Backspace: the change completes")
        << "xarr" << 2 << int(Qt::Key_Delete) << "ARRUELA LISA"
        << "ARRUELA LISA";
}

void TestTypeAhead::apagaOnRotexText()
{
    QFETCH(QString, teclas);
    QFETCH(int, antes);
    QFETCH(int, tecla);
    QFETCH(QString, texto);
    QFETCH(QString, selecionado);

    TypeAhead ta;
    bool apagando = false;
    Rotex_Text campo;
    TypeAhead::Liga(&campo, ta, Materiais, apagando);
    QLineEdit* box = campo.textBox();
    QTest::keyClicks(box, teclas);
    if (antes == 1)
        box->selectAll();
    else if (antes == 2)
        QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key(tecla));
    // The test itself does not write the flag after Liga, so its value here comes from the field's
    // own key handling: true after Backspace, false after Delete.
    QCOMPARE(apagando, tecla == Qt::Key_Backspace);
    QCOMPARE(campo.Text(), texto);
    QCOMPARE(box->selectedText(), selecionado);
}

void TestTypeAhead::rotexFieldCompletes_data()
{
    QTest::addColumn<bool>("maiusculas");
    QTest::addColumn<int>("limite");
    QTest::addColumn<QString>("teclas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("selecionado");

    QTest::newRow("plain field") << false << 50 << "ar"
                                 << "ARRUELA LISA"
                                 << "RUELA LISA";
    QTest::newRow("upper-case field") << true << 50 << "ar"
                                      << "ARRUELA LISA"
                                      << "RUELA LISA";
    // The entry has 22 characters against a limit of 12. The limit must not cut a completed text,
    // or the field would show something that is not in the list.
    QTest::newRow("entry longer than the field's limit is shown whole") << false << 12 << "par"
                                                                        << "PARAFUSO SEXTAVADO 3/8"
                                                                        << "AFUSO SEXTAVADO 3/8";
}

void TestTypeAhead::rotexFieldCompletes()
{
    QFETCH(bool, maiusculas);
    QFETCH(int, limite);
    QFETCH(QString, teclas);
    QFETCH(QString, texto);
    QFETCH(QString, selecionado);

    TypeAhead ta;
    bool apagando = false;
    Rotex_Text campo;
    campo.setUPTEXT(maiusculas);
    campo.setMaxLength(limite);
    TypeAhead::Liga(&campo, ta, Materiais, apagando);
    QTest::keyClicks(campo.textBox(), teclas);
    QCOMPARE(campo.Text(), texto);
    QCOMPARE(campo.textBox()->selectedText(), selecionado);
}

// The list the movement screens search, read from a real data file, and indexed
// again when it is read again.
void TestTypeAhead::descriptionsFromTheDatabase()
{
    TestContext t;
    t.withDatabase();
    t.ctx.Base->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('ARRUELA LISA')"));
    // Fills the context's Descricoes from the table. Liga is called once below, and the later
    // reload must reach the field without another call.
    Carrega_Descricoes(t.ctx);

    TypeAhead ta;
    Rotex_Text campo;
    TypeAhead::Liga(&campo, ta, t.ctx.Descricoes, t.ctx.Apagando);
    QLineEdit* box = campo.textBox();

    QTest::keyClicks(box, QStringLiteral("ar"));
    QCOMPARE(campo.Text(), QStringLiteral("ARRUELA LISA"));
    QCOMPARE(t.ctx.Apagando, false);

    campo.setText(QString());
    t.ctx.Base->Executa(
        QStringLiteral("INSERT INTO produtos (descricao) VALUES ('ARAME GALVANIZADO')"));
    // The first two keys complete to ARRUELA LISA with RUELA LISA selected; the last a replaces
    // that part, and the list in memory has no entry starting with ARA.
    QTest::keyClicks(box, QStringLiteral("ara"));
    QCOMPARE(campo.Text(), QStringLiteral("ARa")); // the list was not read again yet

    Carrega_Descricoes(t.ctx);
    campo.setText(QString());
    QTest::keyClicks(box, QStringLiteral("ara"));
    QCOMPARE(campo.Text(), QStringLiteral("ARAME GALVANIZADO"));
    QCOMPARE(box->selectedText(), QStringLiteral("ME GALVANIZADO"));

    // A text set by the program (a lookup filling the field) is not completed.
    campo.setText(QStringLiteral("AR"));
    QCOMPARE(campo.Text(), QStringLiteral("AR"));
}

// QTEST_MAIN creates the application object that the widgets in these tests need.
QTEST_MAIN(TestTypeAhead)
#include "tst_typeahead.moc"
