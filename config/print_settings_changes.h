#pragma once
// What a new copy of the print settings changes for the relay, in the words
// a log line uses: each destination and backup by its selector's name, the
// feed lines, the kitchen font size and the failover and check seconds.
#include "config/panel_settings.h"

#include <QStringList>

namespace vantro {

// One text per setting that differs, in the order of the settings panel;
// none when the relay would work the same (the network address lines and
// "Agrupar itens" are kept for the panel only).
QStringList PrintSettingsChanges(const PanelSettings &before, const PanelSettings &after);

} // namespace vantro
