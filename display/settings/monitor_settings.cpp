/*
 * Reads the monitor's settings from a file with one setting per line at a fixed index, falling
 * back to MonitorSettings' default line by line. A blank line keeps the default silently. An
 * unparsable or out-of-range value logs a warning and keeps the default. Yellow and red thresholds
 * are checked as a pair after both are read, and history days are raised to a floor.
 */
#include "display/settings/monitor_settings.h"

#include "config/line_file.h"
#include "config/text.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(monitorLog, "vantro.monitor")

// Line n as a whole number within [minimum, maximum]; else the default.
int Setting(const LineFile &file, const QString &path, int line, const char *what, int minimum, int maximum,
            int fallback)
{
    const QString text = Trimmed(file.Line(line));
    // An empty line is not an error, so no warning is logged.
    if (text.isEmpty())
        return fallback;
    const std::optional<int> value = WholeNumber(text);
    if (value && *value >= minimum && *value <= maximum)
        return *value;
    qCWarning(monitorLog).noquote() << "linha" << line << "de" << path
                                    << QStringLiteral("(%1)").arg(QLatin1String(what)) << "inválida:" << text
                                    << "- usado" << fallback;
    return fallback;
}

// Days of history: fewer than the minimum are raised to it.
int HistoryDays(const LineFile &file, const QString &path)
{
    // Values below kMinimumHistoryDays can pass Setting's range check, but they are then raised to
    // it with a separate warning.
    const int days = Setting(file, path, 3, "dias de histórico", 0, 3650, MonitorSettings{}.historyDays);
    if (days >= kMinimumHistoryDays)
        return days;
    qCWarning(monitorLog).noquote() << "em" << path << days << "dias de histórico é pouco - mantidos"
                                    << kMinimumHistoryDays;
    return kMinimumHistoryDays;
}

// "2" or "3;2;1;1" (commas too); the default for anything else.
std::vector<int> Cooks(const LineFile &file, const QString &path)
{
    const QString text = Trimmed(file.Line(5));
    const std::vector<int> fallback = MonitorSettings{}.cooks;
    if (text.isEmpty())
        return fallback;
    std::vector<int> cooks;
    for (const QString &part : text.split(QRegularExpression(QStringLiteral("[;,]")))) {
        const std::optional<int> value = WholeNumber(part);
        // The cooks.size() == 4 test refuses a fifth entry, so at most four are kept. One bad part
        // discards the whole line: "3;0;1" gives the default.
        if (!value || *value < 1 || *value > 20 || cooks.size() == 4) {
            qCWarning(monitorLog).noquote() << "linha 5 de" << path << "(cozinheiros por estação) inválida:" << text
                                            << "- usado" << fallback.front();
            return fallback;
        }
        cooks.push_back(*value);
    }
    return cooks;
}

} // namespace

QString MonitorSettingsPath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("PortaMonitor.ini"));
}

MonitorSettings ReadMonitorSettings(const InstallRoot &root)
{
    const QString path = MonitorSettingsPath(root);
    const LineFile file = ReadLineFile(path);
    MonitorSettings settings;
    // Indices passed to Line start at 0 with the port, and the warning text prints the same index.
    settings.port = Setting(file, path, 0, "porta", 1, 65535, settings.port);
    settings.yellowMinutes = Setting(file, path, 1, "minutos para amarelo", 1, 1440, settings.yellowMinutes);
    settings.redMinutes = Setting(file, path, 2, "minutos para vermelho", 1, 1440, settings.redMinutes);
    // Red must come strictly after yellow. With yellow 10 and red 10, both revert to their
    // defaults, not just one of them.
    if (settings.redMinutes <= settings.yellowMinutes) {
        qCWarning(monitorLog).noquote() << "em" << path << "vermelho" << settings.redMinutes
                                        << "não vem depois de amarelo" << settings.yellowMinutes << "- usados 5 e 10";
        settings.yellowMinutes = MonitorSettings{}.yellowMinutes;
        settings.redMinutes = MonitorSettings{}.redMinutes;
    }
    settings.historyDays = HistoryDays(file, path);
    settings.cooks = Cooks(file, path);
    // 0 is accepted here, unlike the minute settings.
    settings.paperAfterSeconds = Setting(file, path, 4, "segundos sem tela até o papel", 0, 3600,
                                         settings.paperAfterSeconds);
    settings.summaryYears = Setting(file, path, 7, "anos de resumos de tempos", 1, 50, settings.summaryYears);
    return settings;
}

} // namespace vantro
