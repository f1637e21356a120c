/*
 * Drives a simulated dinner service for the soak, with one thread per phone started by Start. Each
 * Phone opens tables in the main database and writes items and bill requests into the handheld
 * database. It times these writes by the plan's pace, then waits until the table's handheld rows
 * are gone and closes it. Outcomes are recorded under the shared mutex for CountDay. A failed
 * write makes the phone reconnect, and Stop ends and joins the threads.
 */
#include "testkit/soak/dinner_service.h"

#include "db/query.h"
#include "demo/handheld_orders.h"
#include "testkit/soak/installation.h"

#include <QTime>
#include <QtDebug>

namespace vantro::soak {

namespace {

// The back office's waiters 1 to 3 come with the demo data.
constexpr int kDemoWaiters = 3;
constexpr auto kRetryPause = std::chrono::milliseconds(500);

// The query must name its count column N.
long long Count(Connection &connection, const QString &sql, const QVariantList &values)
{
    Query query(connection, Autocommit, QStringLiteral("Soak"));
    query.Reopen(sql, values);
    return query.FieldByName(QStringLiteral("N")).AsInteger();
}

} // namespace

class DinnerService::Phone {
public:
    // Each phone has its own connections in db_, so threads never share one.
    Phone(DinnerService &service, int number) : service_(service), number_(number)
    {
        ConnectLikeTheProgram(db_, service.root_);
    }

    // Sessions go on until the phone's share is written; a write whose
    // outcome it could not learn does not count towards it.
    void Run()
    {
        const ServicePlan &plan = service_.plan_;
        int itemsLeft = plan.itemsPerPhone, billsLeft = plan.billsPerPhone, item = 0;
        for (int session = 0; billsLeft > 0 && !Stopping(); ++session) {
            // For example, phone 7 and session 12 give "P07S012", unique per phone and session.
            const QString table =
                QStringLiteral("P%1S%2").arg(number_, 2, 10, QLatin1Char('0')).arg(session, 3, 10, QLatin1Char('0'));
            OpenTable(table);
            // Rounds up the share per session. For 10 items and 4 bills this gives 3, then 3
            // (7/3), 2 and 2.
            const int items = (itemsLeft + billsLeft - 1) / billsLeft;
            for (int round = 0, left = items; left > 0 && !Stopping(); ++round) {
                const int slot = 1 + (session + round) % 3;
                // A round writes up to 1 + round % 4 items. The item number advances even on
                // failure, so a mark is never reused and the schedule moves on.
                for (int n = std::min(left, 1 + round % 4); n > 0 && !Stopping(); --n, ++item) {
                    WaitUntil(service_.started_ + plan.DueAt(double(item) / plan.itemsPerPhone));
                    if (OrderItem(table, slot, item)) {
                        --left;
                        --itemsLeft;
                    }
                }
            }
            // If the bill fails, billsLeft stays and another session runs.
            if (AskForBill(table, 2 + session % 3))
                --billsLeft;
            WaitUntilServed(table);
            CloseTable(table);
        }
        ++service_.done_;
    }

private:
    bool Stopping() const { return service_.stopping_; }

    void WaitUntil(Clock::time_point due)
    {
        // A pause holds the phone even past its due time; stopping ends any wait. The call with an
        // epoch time point therefore waits only for the pause.
        while (!Stopping() && (service_.paused_ || Clock::now() < due))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // After a failed write: the server may be down or restarting.
    void Recover()
    {
        ++service_.failures_;
        while (!Stopping()) {
            std::this_thread::sleep_for(kRetryPause);
            try {
                db_.Logon.Reconnect();
                db_.LogonP.Reconnect();
                return;
            } catch (const std::exception &) {
            }
        }
    }

    // Runs a step that may be repeated safely until it succeeds.
    template <typename Step>
    void Persist(const Step &step)
    {
        // The step must be repeatable, since it reruns after each Recover until it succeeds or the
        // service stops.
        while (!Stopping()) {
            try {
                step();
                return;
            } catch (const std::exception &) {
                Recover();
            }
        }
    }

    // As the back office opens a table: one header row, the phone's waiter.
    void OpenTable(const QString &table)
    {
        Persist([&] {
            // The count check keeps a retry from adding a second header row when an insert
            // committed but its outcome was lost.
            if (Count(db_.Logon, QStringLiteral("select count(*) as n from cabmesa where mesa = ?"), {table}) == 0)
                Query(db_.Logon, Autocommit, QStringLiteral("Soak"))
                    .Run(QStringLiteral("insert into cabmesa (mesa, vendedor, hora, delivery, valor, status) "
                                        "values (?, ?, ?, 0, 0, 0)"),
                         {table, number_, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))});
        });
    }

    bool OrderItem(const QString &table, int slot, int item)
    {
        demo::Order order;
        order.tableKey = table; // six characters or more: the key is the name itself
        order.slot = slot;
        order.waiter = QString::number(number_);
        order.items = demo::MenuSlice(std::size_t(number_ + item), 1);
        const QString mark =
            QStringLiteral("#%1-%2").arg(number_, 2, 10, QLatin1Char('0')).arg(item, 5, 10, QLatin1Char('0'));
        demo::MenuItem &written = order.items.front();
        // The mark goes first, so the 39-character cut keeps it; CountDay matches sightings by it.
        written.note = (mark + QLatin1Char(' ') + written.note).left(39);
        try {
            demo::PlaceOrder(db_.LogonP, order, [this](Connection &) { return service_.nextId_++; });
            service_.Record(WrittenItem{mark, slot, true, Clock::now()});
            return true;
        } catch (const std::exception &) {
            // An uncertain write may still have committed, so it is recorded but CountDay skips
            // it.
            service_.Record(WrittenItem{mark, slot, false, Clock::now()});
            Recover();
            return false;
        }
    }

    bool AskForBill(const QString &table, int persons)
    {
        WaitUntil({});
        try {
            demo::RequestBill(db_.LogonP, table, persons, [this](Connection &) { return service_.nextId_++; });
            service_.Record(WrittenBill{table, true});
            return true;
        } catch (const std::exception &) {
            service_.Record(WrittenBill{table, false});
            Recover();
            return false;
        }
    }

    // Nothing of the table left in the handheld database: its items and its
    // bill request are relayed (or, for a write that failed, never were).
    void WaitUntilServed(const QString &table)
    {
        bool served = false;
        while (!served && !Stopping()) {
            Persist([&] {
                served = Count(db_.LogonP, QStringLiteral("select count(*) as n from mesa where mesa = ?"), {table})
                         == 0;
            });
            if (!served)
                std::this_thread::sleep_for(kRetryPause);
        }
    }

    void CloseTable(const QString &table)
    {
        Persist([&] {
            Query(db_.Logon, Autocommit, QStringLiteral("Soak"))
                .Run(QStringLiteral("delete from cabmesa where mesa = ?"), {table});
        });
    }

    DinnerService &service_;
    const int number_;
    Datasets db_;
};

double ServicePlan::Work() const
{
    double work = 0;
    for (const Stretch &stretch : stretches)
        work += stretch.share * stretch.pace;
    return work;
}

// Example: stretches (share 0.5, pace 1) and (0.5, 3) give a Work of 2. With done at 0.5, workLeft
// is 1; 0.5 of it goes to the first stretch, then 0.5 / 3 of the second, so the result is length ×
// 0.667. Zero-pace stretches pass time without work.
std::chrono::milliseconds ServicePlan::DueAt(double done) const
{
    double workLeft = done * Work(), at = 0;
    for (const Stretch &stretch : stretches) {
        const double work = stretch.share * stretch.pace;
        if (stretch.pace > 0 && workLeft <= work)
            return std::chrono::duration_cast<std::chrono::milliseconds>(length * (at + workLeft / stretch.pace));
        workLeft -= work;
        at += stretch.share;
    }
    return length;
}

DinnerService::DinnerService(InstallRoot root, ServicePlan plan) : root_(std::move(root)), plan_(plan) {}

DinnerService::~DinnerService()
{
    Stop();
}

void DinnerService::Start()
{
    Datasets db;
    ConnectLikeTheProgram(db, root_);
    // Adds waiters from 4 to phones; with 3 phones or fewer it adds none.
    for (int code = kDemoWaiters + 1; code <= plan_.phones; ++code)
        Query(db.Logon, Autocommit, QStringLiteral("Soak"))
            .Run(QStringLiteral("insert into vendedor (codigo, nome) values (?, ?)"),
                 {code, QStringLiteral("GARCOM %1").arg(code, 2, 10, QLatin1Char('0'))});
    nextId_ = demo::NextId(db.LogonP);
    // Set before the threads start, as every due time is measured from it.
    started_ = Clock::now();
    for (int number = 1; number <= plan_.phones; ++number)
        threads_.emplace_back([this, number] {
            try {
                Phone phone(*this, number);
                phone.Run();
            } catch (const std::exception &error) {
                qCritical("phone %d stopped: %s", number, error.what());
                ++done_; // what it did not write shows as a missed goal
            }
        });
}

void DinnerService::Stop()
{
    // Threads are cleared after joining, so the destructor's second Stop joins nothing.
    stopping_ = true;
    for (std::thread &thread : threads_)
        thread.join();
    threads_.clear();
}

std::vector<WrittenItem> DinnerService::Items() const
{
    // Returns a copy under the lock so callers can read while phones still record.
    const std::lock_guard lock(mutex_);
    return items_;
}

std::vector<WrittenBill> DinnerService::Bills() const
{
    const std::lock_guard lock(mutex_);
    return bills_;
}

void DinnerService::Record(const WrittenItem &item)
{
    const std::lock_guard lock(mutex_);
    items_.push_back(item);
}

void DinnerService::Record(const WrittenBill &bill)
{
    const std::lock_guard lock(mutex_);
    bills_.push_back(bill);
}

} // namespace vantro::soak
