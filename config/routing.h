#pragma once
// The print routing the relay works with, made in one place from the settings
// panel's texts: per selector the kind of destination it names, the printer
// or the parsed port path, and whether it can be used at all; feed lines and
// the kitchen font size as numbers.
#include "config/fixed_choices.h"
#include "config/panel_settings.h"
#include "config/port_path.h"

#include <array>
#include <optional>

namespace vantro {

// The widest destination and port path the print queue keeps (its DESTINO and PORTA columns).
inline constexpr qsizetype kQueuedDestinationWidth = 250;
inline constexpr qsizetype kQueuedPortWidth = 300;

struct Destination {
    DestinationKind kind = DestinationKind::Nowhere;
    // The selector's text: the printer's name, or a fixed destination as
    // typed. A refused text is kept as its excerpt, which the queue can hold.
    QString text;
    QString portText;             // Port only: the port field's text (its excerpt when refused)
    std::optional<PortPath> port; // Port only, when usable
    QString refusal;              // why it cannot be used; empty when it can

    bool Refused() const { return !refusal.isEmpty(); }
    bool operator==(const Destination &other) const
    {
        return kind == other.kind && text == other.text && portText == other.portText && refusal == other.refusal;
    }
};

// A selector's text with its port field's. Refused: a text longer than the
// queue keeps or with control characters, and for "Informar Porta" a port
// path that does not parse.
Destination MakeDestination(const QString &text, const QString &portText);

struct Routing {
    // [0] the bill check's selector, [1]..[4] kitchen 1 to 4.
    std::array<Destination, 5> destinations;
    // "." lines after a kitchen ticket for the feed-line text: N + 1 for a
    // whole number N >= 0, none when negative, 5 when not a whole number.
    qint64 feedLineCount = 0;
    int kitchenFontSize = 7; // from the saved copy of the settings file, not the field
    // Per selector, where its tickets go while it fails; none when not set.
    std::array<std::optional<Destination>, 5> backups;
    std::chrono::seconds failoverAfter{15}; // a primary failing this long hands its tickets on
    std::chrono::seconds checkEvery{30};    // idle printers are checked this often
};

Routing MakeRouting(const PanelSettings &settings);

// How messages name selector n: "conferência", "cozinha 1" to "cozinha 4".
QString SelectorName(std::size_t n);

} // namespace vantro
