#pragma once
// A raw CUPS queue that passes jobs unchanged to a device URI (here the
// simulated network printer), removed again by the destructor. The name
// carries the process id, so parallel test runs never share a queue.
#include "tests/print/test_dispatch_cups_queue.h"

#include <QCoreApplication>

namespace vantro::test {

class CupsRawQueue {
public:
    CupsRawQueue(const QString &prefix, const QString &deviceUri)
        : name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
    {
        created_ = Run(QStringLiteral("lpadmin"), {"-p", name_, "-E", "-v", deviceUri, "-m", "raw"}) == 0;
    }
    ~CupsRawQueue() { Run(QStringLiteral("lpadmin"), {"-x", name_}); }
    CupsRawQueue(const CupsRawQueue &) = delete;
    CupsRawQueue &operator=(const CupsRawQueue &) = delete;

    bool Created() const { return created_; }
    const QString &Name() const { return name_; }

private:
    QString name_;
    bool created_ = false;
};

} // namespace vantro::test
