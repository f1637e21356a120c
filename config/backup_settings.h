#pragma once
// ImpReserva.INI: a backup destination per selector, and how soon the relay
// fails over to it and checks the printers. Line-positional like ImpPalm.INI,
// which keeps its own lines as they are.
#include "config/install_root.h"
#include "config/panel_settings.h"

namespace vantro {

QString BackupSettingsPath(const InstallRoot &root);
// Lines 0-4: the backups of the selectors (the same texts, empty for none),
// 5-9 their port paths, 10 the seconds before failing over, 11 the seconds
// between printer checks. A missing line gives its default.
void ApplyBackupSettings(const QStringList &lines, PanelSettings &settings);
QStringList BackupSettingsLines(const PanelSettings &settings);
// A seconds field that is not a positive whole number is written as its default.
void SaveBackupSettings(const InstallRoot &root, PanelSettings &settings);

// Seconds from the field, else the default (for a text that is not a positive whole number).
int FailoverSeconds(const PanelSettings &settings);
int PrinterCheckSeconds(const PanelSettings &settings);

} // namespace vantro
