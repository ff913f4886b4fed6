#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <memory>

class QDialog;
class QWidget;
class Variaveis;

// Message boxes: prompt, icon, buttons, title; the answer is the button pressed.
// An empty title shows the program's title "Tarvo".
class MessageService {
public:
    enum Icon { NoIcon, Critical, Exclamation, Question, Information };
    enum Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum Answer { AnswerOk = 1, AnswerCancel = 2, AnswerYes = 6, AnswerNo = 7 };

    virtual ~MessageService() = default;
    virtual Answer MsgBox(const QString& prompt, Icon icon = NoIcon, Buttons buttons = Ok,
                          const QString& title = {}) = 0;
};

// Opens screens modally. Screens of lower folders are opened by name through the
// factories that the program registers at start (the main window cannot link the
// screens built above it); screens a caller links directly are opened by type.
class ScreenService {
public:
    using Factory = std::function<std::unique_ptr<QDialog>(Variaveis&, QWidget* parent)>;
    using Setup = std::function<void(QDialog&)>;

    virtual ~ScreenService() = default;

    void registerScreen(const QString& name, Factory factory)
    {
        factories_[name] = std::move(factory);
    }
    bool has(const QString& name) const { return factories_.count(name) != 0; }
    // Builds the named screen, runs setup on it, shows it modally. Returns the
    // dialog's result, or -1 when no screen of that name exists.
    int open(const QString& name, Variaveis& ctx, QWidget* parent, const Setup& setup = {});

    // Shows an already built screen modally (QDialog::exec in production). The
    // screen's class name is its object name.
    virtual int exec(QDialog& screen) = 0;

    // Builds a screen of a type the caller links, runs setup, shows it.
    template <class T>
    int open(Variaveis& ctx, QWidget* parent, const std::function<void(T&)>& setup = {})
    {
        T screen(ctx, parent);
        if (setup)
            setup(screen);
        return exec(screen);
    }

private:
    std::map<QString, Factory> factories_;
};

// Registers screen T, built as T(ctx, parent), under its class name.
template <class T> void Registra(ScreenService& screens, const QString& nome)
{
    screens.registerScreen(nome, [](Variaveis& ctx, QWidget* parent) -> std::unique_ptr<QDialog> {
        return std::make_unique<T>(ctx, parent);
    });
}

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
};

// What the program asks of the desktop: ending the process, the beep, starting
// another program. Tests record these instead.
class SystemService {
public:
    virtual ~SystemService() = default;
    // Ends the program (leaves every event loop; nothing is saved).
    virtual void Encerra() = 0;
    virtual void Beep() = 0;
    // Starts a program detached; false when it could not be started.
    virtual bool Inicia_Programa(const QString& program, const QStringList& args) = 0;
};
