/*
 * Runs one callable at a time on its own QThread and reports its end on this object's thread.
 */
#include "maintenance/screens/BackgroundTask.h"

#include <QThread>

BackgroundTask::BackgroundTask(QObject* parent) : QObject(parent) {}

BackgroundTask::~BackgroundTask()
{
    if (thread_)
        thread_->wait();
}

void BackgroundTask::start(std::function<void()> work, std::function<void()> done)
{
    // A second call while work runs is dropped, and its done is never called.
    if (running_)
        return;
    if (thread_)
        thread_->wait();
    running_ = true;
    thread_.reset(QThread::create(std::move(work)));
    connect(thread_.get(), &QThread::finished, this, [this, done = std::move(done)] {
        // Cleared first, so done and the receivers of finished() already see running() as false.
        running_ = false;
        done();
        emit finished();
    });
    thread_->start();
}
