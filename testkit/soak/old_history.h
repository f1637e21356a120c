#pragma once
// Kitchen cards from before the days of history the display keeps, written
// beside its tables so that its pruner has work while the service runs: each
// a bumped card with two done items, spread over the months before the
// cutoff (120 days by default), announced to the screens long ago (number
// 0, below every other: a card without a number would be announced now).
namespace vantro {
class Connection;
}

namespace vantro::soak {

// Writes `cards` old cards at once; throws when the display's tables are
// not there yet.
void WriteOldCards(Connection &main, int cards);
// Cards older than the display's history still in the main database.
long long OldCardsLeft(Connection &main);

} // namespace vantro::soak
