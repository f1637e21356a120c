/*
 * Runs the installation checks into one shared Findings collector, then turns the results into
 * report text and an exit status. CheckInstallation runs the database, printer and web checks only
 * when CheckFolders returns true, so a failed folder check leaves only the findings gathered up to
 * that point.
 */
#include "check/installation_check.h"

#include <pwd.h>

namespace vantro {

QString Finding::Line() const
{
    switch (level) {
    case Level::Ok:
        return QStringLiteral("OK: ") + text;
    case Level::Warning:
        return QStringLiteral("AVISO: ") + text;
    // Fault breaks out to the shared return below, which also catches any value outside the three
    // listed cases.
    case Level::Fault:
        break;
    }
    return QStringLiteral("ERRO: ") + text;
}

bool Findings::HasFault() const
{
    for (const Finding &finding : list_)
        if (finding.level == Finding::Level::Fault)
            return true;
    return false;
}

QString UserName(uint id)
{
    // getpwuid gives null for an id with no account entry; the id is then shown as a number, e.g.
    // 1005 gives "1005".
    const passwd *entry = getpwuid(id);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString::number(id);
}

std::vector<Finding> CheckInstallation(const InstallRoot &root, const PrintSystem &printers,
                                       const QProcessEnvironment &environment)
{
    Findings findings;
    if (CheckFolders(root, findings)) {
        CheckDatabases(root, environment, findings);
        CheckPrinters(root, printers, findings);
        CheckWebAccess(root, findings);
    }
    return findings.List();
}

int ReportFindings(const std::vector<Finding> &findings, QTextStream &out)
{
    int faults = 0;
    int warnings = 0;
    for (const Finding &finding : findings) {
        out << finding.Line() << '\n';
        // Each comparison adds 1 when true and 0 when false, so one pass counts both levels.
        faults += finding.level == Finding::Level::Fault;
        warnings += finding.level == Finding::Level::Warning;
    }
    if (faults == 0)
        out << QStringLiteral("Instalação pronta (%1 aviso(s)).").arg(warnings) << '\n';
    else
        out << QStringLiteral("%1 erro(s): corrija e verifique de novo.").arg(faults) << '\n';
    out.flush();
    // Warnings alone still give status 0; only a fault gives 1.
    return faults == 0 ? 0 : 1;
}

} // namespace vantro
