#pragma once

#include <QObject>
#include <functional>
#include <memory>

class QThread;

// Runs one piece of work on a worker thread while the window goes on painting; `done` then runs
// on the thread that started it. The work must not touch the caller's widgets or connections.
class BackgroundTask : public QObject {
    Q_OBJECT
public:
    explicit BackgroundTask(QObject* parent = nullptr);
    ~BackgroundTask() override; // waits for the work

    void start(std::function<void()> work, std::function<void()> done);
    bool running() const { return running_; }

signals:
    void finished();

private:
    std::unique_ptr<QThread> thread_;
    bool running_ = false;
};
