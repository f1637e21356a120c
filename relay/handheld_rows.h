#pragma once
// The handheld `mesa` rows as the relay meets them: what COZINHA says a
// pending row asks for, the mark of relayed rows, and a ticket group's rows
// read once into values. Their texts are spelled only in the .cpp.
#include "db/field.h"
#include "relay/set_aside.h"

#include <optional>
#include <vector>

namespace vantro {

// What a pending handheld row asks for.
enum class HandheldRequest {
    KitchenItem, // an item for a kitchen ticket
    Bill,        // a conference receipt of the table's bill
};
// The request's COZINHA text, as statements compare it.
QString CozinhaText(HandheldRequest request);
// nullopt for a text that is neither.
std::optional<HandheldRequest> RequestOf(const QString &cozinha);

// The table key relayed rows carry until their delete.
QString RelayedMark();
// A table key the server compares equal to that mark.
bool IsRelayedMark(const QString &tableKey);

// One row of a ticket group as its query read and locked it.
struct GroupRow {
    HandheldRow handheld; // its place and contents, to tell rows set aside
    Field id, mesa, codigo, valor, quant, texto, nomep, vend;
};

// Every row of an open group query, which selects `mesa.*` and RELAY_KEY.
std::vector<GroupRow> ReadGroupRows(Query &rows);

} // namespace vantro
