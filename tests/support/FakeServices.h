#pragma once

#include "shell/Services.h"
#include "shell/Variaveis.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <vector>

// Scripted message boxes: every box is recorded; answers are taken from the queue,
// or the first button (Ok / Yes) when the queue is empty.
class FakeMessages : public MessageService {
public:
    struct Box {
        QString prompt;
        Icon icon;
        Buttons buttons;
        QString title; // as shown: empty means "Tarvo"
    };
    Answer MsgBox(const QString& prompt, Icon icon, Buttons buttons, const QString& title) override;
    void answer(Answer a) { answers.push_back(a); }

    std::vector<Box> boxes;
    std::deque<Answer> answers;
    // Runs inside MsgBox after recording, before answering (to look at the screen).
    std::function<void(const Box&)> onBox;
};

// Records every screen opened; a scripted step, by screen name, may drive the open
// screen and gives the result. Without a script the screen is not shown and the
// result is Rejected.
class FakeScreens : public ScreenService {
public:
    int exec(QDialog& screen) override;
    QStringList opened;
    std::map<QString, std::function<int(QDialog&)>> scripts;
};

class FixedClock : public Clock {
public:
    explicit FixedClock(QDateTime at = QDateTime(QDate(2026, 12, 22), QTime(9, 30, 15))) : at_(at)
    {
    }
    QDate today() const override { return at_.date(); }
    QDateTime now() const override { return at_; }
    void set(QDateTime at) { at_ = at; }

private:
    QDateTime at_;
};

class FakeSystem : public SystemService {
public:
    void Encerra() override { ++ended; }
    void Beep() override { ++beeps; }
    bool Inicia_Programa(const QString& program, const QStringList& args) override
    {
        started << (program + (args.isEmpty() ? QString() : u' ' + args.join(u' ')));
        return canStart;
    }
    int ended = 0;
    int beeps = 0;
    QStringList started;
    bool canStart = true;
};

// A whole test context: the doubles above, a temporary program folder with
// tarvo.conf, and (when asked) a fresh data file opened as Base and Report.
class TestContext {
public:
    TestContext();
    ~TestContext();
    // Creates a fresh data file (tarvo.mdb in the program folder) and opens it.
    void withDatabase();

    Variaveis ctx;
    FakeMessages messages;
    FakeScreens screens;
    FixedClock clock;
    FakeSystem system;
    std::unique_ptr<Settings> settings;
    QString folder;

private:
    std::unique_ptr<class QTemporaryDir> dir_;
};
