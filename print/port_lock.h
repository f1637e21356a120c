#pragma once
// One ticket or check at a time per port: two senders' bytes must never
// interleave on one printer, and a check must not talk over a ticket.
#include <QString>

#include <chrono>
#include <mutex>

namespace vantro {

// Owns the port (named by its display text) once locked; waits at most wait.
std::unique_lock<std::timed_mutex> LockPort(const QString &port, std::chrono::milliseconds wait);

} // namespace vantro
