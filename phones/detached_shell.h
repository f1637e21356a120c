#pragma once
// Runs the web server's scripts with /bin/sh in a process of their own.
#include "config/platform.h"

namespace vantro {

class DetachedShell final : public Shell {
public:
    // Returns at once; whether the script starts or how it ends is not reported.
    void Launch(const QString &scriptPath) override;
};

} // namespace vantro
