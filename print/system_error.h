#pragma once
// The reason of a failed system call in words a kitchen can act on.
#include <QString>

namespace vantro {

QString SystemErrorText(int error);

} // namespace vantro
