#pragma once
// A raw CUPS queue, on the tests' own scheduler, that passes jobs unchanged
// to a device URI (here the simulated network printer), removed again by the
// destructor.
#include "tests/support/private_cups.h"

#include <QCoreApplication>

namespace vantro::test {

class CupsRawQueue : public PrivateQueue {
public:
    CupsRawQueue(const QString &prefix, const QString &deviceUri)
        : PrivateQueue(QStringLiteral("%1_%2").arg(prefix).arg(QCoreApplication::applicationPid()), deviceUri,
                       QStringLiteral("raw"))
    {
    }
};

} // namespace vantro::test
