/*
 * Tests the services that Variaveis hands to the program, both the Qt versions and the doubles
 * that other tests rely on, and the opening of the database. The Qt versions block while a box or
 * screen is open, so a zero timer queued beforehand finds the active modal widget and answers it.
 * The doubles return at once, record each call and take their answers from a script. Both must
 * agree on points such as the title used when none is given, or tests built on the doubles would
 * prove little.
 */
#include "data/DbError.h"
#include "data/Ini.h"
#include "shell/DesktopSystem.h"
#include "shell/QtMessages.h"
#include "shell/QtScreens.h"
#include "shell/Variaveis.h"
#include "support/FakeServices.h"
#include "support/TestData.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// A minimal screen with two things to observe: the context it was built with and a field that the
// caller fills before it is shown.
class Tela_Teste : public QDialog {
public:
    Tela_Teste(Variaveis& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx)
    {
        // productionScreensRunModally recognises the modal widget by this name.
        setObjectName(QStringLiteral("Tela_Teste"));
    }
    // Kept as a reference, so screensByType can compare addresses and show that the screen works
    // on the caller's context, not on a copy.
    Variaveis& ctx_;
    QString prefilled;
};

} // namespace

class TestToolkitServices : public QObject {
    Q_OBJECT
private slots:
    void messageBoxes_data();
    void messageBoxes();
    void messageAnswerIsTheButtonPressed();
    void messageBoxIsWideEnoughForItsTitle();

    void fakeMessagesRecordAndAnswer();
    void screensByName();
    void screensByType();

    void productionScreensRunModally();
    void endingBeforeTheLoopRuns();
    void startingPrograms_data();
    void startingPrograms();

    void contextHasItsDoubles();
    void abreBaseReadsRedeIni();
    void abreBaseFailsOnAMissingFile();
};

// Enums are stored as int, which needs no metatype declaration, and are cast back in
// messageBoxes(). The columns that begin with qt hold the expected QMessageBox values.
void TestToolkitServices::messageBoxes_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<int>("qtButtons");
    QTest::addColumn<int>("qtDefault");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("no title: the program's")
        << int(MessageService::Information) << int(MessageService::Ok) << ""
        << int(QMessageBox::Information) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << "Tarvo";
    QTest::newRow("critical with title")
        << int(MessageService::Critical) << int(MessageService::Ok) << "Ajuda"
        << int(QMessageBox::Critical) << int(QMessageBox::Ok) << int(QMessageBox::Ok) << "Ajuda";
    // The first button is the default, so Enter answers Yes here; the same holds for Ok in the row
    // with Cancel.
    QTest::newRow("question yes no")
        << int(MessageService::Question) << int(MessageService::YesNo) << "Mensagem de Sistema"
        << int(QMessageBox::Question) << int(QMessageBox::Yes | QMessageBox::No)
        << int(QMessageBox::Yes) << "Mensagem de Sistema";
    QTest::newRow("exclamation ok cancel")
        << int(MessageService::Exclamation) << int(MessageService::OkCancel) << "Exclusão"
        << int(QMessageBox::Warning) << int(QMessageBox::Ok | QMessageBox::Cancel)
        << int(QMessageBox::Ok) << "Exclusão";
    QTest::newRow("yes no cancel, no icon")
        << int(MessageService::NoIcon) << int(MessageService::YesNoCancel) << ""
        << int(QMessageBox::NoIcon) << int(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
        << int(QMessageBox::Yes) << "Tarvo";
}

void TestToolkitServices::messageBoxes()
{
    QFETCH(int, icon);
    QFETCH(int, buttons);
    QFETCH(QString, title);
    QFETCH(int, qtIcon);
    QFETCH(int, qtButtons);
    QFETCH(int, qtDefault);
    QFETCH(QString, shownTitle);
    // build() returns the box without showing it, so it can be examined with no event loop and no
    // answer.
    auto box = QtMessages::build(QStringLiteral("Deseja sair?"), MessageService::Icon(icon),
                                 MessageService::Buttons(buttons), title, nullptr);
    QCOMPARE(box->windowTitle(), shownTitle);
    QCOMPARE(box->text(), QStringLiteral("Deseja sair?"));
    QCOMPARE(int(box->icon()), qtIcon);
    QCOMPARE(int(box->standardButtons()), qtButtons);
    // defaultButton() yields a pointer; standardButton() turns it back into the enum value to
    // compare.
    QCOMPARE(int(box->standardButton(box->defaultButton())), qtDefault);
}

void TestToolkitServices::messageAnswerIsTheButtonPressed()
{
    QtMessages messages;
    QString shownTitle;
    // Must be queued before MsgBox, which does not return until the box is closed.
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        shownTitle = box->windowTitle();
        // No is not the default, so the answer can only come from the button that was clicked.
        box->button(QMessageBox::No)->click();
    });
    const auto answer = messages.MsgBox(QStringLiteral("Confirma?"), MessageService::Question,
                                        MessageService::YesNo, QString());
    QCOMPARE(answer, MessageService::AnswerNo);
    QCOMPARE(shownTitle, QStringLiteral("Tarvo"));
}

// A one-word prompt under a long title: the box is still wide enough to show the title.
void TestToolkitServices::messageBoxIsWideEnoughForItsTitle()
{
    const QString title = QStringLiteral("Mensagem de Sistema");
    auto box = QtMessages::build(QStringLiteral("OK?"), MessageService::Question,
                                 MessageService::YesNo, title, nullptr);
    // The width is settled when the box is laid out for showing, so it is measured after this.
    box->show();
    QFont bold = box->font();
    // Bold text usually runs wider than the box's own font, which makes the bound stricter.
    bold.setBold(true);
    QVERIFY2(box->width() > QFontMetrics(bold).horizontalAdvance(title) + 60,
             qPrintable(QString::number(box->width())));
}

void TestToolkitServices::fakeMessagesRecordAndAnswer()
{
    FakeMessages m;
    // A scripted answer serves one call: the first MsgBox takes it and the second is back to the
    // default, Yes.
    m.answer(MessageService::AnswerNo);
    QCOMPARE(m.MsgBox(QStringLiteral("um"), MessageService::Question, MessageService::YesNo, {}),
             MessageService::AnswerNo);
    // Without a scripted answer: the first button.
    QCOMPARE(m.MsgBox(QStringLiteral("dois"), MessageService::Question, MessageService::YesNo, {}),
             MessageService::AnswerYes);
    QCOMPARE(m.MsgBox(QStringLiteral("três"), MessageService::Critical, MessageService::OkCancel,
                      QStringLiteral("Exclusão")),
             MessageService::AnswerOk);
    QCOMPARE(int(m.boxes.size()), 3);
    // An empty title is recorded already replaced by the program's title, just as QtMessages would
    // show it.
    QCOMPARE(m.boxes[0].title, QStringLiteral("Tarvo"));
    QCOMPARE(m.boxes[2].title, QStringLiteral("Exclusão"));
    QCOMPARE(m.boxes[2].icon, MessageService::Critical);
    QCOMPARE(m.boxes[2].buttons, MessageService::OkCancel);
}

void TestToolkitServices::screensByName()
{
    TestContext t;
    QStringList steps;
    // Each stage adds to steps, so the final list shows the order in which open() works.
    t.screens.registerScreen(QStringLiteral("Tela_Teste"), [&](Variaveis& ctx, QWidget* parent) {
        steps << QStringLiteral("built");
        return std::make_unique<Tela_Teste>(ctx, parent);
    });
    // Takes the place of exec(): the screen is handed over fully prepared, and the returned value
    // becomes the result of open().
    t.screens.scripts[QStringLiteral("Tela_Teste")] = [&](QDialog& screen) {
        steps << QStringLiteral("shown ") + static_cast<Tela_Teste&>(screen).prefilled;
        return int(QDialog::Accepted);
    };

    QVERIFY(t.screens.has(QStringLiteral("Tela_Teste")));
    // The setup step runs between building and showing. It stores 123 in prefilled, and the script
    // then reports "shown 123"; in any other order that text would be missing.
    const int result =
        t.screens.open(QStringLiteral("Tela_Teste"), t.ctx, nullptr, [&](QDialog& screen) {
            steps << QStringLiteral("setup");
            static_cast<Tela_Teste&>(screen).prefilled = QStringLiteral("123");
        });
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(steps, (QStringList{"built", "setup", "shown 123"}));
    QCOMPARE(t.screens.opened, QStringList{"Tela_Teste"});

    // An unknown name gives -1, distinct from Rejected (0) and Accepted (1), and adds nothing to
    // opened.
    QCOMPARE(t.screens.open(QStringLiteral("Frm_Nenhuma"), t.ctx, nullptr), -1);
    QCOMPARE(t.screens.opened.size(), 1);
}

// Opening by type needs no registration, and the setup step receives the screen as its own class
// without a cast.
void TestToolkitServices::screensByType()
{
    TestContext t;
    // No script: recorded, not shown, rejected.
    const int result = t.screens.open<Tela_Teste>(
        t.ctx, nullptr, [&](Tela_Teste& s) { QCOMPARE(&s.ctx_, &t.ctx); });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(t.screens.opened, QStringList{"Tela_Teste"});
}

void TestToolkitServices::productionScreensRunModally()
{
    TestContext t;
    QtScreens screens;
    screens.registerScreen(QStringLiteral("Tela_Teste"), [](Variaveis& ctx, QWidget* parent) {
        return std::make_unique<Tela_Teste>(ctx, parent);
    });
    bool wasModal = false;
    // Looks for the screen from inside its own loop. Both the check of wasModal and the cast cope
    // with no modal widget being there; accept() is what lets open() return.
    QTimer::singleShot(0, this, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        wasModal = modal && modal->objectName() == u"Tela_Teste";
        if (auto* d = qobject_cast<QDialog*>(modal))
            d->accept();
    });
    QCOMPARE(screens.open(QStringLiteral("Tela_Teste"), t.ctx, nullptr), int(QDialog::Accepted));
    QVERIFY(wasModal);
}

// A plain quit is lost when no event loop is running yet, for instance if the program is ended
// during startup. Encerra() must still make the exec() that follows return 0.
void TestToolkitServices::endingBeforeTheLoopRuns()
{
    DesktopSystem system;
    system.Encerra();
    QTimer guard; // ends the loop with another code should the program not end
    guard.setSingleShot(true);
    // Without this the test would hang on a failure; code 99 cannot be mistaken for the 0 of a
    // normal end.
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

void TestToolkitServices::startingPrograms_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    // The path exists on Unix-like systems only.
    QTest::newRow("a program") << "/bin/true" << true;
    QTest::newRow("no such program") << "/nonexistent/calc" << false;
    // With no program configured the call reports false, the same as for a path that does not
    // exist.
    QTest::newRow("nothing configured") << "" << false;
}

void TestToolkitServices::startingPrograms()
{
    QFETCH(QString, program);
    QFETCH(bool, started);
    DesktopSystem system;
    QCOMPARE(system.Inicia_Programa(program, {}), started);
}

void TestToolkitServices::contextHasItsDoubles()
{
    TestContext t;
    QVERIFY(QDir(t.folder).exists());
    QCOMPARE(t.ctx.Pasta_Programa, t.folder);
    QCOMPARE(t.ctx.messages, &t.messages);
    // The fake clock stands still, so tests may compare against fixed dates.
    QCOMPARE(t.ctx.clock->today(), QDate(2026, 12, 22));
    // The settings live in the test's own folder, so a test never reads or changes those of the
    // user.
    QCOMPARE(QFileInfo(t.ctx.settings->file()).absolutePath(),
             QFileInfo(t.folder).absoluteFilePath());
    // The database is optional: a context starts without one, and tests that need it call
    // withDatabase() first.
    QVERIFY(!t.ctx.Base);

    t.withDatabase();
    QVERIFY(t.ctx.Base && t.ctx.Report);
    QCOMPARE(t.ctx.Caminho_Base, QDir(t.folder).filePath(QStringLiteral("tarvo.mdb")));
    // Both connections see the same data.
    t.ctx.Base->Executa(QStringLiteral("INSERT INTO produtos (descricao) VALUES ('VISTO')"));
    // Written through Base and read through Report, so the row must be visible across connections
    // at once.
    const Rows r = t.ctx.Report->Abre_Consulta(
        QStringLiteral("SELECT descricao FROM produtos WHERE descricao = 'VISTO'"));
    QCOMPARE(r.count(), 1);
}

void TestToolkitServices::abreBaseReadsRedeIni()
{
    TestContext t;
    const QString other = Cria_Base_Teste(t.folder, QStringLiteral("outra.mdb"));
    Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"), other,
              QDir(t.folder).filePath(QStringLiteral("rede.ini")));

    Abre_Base(t.ctx);
    QVERIFY(t.ctx.Base && t.ctx.Report);
    // Canonical paths resolve symbolic links, so two spellings of the same file compare equal.
    QCOMPARE(QFileInfo(t.ctx.Caminho_Base).canonicalFilePath(),
             QFileInfo(other).canonicalFilePath());
    // The file opened is a complete program database, with its stored queries at hand.
    QVERIFY(t.ctx.Base->hasStoredQuery(QStringLiteral("SP_SENHA")));
}

void TestToolkitServices::abreBaseFailsOnAMissingFile()
{
    TestContext t;
    Grava_Ini(QStringLiteral("Geral"), QStringLiteral("Caminho"),
              QDir(t.folder).filePath("nada.mdb"),
              QDir(t.folder).filePath(QStringLiteral("rede.ini")));
    QVERIFY_THROWS_EXCEPTION(DbError, Abre_Base(t.ctx));
    QVERIFY(!t.ctx.Base);
    // A wrong path must not leave a new, empty database behind, which the next start would open
    // without complaint.
    QVERIFY(!QFile::exists(QDir(t.folder).filePath("nada.mdb")));
}

// Creates the QApplication that the boxes and dialogs above need.
QTEST_MAIN(TestToolkitServices)
#include "tst_toolkit_services.moc"
