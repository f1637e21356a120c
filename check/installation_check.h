#pragma once
// vantro-interface --check --root DIR: reads everything the program would
// read at its start and first cycles, as the user it runs as, and prints one
// line per finding with what to do. Nothing is written or started.
#include "check/findings.h"

#include <QTextStream>

namespace vantro {

std::vector<Finding> CheckInstallation(const InstallRoot &root, const PrintSystem &printers,
                                       const QProcessEnvironment &environment);

// Prints the findings and a closing line; the exit status: 0 when the
// program would run, 1 when a fault would keep it from running as it should.
int ReportFindings(const std::vector<Finding> &findings, QTextStream &out);

} // namespace vantro
