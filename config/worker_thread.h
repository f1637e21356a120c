#pragma once
// An object on a thread of its own for as long as its holder lives: moved
// there when the holder is made, reached only through queued calls, and
// deleted on that thread when it stops. docs/threads.md lists who runs one.
#include <QDeadlineTimer>
#include <QObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace vantro {

// In a debug build: stops when called on another thread than the object's.
inline void AssertOwnThread([[maybe_unused]] const QObject &object)
{
    Q_ASSERT_X(QThread::currentThread() == object.thread(), object.metaObject()->className(),
               "called from another thread than its own");
}

template <typename T>
class WorkerThread {
public:
    WorkerThread(const QString &name, std::unique_ptr<T> worker) : worker_(worker.release())
    {
        thread_.setObjectName(name);
        worker_->moveToThread(&thread_);
    }
    // Stop()s.
    ~WorkerThread()
    {
        Stop();
        delete worker_; // never started: it has no thread to be deleted on
    }
    WorkerThread(const WorkerThread &) = delete;
    WorkerThread &operator=(const WorkerThread &) = delete;

    // To connect its signals before Start, and for its members that say
    // they may be called from any thread. Gone once stopped.
    T &Worker() { return *worker_; }

    void Start() { thread_.start(); }

    // Runs call(worker) on its thread, after what was asked before.
    template <typename Call>
    void Invoke(Call call)
    {
        QMetaObject::invokeMethod(
            worker_, [worker = worker_, call] { call(*worker); }, Qt::QueuedConnection);
    }

    // Runs last(worker) on its thread after what was asked before, deletes
    // the worker there and ends the thread; waits for that. A thread that
    // has not ended within `grace` gets overdue(worker) called from here
    // once, while the worker still lives, and is waited for to the end.
    void Stop(std::function<void(T &)> last = {}, std::chrono::milliseconds grace = std::chrono::milliseconds::max(),
              std::function<void(T &)> overdue = {})
    {
        if (!thread_.isRunning())
            return;
        thread_.requestInterruption(); // whatever it waits for, it may stop waiting
        Invoke([this, last](T &worker) {
            if (last)
                last(worker);
            {
                const std::lock_guard lock(mutex_);
                worker_ = nullptr;
            }
            worker.deleteLater(); // on this thread, as it ends
            QThread::currentThread()->quit();
        });
        if (grace != std::chrono::milliseconds::max() && !thread_.wait(QDeadlineTimer(grace))) {
            const std::lock_guard lock(mutex_);
            if (worker_ && overdue)
                overdue(*worker_);
        }
        thread_.wait();
    }

private:
    T *worker_; // null once deleted on its thread
    std::mutex mutex_;
    QThread thread_;
};

} // namespace vantro
