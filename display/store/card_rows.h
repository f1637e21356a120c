#pragma once
// A card and its items as the store reads them: what the pass board sums
// and the server writes as JSON. A time not set yet is none.
#include "display/store/card_columns.h"

#include <QDateTime>
#include <QStringList>

#include <optional>
#include <vector>

namespace vantro {

struct StoredItem {
    long long id = 0;
    QString quantity;
    QString product;
    QStringList complements;
    QString note; // empty for none
    ItemState state = ItemState::New;
    std::optional<QDateTime> changedAt;
    std::optional<QDateTime> startedAt; // em preparo
    std::optional<QDateTime> doneAt;
    QString allergies; // the allergy words in its note and complements; empty for none
};

struct StoredCard {
    long long id = 0;
    QString orderNumber;
    QString table;
    QString waiter;
    int station = 0; // 1 to 4
    QDateTime relayedAt;
    CardState state = CardState::New;
    std::optional<QDateTime> changedAt;
    long long seq = 0;
    std::optional<QDateTime> readyAt;  // every item done
    std::optional<QDateTime> bumpedAt; // the last bump
    std::optional<QDateTime> rushedAt;
    QString allergies;                       // of any item; empty for none
    std::optional<QDateTime> acknowledgedAt; // "Ciente": a cook saw the allergy
    std::vector<StoredItem> items;           // in the ticket's order

    bool AwaitsAcknowledgement() const { return !allergies.isEmpty() && !acknowledgedAt; }
};

} // namespace vantro
