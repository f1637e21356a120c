#pragma once
// The phones of a compressed dinner service. Each phone is one waiter with
// one table at a time: it opens the table in the back office, orders rounds
// of one to four items on it (printer slots 1, 2 and 3 in turn), asks for the
// bill, waits until the relay has taken every item and the request, closes
// the table and opens the next. Its items and bills are spread evenly over
// the service at the plan's pace (a day has rushes and slow hours); after an
// outage it catches up.
//
// Every item carries a mark of its own at the start of its note ("#07-00123":
// phone 7, its 123rd item), which reaches the main database, the ticket and
// the kitchen monitor; every bill is for a table name used once ("P07S012").
// A write whose outcome the phone could not learn (the server went down under
// it) is noted as uncertain: it may or may not have been committed.
#include "config/install_root.h"

#include <QString>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace vantro::soak {

using Clock = std::chrono::steady_clock;

// A part of the service: its share of the length and its pace, 1 being a
// dinner's.
struct Stretch {
    double share = 1;
    double pace = 1;
};

struct ServicePlan {
    int phones = 20;
    int itemsPerPhone = 500;
    int billsPerPhone = 25;
    std::chrono::milliseconds length{std::chrono::minutes(15)};
    std::vector<Stretch> stretches{Stretch{}}; // shares add up to 1

    // The dinner paces the stretches add up to, in lengths of the service.
    double Work() const;
    // When `done` (0 to 1) of the work is due, from the service's start.
    std::chrono::milliseconds DueAt(double done) const;
};

struct WrittenItem {
    QString mark;
    int slot = 0;
    bool certain = true;
    Clock::time_point committed; // when the phone's commit returned
};

struct WrittenBill {
    QString table;
    bool certain = true;
};

class DinnerService {
public:
    DinnerService(InstallRoot root, ServicePlan plan);
    ~DinnerService(); // stops the phones
    DinnerService(const DinnerService &) = delete;
    DinnerService &operator=(const DinnerService &) = delete;

    // Adds the phones' waiters to the back office and starts the phones.
    void Start();
    Clock::time_point Started() const { return started_; }
    // A lull: the phones write nothing until it ends.
    void Pause(bool paused) { paused_ = paused; }
    // Every phone has written all it was given and seen its last table served.
    bool Done() const { return done_ == plan_.phones; }
    // Ends the phones where they are.
    void Stop();

    std::vector<WrittenItem> Items() const;
    std::vector<WrittenBill> Bills() const;
    // Writes that failed and were given up or tried again.
    int WriteFailures() const { return failures_; }

private:
    class Phone;
    void Record(const WrittenItem &item);
    void Record(const WrittenBill &bill);

    InstallRoot root_;
    ServicePlan plan_;
    Clock::time_point started_;
    std::atomic<long long> nextId_{0};
    std::atomic<bool> paused_{false};
    std::atomic<bool> stopping_{false};
    std::atomic<int> done_{0};
    std::atomic<int> failures_{0};
    mutable std::mutex mutex_;
    std::vector<WrittenItem> items_;
    std::vector<WrittenBill> bills_;
    std::vector<std::thread> threads_;
};

} // namespace vantro::soak
