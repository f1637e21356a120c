#pragma once
// Watches the printers of the destinations in use while they are idle, on a
// thread of its own so a printer that does not answer never holds the relay:
// each is checked every interval, bounded, skipped while a ticket is being
// sent to it. A change of state is logged once.
#include "print/printer_check.h"

#include <QHash>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace vantro {

// The latest check per destination, keyed by PrinterMonitor::Key.
using PrinterStates = QHash<QString, PrinterCheck>;

class PrinterMonitor {
public:
    PrinterMonitor() = default;
    // Waits for a check under way (at most its bound).
    ~PrinterMonitor();
    PrinterMonitor(const PrinterMonitor &) = delete;
    PrinterMonitor &operator=(const PrinterMonitor &) = delete;

    // The destinations to watch (those that print: ports and printers) and
    // how often; the thread starts with the first. Cheap when unchanged.
    void Watch(const std::vector<Destination> &destinations, std::chrono::milliseconds every);
    // Called on the monitor's thread after States() changed: a state, what
    // a printer confirms, a printer's first check, one no longer watched.
    void OnChange(std::function<void()> callback);
    PrinterStates States() const;
    // The destination's text and port path, joined by KeySeparator.
    static QString Key(const QString &destination, const QString &portPath);
    // A Key's destination text and port path.
    static std::pair<QString, QString> KeyParts(const QString &key);
    static constexpr QChar KeySeparator{0x1f};

private:
    void Run();
    void CheckAll(const std::vector<Destination> &destinations);

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Destination> destinations_;
    std::chrono::milliseconds every_{30000};
    std::function<void()> onChange_;
    PrinterStates states_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace vantro
