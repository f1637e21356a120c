#pragma once
// The configuration files of the installation folder ROOT/bares and their
// defaults. Each is read afresh whenever it is used.
#include "config/install_root.h"
#include "config/line_file.h"
#include "config/panel_settings.h"

namespace vantro {

// SetupRede.Ini line 0 as read (untrimmed, Windows-1252 whatever its first
// bytes), or "127.0.0.1" when the file is missing or the line trimmed is empty.
QString ReadServerCandidate(const InstallRoot &root);

// ImpPalm.INI
QString PrinterSettingsPath(const InstallRoot &root);
// Applies the lines to the settings with the per-line rules and keeps them
// as the in-memory copy.
void ApplyPrinterSettings(const QStringList &lines, PanelSettings &settings);
// The 19 lines in file order.
QStringList PrinterSettingsLines(const PanelSettings &settings);
// Save step: a feed-line count that is not a whole number becomes "7"; the
// lines replace the in-memory copy, then the file is written.
void SavePrinterSettings(const InstallRoot &root, PanelSettings &settings);
// Font size of kitchen tickets: line 13 of the in-memory copy, else 7.
int KitchenFontSize(const PanelSettings &settings);
int KitchenFontSize(const QStringList &savedLines);

// PortaServerWeb.ini: the effective port ("80" when missing, empty or not a whole number).
QString ReadWebPort(const InstallRoot &root);
void WriteWebPort(const InstallRoot &root, const QString &port);
// "80" for text that is empty or not a whole number; the text unchanged otherwise.
QString EffectivePort(const QString &text);

// setup.INI, read only.
LineFile ReadReceiptSetup(const InstallRoot &root);
// fonte.INI line 0 as a whole number, else 7.
int ReadFontSize(const InstallRoot &root);

} // namespace vantro
