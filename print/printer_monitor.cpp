#include "print/printer_monitor.h"

#include "print/dispatch.h"
#include "print/port_lock.h"
#include "print/print_log.h"

namespace vantro {

namespace {

// A check waits this long at most for a printer to answer, and at most half a
// port's time-out: a ticket that comes meanwhile waits for the port that long.
constexpr std::chrono::milliseconds kCheckLimit{2000};

std::chrono::milliseconds CheckLimit(const Destination &destination)
{
    return destination.port ? std::min(kCheckLimit, destination.port->timeout / 2) : kCheckLimit;
}

QString Name(const Destination &destination)
{
    return destination.port ? destination.port->Display() : destination.text;
}

bool Watched(const Destination &destination)
{
    return !destination.Refused()
           && (destination.kind == DestinationKind::Port || destination.kind == DestinationKind::Printer);
}

} // namespace

PrinterMonitor::~PrinterMonitor()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable())
        thread_.join();
}

QString PrinterMonitor::Key(const QString &destination, const QString &portPath)
{
    return destination + KeySeparator + portPath;
}

std::pair<QString, QString> PrinterMonitor::KeyParts(const QString &key)
{
    return {key.section(KeySeparator, 0, 0), key.section(KeySeparator, 1)};
}

void PrinterMonitor::Watch(const std::vector<Destination> &destinations, std::chrono::milliseconds every)
{
    std::vector<Destination> watched;
    for (const Destination &destination : destinations) {
        if (Watched(destination) && std::find(watched.begin(), watched.end(), destination) == watched.end())
            watched.push_back(destination);
    }
    const std::lock_guard lock(mutex_);
    if (watched == destinations_ && every == every_)
        return;
    destinations_ = std::move(watched);
    every_ = every;
    if (!thread_.joinable())
        thread_ = std::thread([this] { Run(); });
    wake_.notify_all();
}

void PrinterMonitor::OnChange(std::function<void()> callback)
{
    const std::lock_guard lock(mutex_);
    onChange_ = std::move(callback);
}

PrinterStates PrinterMonitor::States() const
{
    const std::lock_guard lock(mutex_);
    return states_;
}

void PrinterMonitor::Run()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        const std::vector<Destination> destinations = destinations_;
        lock.unlock();
        CheckAll(destinations);
        lock.lock();
        // A new list is checked at once; otherwise wait for the interval.
        wake_.wait_for(lock, every_, [&] { return stopping_ || destinations_ != destinations; });
    }
}

void PrinterMonitor::CheckAll(const std::vector<Destination> &destinations)
{
    PrinterStates states;
    for (const Destination &destination : destinations) {
        const QString key = Key(destination.text, destination.portText);
        PrinterCheck check;
        {
            // Busy with a ticket is not idle: its send reports on it.
            const std::unique_lock port = LockPort(Name(destination), std::chrono::milliseconds(0));
            if (destination.port && !port.owns_lock()) {
                const std::lock_guard lock(mutex_);
                states.insert(key, states_.value(key));
                continue;
            }
            check = CheckDestination(destination, CheckLimit(destination));
        }
        states.insert(key, check);
        const std::lock_guard lock(mutex_);
        if (states_.value(key).state == check.state)
            continue;
        if (check.state.isEmpty())
            qCInfo(lcPrint).noquote() << QStringLiteral("impressora %1: pronta").arg(Name(destination));
        else
            qCWarning(lcPrint).noquote() << QStringLiteral("impressora %1: %2").arg(Name(destination), check.state);
    }
    // A printer checked for the first time or no longer watched changes
    // the list too, though not its log.
    std::function<void()> onChange;
    {
        const std::lock_guard lock(mutex_);
        if (states_ == states)
            return;
        states_ = states;
        onChange = onChange_;
    }
    if (onChange)
        onChange();
}

} // namespace vantro
