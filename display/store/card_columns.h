#pragma once
// What the display's columns hold: the widths of the texts (the tables'
// definitions and the writer both read them here) and the states of cards
// and items with the words the ESTADO columns and the screens use.
#include "config/text_table.h"

namespace vantro {

// Characters kept of each text; longer ones are cut, never refused.
namespace CardWidth {
constexpr int kOrderNumber = 20;
constexpr int kTable = 30;
constexpr int kWaiter = 60;
constexpr int kQuantity = 20;
constexpr int kProduct = 250;
constexpr int kComplements = 2000; // every complement, one a line
constexpr int kNote = 500;
constexpr int kState = 12;
constexpr int kAllergies = 250; // the allergy words found, ", " between them
} // namespace CardWidth

// A card: on the screens until bumped; a recalled one is back on them.
enum class CardState { New, Bumped, Recalled };
inline constexpr TextTable<CardState, 3> kCardStates{{{
    {CardState::New, "novo"},
    {CardState::Bumped, "baixado"},
    {CardState::Recalled, "recuperado"},
}}};

// An item: a tap moves it on (new, cooking, done, new again).
enum class ItemState { New, Cooking, Done };
inline constexpr TextTable<ItemState, 3> kItemStates{{{
    {ItemState::New, "novo"},
    {ItemState::Cooking, "preparo"},
    {ItemState::Done, "pronto"},
}}};

} // namespace vantro
