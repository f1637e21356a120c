#pragma once
// The words of the display's sockets: what a page sends ("acao") and what
// the server sends ("tipo"), each with its one table of texts. The pages'
// display/pages/protocol.js holds the same words.
#include "config/text_table.h"

#include <QJsonObject>
#include <QList>

#include <optional>

namespace vantro {

enum class ScreenAction {
    ItemDone,    // an item done, or undone when it was (kitchen screen)
    ItemForward, // an item one step on: new, em preparo, done, new (kitchen screen)
    ItemBack,    // an item one step back: done, em preparo, new (kitchen screen)
    StartCard,   // a card's new items em preparo (kitchen screen)
    Acknowledge, // "Ciente": a cook saw the card's allergy alert (kitchen screen)
    Rush,        // a card rushed, or no longer (kitchen screen)
    Bump,        // a card off the screens (kitchen screen)
    Recall,      // a bumped card back (kitchen screen)
    UndoBump,    // the station's last bump taken back (kitchen screen)
    ListBumped,  // the recently bumped cards, for a recall (kitchen screen)
    Deliver,     // an order's cards delivered at the pass (pass board, expo)
};
inline constexpr TextTable<ScreenAction, 11> kScreenActions{{{
    {ScreenAction::ItemDone, "pronto"},
    {ScreenAction::ItemForward, "avancar"},
    {ScreenAction::ItemBack, "voltar"},
    {ScreenAction::StartCard, "iniciar"},
    {ScreenAction::Acknowledge, "ciente"},
    {ScreenAction::Rush, "urgente"},
    {ScreenAction::Bump, "baixar"},
    {ScreenAction::Recall, "recuperar"},
    {ScreenAction::UndoBump, "desfazer"},
    {ScreenAction::ListBumped, "baixados"},
    {ScreenAction::Deliver, "entregar"},
}}};

enum class ServerMessage {
    Cards,  // a screen's cards: all open ones, or those changed
    Bumped, // the recently bumped cards
    Ready,  // a pass board's ready orders and those cooking
    Expo,   // the expo's open orders and the stations' load
    Error,  // what a person must know: a change not written, a message refused
};
inline constexpr TextTable<ServerMessage, 5> kServerMessages{{{
    {ServerMessage::Cards, "cartoes"},
    {ServerMessage::Bumped, "baixados"},
    {ServerMessage::Ready, "prontos"},
    {ServerMessage::Expo, "expo"},
    {ServerMessage::Error, "erro"},
}}};

// A page's message: {"acao": …, "id": …} or {"acao":"entregar","cartoes":[…]}.
struct ScreenRequest {
    ScreenAction action = ScreenAction::ItemDone;
    long long id = 0;         // the item or card acted on; 0 for none
    QList<long long> cardIds; // delivered

    // None when the message names no action this table knows.
    static std::optional<ScreenRequest> FromJson(const QJsonObject &message);
};

// {"tipo": kind}, for the caller to add the rest.
QJsonObject MessageOf(ServerMessage kind);
// {"tipo":"erro","texto": text}.
QJsonObject ErrorMessage(const QString &text);

} // namespace vantro
