/*
 * Stands in for message boxes and modal screens, and builds the context that tests run in. Both
 * fakes record each call before answering it, from a queue or a script, so nothing waits for a
 * user.
 */
#include "support/FakeServices.h"

#include "data/Password.h"
#include "support/TestData.h"

#include <QDir>
#include <QTemporaryDir>

MessageService::Answer FakeMessages::MsgBox(const QString& prompt, Icon icon, Buttons buttons,
                                            const QString& title)
{
    boxes.push_back(Box{prompt, icon, buttons, title.isEmpty() ? QStringLiteral("Tarvo") : title});
    if (onBox)
        onBox(boxes.back());
    // Read after onBox, so that hook can still queue the answer to this very box.
    if (!answers.empty()) {
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    return (buttons == YesNo || buttons == YesNoCancel) ? AnswerYes : AnswerOk;
}

// A screen without a script is recorded and closes as Rejected.
int FakeScreens::exec(QDialog& screen)
{
    QString name = screen.objectName();
    if (name.isEmpty())
        name = QString::fromLatin1(screen.metaObject()->className());
    opened << name;
    auto it = scripts.find(name);
    if (it == scripts.end())
        return QDialog::Rejected;
    return it->second(screen);
}

// ctx receives plain pointers into this object, so it must not outlive it.
TestContext::TestContext() : dir_(std::make_unique<QTemporaryDir>())
{
    folder = dir_->path();
    settings = std::make_unique<Settings>(QDir(folder).filePath(QStringLiteral("tarvo.conf")));
    // Password hashing stays as cheap as the installation may make it.
    settings->setValue(QStringLiteral("security/pbkdf2_iterations"), Iteracoes_Minimas);
    ctx.Pasta_Programa = folder;
    ctx.messages = &messages;
    ctx.screens = &screens;
    ctx.clock = &clock;
    ctx.settings = settings.get();
    ctx.system = &system;
    ctx.intervalos.Timer3 = 1;
    ctx.intervalos.Timer1 = 20;
    ctx.intervalos.Timer2 = 20;
    ctx.intervalos.Pesquisa = 20;
}

TestContext::~TestContext()
{
    // Connections close before their files go away.
    ctx.Report.reset();
    ctx.Base.reset();
}

// Both connections open the same file; calling it again closes the old pair before opening the new
// one.
void TestContext::withDatabase()
{
    const QString path = Cria_Base_Teste(folder);
    ctx.Report.reset();
    ctx.Base.reset();
    ctx.Base = Abre_Base_Teste(path);
    ctx.Report = Abre_Base_Teste(path);
    ctx.Caminho_Base = path;
}
