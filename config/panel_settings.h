#pragma once
// The print settings of the settings panel as texts, as the file keeps them.
// The panel takes a control's text once its edit is finished; the relay works
// from the Routing made of them (config/routing.h).
#include <QString>
#include <QStringList>
#include <array>

namespace vantro {

struct PanelSettings {
    // Destination selectors: [0] ComboBox1 (bill receipt), [1]..[4] ComboBox2..ComboBox5.
    std::array<QString, 5> destinations;
    // Port fields Edit29..Edit33, paired with the selectors above.
    std::array<QString, 5> portPaths;
    // Network address fields Edit23..Edit27 (stored and restored only).
    std::array<QString, 5> networkAddresses;
    QString feedLines = QStringLiteral("7"); // Edit22
    QString fontSize = QStringLiteral("8");  // Edit28
    bool groupItems = false;                 // CheckBox1
    // ImpReserva.INI: a backup per selector above (empty: none) with its
    // port path; seconds before failing over and between printer checks.
    std::array<QString, 5> backupDestinations;
    std::array<QString, 5> backupPortPaths;
    QString failoverSeconds = QStringLiteral("15");
    QString checkSeconds = QStringLiteral("30");
    // In-memory copy of the printer settings file; empty until loaded or saved.
    QStringList savedLines;
};

} // namespace vantro
