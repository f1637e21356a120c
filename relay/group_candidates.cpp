/*
 * Reduces the pending handheld items to what the per-table group query tests, so that a query
 * which could only come back empty is skipped. GroupCandidates keeps one Pending per row: the
 * loose form of its mesa text and the sure numbers of its vend and imp. ForTable picks the rows
 * whose loose mesa equals the table key's loose form. TableCandidates::MayHoldItems then checks a
 * waiter code and a slot against those rows, and any unknown value counts as a match.
 */
#include "relay/group_candidates.h"

#include "config/text.h"
#include "config/text_codec.h"
#include "db/sql_text.h"
#include "relay/table_key.h"

namespace vantro {

namespace {

const QChar Blank = QLatin1Char(' ');

bool Matches(const std::optional<int> &known, int value)
{
    // An unknown value (nullopt) matches anything, so the test can only lean towards running the
    // query.
    return !known || *known == value;
}

} // namespace

std::optional<int> SureWholeNumber(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == Blank)
        ++begin;
    while (end > begin && text[end - 1] == Blank)
        --end;
    const bool negative = begin < end && text[begin] == QLatin1Char('-');
    if (begin < end && (negative || text[begin] == QLatin1Char('+')))
        ++begin;
    // Ten or more digits are refused, which keeps the value at most 999,999,999 so the int cannot
    // overflow; " -42 " gives -42, while "" and "1.5" give nullopt.
    if (begin == end || end - begin > 9)
        return std::nullopt;
    int value = 0;
    for (qsizetype i = begin; i < end; ++i) {
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - '0');
    }
    return negative ? -value : value;
}

QString LooseText(const QString &text)
{
    // The round trip through Windows-1252 yields the text as the statement carries it; key
    // comparison, accent removal and case folding then make equal texts equal.
    return PlainText(ComparedKey(DecodeAnsi(EncodeAnsi(text)))).toCaseFolded();
}

bool TableCandidates::MayHoldItems(std::optional<int> waiterCode, int slot) const
{
    // Without a known waiter code the query always runs, whatever the items hold.
    if (!waiterCode)
        return true;
    for (const Item &item : items_) {
        if (Matches(item.vend, *waiterCode) && Matches(item.imp, slot))
            return true;
    }
    return false;
}

void GroupCandidates::Add(const Field &mesa, const Field &vend, const Field &imp)
{
    if (mesa.IsNull() || vend.IsNull() || imp.IsNull())
        return;
    items_.push_back({LooseText(mesa.AsText()), {SureWholeNumber(vend.AsText()), SureWholeNumber(imp.AsText())}});
}

TableCandidates GroupCandidates::ForTable(const QString &tableKey) const
{
    const QString key = LooseText(tableKey);
    std::vector<TableCandidates::Item> items;
    for (const Pending &item : items_) {
        if (item.looseMesa == key)
            items.push_back(item.columns);
    }
    return TableCandidates(std::move(items));
}

} // namespace vantro
