#pragma once
// The words of the display's sockets: what a page sends ("acao") and what
// the server sends ("tipo"), each with its one table of texts, and a page's
// message read into its action or the fault that refuses it (fuzzed, in
// tests/fuzz). The pages' display/pages/protocol.js holds the same words.
#include "config/text_table.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QList>

#include <variant>

namespace vantro {

enum class ScreenAction {
    ItemDone,    // an item done, or undone when it was (kitchen screen)
    ItemForward, // an item one step on: new, em preparo, done, new (kitchen screen)
    ItemBack,    // an item one step back: done, em preparo, new (kitchen screen)
    StartCard,   // a card's new items em preparo (kitchen screen)
    Acknowledge, // "Ciente": a cook saw the card's allergy alert (kitchen screen)
    Rush,        // a card rushed, or no longer (kitchen screen)
    Print,       // a card on paper through the print queue (kitchen screen)
    Bump,        // a card off the screens (kitchen screen)
    Recall,      // a bumped card back (kitchen screen)
    UndoBump,    // the station's last bump taken back (kitchen screen)
    ListBumped,  // the recently bumped cards, for a recall (kitchen screen)
    Deliver,     // an order's cards delivered at the pass (pass board, expo)
    Heartbeat,   // the answer to the server's heartbeat: shown or hidden (any page)
    Seen,        // cards the screen has drawn (kitchen screen)
};
inline constexpr TextTable<ScreenAction, 14> kScreenActions{{{
    {ScreenAction::ItemDone, "pronto"},
    {ScreenAction::ItemForward, "avancar"},
    {ScreenAction::ItemBack, "voltar"},
    {ScreenAction::StartCard, "iniciar"},
    {ScreenAction::Acknowledge, "ciente"},
    {ScreenAction::Rush, "urgente"},
    {ScreenAction::Print, "imprimir"},
    {ScreenAction::Bump, "baixar"},
    {ScreenAction::Recall, "recuperar"},
    {ScreenAction::UndoBump, "desfazer"},
    {ScreenAction::ListBumped, "baixados"},
    {ScreenAction::Deliver, "entregar"},
    {ScreenAction::Heartbeat, "sinal"},
    {ScreenAction::Seen, "visto"},
}}};

enum class ServerMessage {
    Cards,     // a screen's cards: all open ones, or those changed
    Bumped,    // the recently bumped cards
    Ready,     // a pass board's ready orders and those cooking
    Expo,      // the expo's open orders and the stations' load
    Error,     // what a person must know: a change not written, a message refused
    Printed,   // a card put in the print queue, and on which printer
    Heartbeat, // every few seconds, to every page
};
inline constexpr TextTable<ServerMessage, 7> kServerMessages{{{
    {ServerMessage::Cards, "cartoes"},
    {ServerMessage::Bumped, "baixados"},
    {ServerMessage::Ready, "prontos"},
    {ServerMessage::Expo, "expo"},
    {ServerMessage::Error, "erro"},
    {ServerMessage::Printed, "impresso"},
    {ServerMessage::Heartbeat, "sinal"},
}}};

// Card and item ids are the tables' INTEGER keys.
inline constexpr long long kMaxId = 2147483647;
// Cards in one "entregar" or "visto".
inline constexpr int kMaxIdsPerMessage = 200;

// A page's message: {"acao": …, "id": …}, {"acao": …, "cartoes": […]} or
// {"acao":"sinal","escondida": …}; any may carry "ref".
struct ScreenRequest {
    ScreenAction action = ScreenAction::ItemDone;
    long long id = 0;         // ItemDone, ItemForward, ItemBack: the item; the card for the other card actions
    QList<long long> cardIds; // Deliver, Seen
    bool hidden = false;      // Heartbeat: nobody sees the page
    long long ref = 0;        // the page's number for its change, sent back with an error; 0 for none
};

// Why a message is refused, in words for its error answer ("ação
// desconhecida: \"voar\""), with its ref when it had a valid one.
struct RequestFault {
    QString text;
    long long ref = 0;
};

std::variant<ScreenRequest, RequestFault> ReadScreenRequest(QByteArrayView text);

// {"tipo": kind}, for the caller to add the rest.
QJsonObject MessageOf(ServerMessage kind);
// {"tipo":"erro","texto":"Não gravado, toque de novo","motivo": reason},
// with "ref" when given: the page undoes the change it sent with it.
QJsonObject ErrorMessage(const QString &reason, long long ref = 0);

} // namespace vantro
