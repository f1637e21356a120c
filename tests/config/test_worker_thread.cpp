// An object on a thread of its own: calls reach it there in the order asked,
// it is deleted there after the last call, and a thread that will not end
// within the grace time gets the overdue hook while its worker still lives.
#include "config/worker_thread.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>

using namespace vantro;

namespace {

// What happened to a worker, seen from the test's thread once Stop returned.
struct Record {
    QStringList calls;
    QThread *deletedOn = nullptr;
    std::atomic<bool> deleted{false};
};

class Worker final : public QObject {
public:
    explicit Worker(Record &record) : record_(record) {}
    ~Worker() override
    {
        record_.deletedOn = QThread::currentThread();
        record_.deleted = true;
    }
    void Note(const QString &call)
    {
        AssertOwnThread(*this);
        record_.calls << call + (QThread::currentThread()->objectName() == QLatin1String("worker") ? "" : " elsewhere");
    }

private:
    Record &record_;
};

} // namespace

class TestWorkerThread : public QObject {
    Q_OBJECT
private slots:
    void callsInOrderThenDeletedOnItsThread()
    {
        Record record;
        QThread *workerThread = nullptr;
        {
            WorkerThread<Worker> host(QStringLiteral("worker"), std::make_unique<Worker>(record));
            host.Start();
            for (int n = 1; n <= 3; ++n)
                host.Invoke([n](Worker &worker) { worker.Note(QString::number(n)); });
            host.Stop([&workerThread](Worker &worker) {
                worker.Note(QStringLiteral("last"));
                workerThread = QThread::currentThread();
            });
            QVERIFY(record.deleted); // when Stop returns, not later
            QCOMPARE(record.calls, (QStringList{"1", "2", "3", "last"}));
            host.Stop(); // a second stop does nothing
        }
        QVERIFY(workerThread && workerThread != QThread::currentThread());
        QCOMPARE(record.deletedOn, workerThread);
    }

    // A worker never started has no thread to be deleted on: its holder deletes it.
    void neverStartedIsDeleted()
    {
        Record record;
        {
            WorkerThread<Worker> host(QStringLiteral("worker"), std::make_unique<Worker>(record));
        }
        QVERIFY(record.deleted);
        QVERIFY(record.calls.isEmpty());
    }

    // A call that blocks past the grace time: overdue runs once, from the
    // stopping thread, while the worker lives; it can free the call, and Stop
    // waits for the thread to end.
    void overdueFreesABlockedCall()
    {
        Record record;
        QSemaphore release;
        int overdueCalls = 0;
        bool workerAliveWhenOverdue = false;
        WorkerThread<Worker> host(QStringLiteral("worker"), std::make_unique<Worker>(record));
        host.Start();
        host.Invoke([&release](Worker &worker) {
            release.acquire();
            worker.Note(QStringLiteral("freed"));
        });
        host.Stop({}, std::chrono::milliseconds(50), [&](Worker &) {
            ++overdueCalls;
            workerAliveWhenOverdue = !record.deleted;
            release.release();
        });
        QCOMPARE(overdueCalls, 1);
        QVERIFY(workerAliveWhenOverdue);
        QVERIFY(record.deleted);
        QCOMPARE(record.calls, QStringList{"freed"});
    }
};

QTEST_GUILESS_MAIN(TestWorkerThread)
#include "test_worker_thread.moc"
