#pragma once
// Jobs handed to CUPS and followed until they print: a ticket's raw bytes for
// a raw queue, or a rendered document for a printer with a driver.
#include "print/print_system.h"

#include <QByteArray>
#include <QString>

#include <chrono>

namespace vantro {

// The document formats this program submits.
inline constexpr const char *kCupsRawFormat = "application/vnd.cups-raw";
inline constexpr const char *kCupsPdfFormat = "application/pdf";

// Returns the job's number once the scheduler has the whole job; throws
// PrintError otherwise (queue missing or not accepting jobs, scheduler down).
int SubmitCupsJob(const QString &queue, const QByteArray &bytes, const char *format, std::chrono::milliseconds timeout);

// Printed once the job completed (or the scheduler no longer knows it);
// failed when it was stopped, cancelled or aborted.
PrintSystem::JobState FollowCupsJob(const QString &queue, int job);

} // namespace vantro
