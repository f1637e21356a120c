#pragma once
// A raw CUPS queue, on the tests' own scheduler, that passes jobs unchanged
// to a device URI (here the simulated network printer), removed again by the
// destructor.
#include "tests/support/private_cups.h"

#include <QCoreApplication>

namespace vantro::test {

class CupsRawQueue {
public:
    CupsRawQueue(const QString &prefix, const QString &deviceUri)
        : name_(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()))
    {
        try {
            PrivateCups::ForThisProcess().AddRawQueue(name_, deviceUri);
            created_ = true;
        } catch (const std::exception &error) {
            qWarning("%s", error.what());
        }
    }
    ~CupsRawQueue()
    {
        if (created_)
            PrivateCups::ForThisProcess().RemoveQueue(name_);
    }
    CupsRawQueue(const CupsRawQueue &) = delete;
    CupsRawQueue &operator=(const CupsRawQueue &) = delete;

    bool Created() const { return created_; }
    const QString &Name() const { return name_; }

private:
    QString name_;
    bool created_ = false;
};

} // namespace vantro::test
