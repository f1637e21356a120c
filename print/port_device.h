#pragma once
// A file or device path opened for one ticket without blocking: a pipe with
// no reader fails at once instead of waiting for one.
#include "print/fd_channel.h"

namespace vantro {

struct OpenedDevice {
    FdChannel channel;
    bool readable; // a character device opened both ways: it can answer status queries
};

// Created or emptied like a file, never made the controlling terminal (a
// serial printer); a character device is opened for reading
// too when wantsAnswers and the device allows it. Throws PrintError.
OpenedDevice OpenPortDevice(const QString &path, bool wantsAnswers);

} // namespace vantro
