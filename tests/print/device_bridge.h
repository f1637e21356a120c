#pragma once
// A character device wired to the simulated printer: a pseudo-terminal in raw
// mode whose other end relays to the printer's TCP port, standing for the
// two-way device file of a USB printer.
#include <QString>

#include <atomic>
#include <thread>

namespace vantro::test {

class DeviceBridge {
public:
    explicit DeviceBridge(quint16 printerPort);
    // Relays what is still in flight, then closes the printer connection,
    // which ends the printer's job.
    ~DeviceBridge();
    DeviceBridge(const DeviceBridge &) = delete;
    DeviceBridge &operator=(const DeviceBridge &) = delete;

    QString Path() const { return path_; }

private:
    void Relay();

    int master_ = -1;
    int slave_ = -1; // kept open: the raw mode lasts while one end of the terminal is open
    int printer_ = -1;
    QString path_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace vantro::test
