#pragma once
// What a screen or pass board says over its socket, read from its JSON text:
// an action with its ids, or why the text is refused (for the error answer).
// Pure, so it is fuzzed (tests/fuzz).
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <variant>

namespace vantro {

enum class ScreenAction {
    ItemDone,   // "pronto": an item done, or undone
    Bump,       // "baixar": a card
    Recall,     // "recuperar": a bumped card back
    UndoBump,   // "desfazer": the station's last bump back
    BumpedList, // "baixados": the recently bumped cards, for a recall
    Deliver,    // "entregar": a pass board's order, all its cards
    Heartbeat,  // "sinal": the answer to the server's, shown or hidden
    Seen,       // "visto": cards drawn on the screen
};

// Card and item ids are the tables' INTEGER keys.
inline constexpr long long kMaxId = 2147483647;
// Cards in one "entregar" or "visto".
inline constexpr int kMaxIdsPerMessage = 200;

struct ScreenMessage {
    ScreenAction action = ScreenAction::Heartbeat;
    long long id = 0;     // ItemDone: the item; Bump, Recall: the card
    QList<long long> ids; // Deliver, Seen: the cards
    bool hidden = false;  // Heartbeat: nobody sees the page
    long long ref = 0;    // the page's number for the change, sent back with an error (0: none)
};

// The fault, in words for the error answer ("ação desconhecida: \"x\"").
struct MessageFault {
    QString text;
    long long ref = 0;
};

std::variant<ScreenMessage, MessageFault> ReadScreenMessage(QByteArrayView text);

} // namespace vantro
