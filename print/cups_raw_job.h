#pragma once
// A ticket's bytes handed unchanged to a CUPS queue (a raw queue passes them
// on to the printer as they are).
#include <QByteArray>
#include <QString>

#include <chrono>

namespace vantro {

// Returns once the scheduler has the whole job; throws PrintError otherwise.
void SubmitRawJob(const QString &queue, const QByteArray &bytes, std::chrono::milliseconds timeout);

} // namespace vantro
