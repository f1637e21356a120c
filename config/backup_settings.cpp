/*
 * Maps the lines of ImpReserva.INI to and from the backup fields of PanelSettings. Reading and
 * writing share the same row constants. The seconds fields pass through PositiveOr in both
 * directions, so a zero, negative or non-numeric value always becomes its default.
 */
#include "config/backup_settings.h"

#include "config/line_file.h"
#include "config/text.h"

namespace vantro {

namespace {

constexpr int kFirstPortRow = 5;
constexpr int kFailoverRow = 10;
constexpr int kCheckRow = 11;
constexpr int kRows = 12;
constexpr int kDefaultFailoverSeconds = 15;
constexpr int kDefaultCheckSeconds = 30;

// E.g. "20" gives 20, while "0", "-5" or "abc" give the fallback.
int PositiveOr(const QString &text, int fallback)
{
    const std::optional<int> seconds = WholeNumber(text);
    return seconds && *seconds > 0 ? *seconds : fallback;
}

} // namespace

QString BackupSettingsPath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("ImpReserva.INI"));
}

void ApplyBackupSettings(const QStringList &lines, PanelSettings &settings)
{
    const LineFile file{true, lines};
    for (int selector = 0; selector < 5; ++selector) {
        // Backup destinations are kept as written, while their port paths are trimmed.
        settings.backupDestinations[selector] = file.Line(selector);
        settings.backupPortPaths[selector] = Trimmed(file.Line(kFirstPortRow + selector));
    }
    settings.failoverSeconds = QString::number(PositiveOr(Trimmed(file.Line(kFailoverRow)), kDefaultFailoverSeconds));
    settings.checkSeconds = QString::number(PositiveOr(Trimmed(file.Line(kCheckRow)), kDefaultCheckSeconds));
}

QStringList BackupSettingsLines(const PanelSettings &settings)
{
    QStringList lines;
    // Resizing to 12 rows gives every index a slot before the rows are filled by position.
    lines.resize(kRows);
    for (int selector = 0; selector < 5; ++selector) {
        lines[selector] = settings.backupDestinations[selector];
        lines[kFirstPortRow + selector] = settings.backupPortPaths[selector];
    }
    lines[kFailoverRow] = QString::number(FailoverSeconds(settings));
    lines[kCheckRow] = QString::number(PrinterCheckSeconds(settings));
    return lines;
}

void SaveBackupSettings(const InstallRoot &root, PanelSettings &settings)
{
    const QStringList lines = BackupSettingsLines(settings);
    // The normalized seconds go back into the settings, so they match what the file receives.
    settings.failoverSeconds = lines[kFailoverRow];
    settings.checkSeconds = lines[kCheckRow];
    WriteLineFile(BackupSettingsPath(root), lines);
}

int FailoverSeconds(const PanelSettings &settings)
{
    return PositiveOr(Trimmed(settings.failoverSeconds), kDefaultFailoverSeconds);
}

int PrinterCheckSeconds(const PanelSettings &settings)
{
    return PositiveOr(Trimmed(settings.checkSeconds), kDefaultCheckSeconds);
}

} // namespace vantro
