/*
 * Packs a day's kitchen time counts into a compact form of variable-length numbers and reads them
 * back, either into a day's counts or into totals over a range of days. One template walker reads
 * the bytes and hands each group to a sink object. There is a sink for a dry check, one for a day
 * and one for range totals, and in-memory days pass through the same sinks, so both paths add
 * alike. Each reader walks twice, first with the check sink, so malformed bytes add nothing.
 * SecondTotals keeps item counts per second, dense below four hours and sparse above, to find the
 * second at a given rank.
 */
#include "display/store/times_summary.h"

#include <limits>

namespace vantro {

namespace {

// 1: the times alone; 2: started items and the stations' cards after them.
constexpr char kTimesOnly = 1;
constexpr char kVersion = 2;
// Seconds below this (four hours) are counted in place.
constexpr int kNearSeconds = 4 * 3600;

// Seven bits per byte, lowest first, with the high bit set on every byte but the last. For
// example, 300 becomes 0xAC then 0x02: 300 & 0x7f is 44, ORed with 0x80, and 300 >> 7 is 2. Zero
// still writes one byte, which is why the loop tests after its body.
void PutUnsigned(QByteArray &bytes, unsigned long long value)
{
    do {
        const char low = char(value & 0x7f);
        value >>= 7;
        bytes += value != 0 ? char(low | 0x80) : low;
    } while (value != 0);
}

// Zigzag form, so small negatives stay short. The shift doubles the value, and the sign-filled
// shift by 63 is all ones for negatives, which maps 0, -1, 1, -2 to 0, 1, 2, 3.
void PutSigned(QByteArray &bytes, long long value)
{
    PutUnsigned(bytes, (static_cast<unsigned long long>(value) << 1) ^ static_cast<unsigned long long>(value >> 63));
}

// Reads the packed form; every read fails, and keeps failing, past its end
// or on a malformed number.
class Reader {
public:
    explicit Reader(const QByteArray &bytes) : bytes_(bytes) {}
    bool Failed() const { return failed_; }
    bool AtEnd() const { return at_ == bytes_.size(); }
    unsigned long long Unsigned()
    {
        unsigned long long value = 0;
        // A number longer than ten bytes (shift past 63) or cut off by the end fails the reader.
        // Because the loop tests failed_, a reader that has already failed returns 0 without
        // consuming anything.
        for (int shift = 0; !failed_; shift += 7) {
            if (at_ >= bytes_.size() || shift > 63)
                break;
            const auto byte = static_cast<unsigned char>(bytes_[at_++]);
            value |= static_cast<unsigned long long>(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return value;
        }
        failed_ = true;
        return 0;
    }
    long long Signed()
    {
        const unsigned long long value = Unsigned();
        // Undoes the zigzag: an odd value is negative, so 3 gives 1 ^ -1 = -2.
        return static_cast<long long>(value >> 1) ^ -static_cast<long long>(value & 1);
    }
    // Bounds a count or key before it serves as a loop limit or index. A value above `limit` fails
    // the reader and yields 0, which also ends the caller's loops.
    int Small(unsigned long long limit)
    {
        const unsigned long long value = Unsigned();
        if (value > limit)
            failed_ = true;
        return failed_ ? 0 : int(value);
    }
    // A name's bytes, valid while the packed day is.
    QByteArrayView Name()
    {
        const int size = Small(1 << 16);
        // The size is checked against the bytes left, so a corrupt length cannot read past the
        // buffer. The view points into bytes_, which the Reader only refers to.
        if (failed_ || size > bytes_.size() - at_) {
            failed_ = true;
            return {};
        }
        const QByteArrayView name(bytes_.constData() + at_, size);
        at_ += size;
        return name;
    }

private:
    const QByteArray &bytes_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

// Each second after the one before, doubled, and one when its count (most
// are 1) follows: a second seen once takes a byte or two.
void PutCounts(QByteArray &bytes, const SecondCounts &counts)
{
    PutSigned(bytes, counts.items);
    PutUnsigned(bytes, counts.done.size());
    int previous = 0;
    for (const auto &[seconds, items] : counts.done) {
        // Deltas rely on done iterating in ascending seconds. For example, 45 s with one item
        // gives 90; then 50 s with three items gives 11 (5 doubled, plus the flag), followed by
        // the zigzagged 3, which is 6.
        PutUnsigned(bytes, (unsigned long long)(seconds - previous) << 1 | (items != 1 ? 1 : 0));
        if (items != 1)
            PutSigned(bytes, items);
        previous = seconds;
    }
}

// Walks a group's counts into `into` (Items, then Seconds in order); in
// the times-only form every count follows its second.
template <typename Into>
bool WalkCounts(Reader &reader, bool timesOnly, Into &&into)
{
    into.Items(reader.Signed());
    const int entries = reader.Small(1 << 24);
    long long seconds = 0;
    for (int n = 0; n < entries && !reader.Failed(); ++n) {
        long long items = 1;
        if (timesOnly) {
            // The times-only form stores the plain delta and always a count, with no flag bit.
            seconds += reader.Small(1 << 30);
            items = reader.Signed();
        } else {
            const unsigned long long step = reader.Unsigned();
            // Bits 1 to 30 hold the delta. Any higher bit (step >> 31) means a delta of 2^30 or
            // more, which is rejected below rather than cut short by the mask.
            seconds += (long long)(step >> 1 & ((1u << 30) - 1));
            if (step & 1)
                items = reader.Signed();
            if (step >> 31)
                return false;
        }
        // Deltas add up in a long long, so the sum can be checked before it is narrowed to int.
        if (seconds > std::numeric_limits<int>::max())
            return false;
        into.Seconds(int(seconds), items);
    }
    return !reader.Failed();
}

// Walks a packed day into `day`, which says where each group's counts go
// (Hour, Product, Started, Cards) and learns whether the day is complete;
// false when the bytes are not a packed day, part of it walked.
template <typename Day>
bool Walk(const QByteArray &bytes, Day &day)
{
    Reader reader(bytes);
    // The first byte is tested directly, before the reader consumes it, so unknown forms are
    // refused at once.
    if (bytes.isEmpty() || (bytes[0] != kVersion && bytes[0] != kTimesOnly))
        return false;
    // Only form 2 counts as complete. In form 1, a count follows every second of each group.
    const bool complete = reader.Small(0xff) == kVersion;
    day.Complete(complete);
    const int hourCount = reader.Small(1 << 20);
    for (int n = 0; n < hourCount && !reader.Failed(); ++n) {
        const int station = reader.Small(1 << 16);
        const int hour = reader.Small(23);
        if (reader.Failed() || !WalkCounts(reader, !complete, day.Hour(station, hour)))
            return false;
    }
    const int productCount = reader.Small(1 << 20);
    for (int n = 0; n < productCount && !reader.Failed(); ++n) {
        const QByteArrayView name = reader.Name();
        if (reader.Failed() || !WalkCounts(reader, !complete, day.Product(name)))
            return false;
    }
    // Form 1 ends after the product groups and must end exactly there.
    if (!complete)
        return !reader.Failed() && reader.AtEnd();
    const int startedCount = reader.Small(1 << 20);
    for (int n = 0; n < startedCount && !reader.Failed(); ++n) {
        const int station = reader.Small(1 << 16);
        const int hour = reader.Small(23);
        if (reader.Failed() || !WalkCounts(reader, false, day.Wait(station, hour))
            || !WalkCounts(reader, false, day.Cooking(station, hour)))
            return false;
    }
    const int stationCount = reader.Small(1 << 16);
    for (int n = 0; n < stationCount && !reader.Failed(); ++n) {
        const int station = reader.Small(1 << 16);
        // Braced initializers evaluate left to right, so the counts are read in the order sent,
        // seen, on paper, as PackDayTimes writes them.
        const CardCounts counts{reader.Signed(), reader.Signed(), reader.Signed()};
        if (!reader.Failed())
            day.Cards(station, counts);
    }
    return !reader.Failed() && reader.AtEnd();
}

// Where a walk's counts go: nowhere (a check), a day's counts, a range's
// totals.
struct Nowhere {
    void Items(long long) {}
    void Seconds(int, long long) {}
};

struct IntoCounts {
    SecondCounts &counts;
    void Items(long long items) { counts.items += items; }
    void Seconds(int seconds, long long items)
    {
        // A negative count can cancel a second out. Its entry is then removed, so done holds only
        // nonzero counts.
        if ((counts.done[seconds] += items) == 0)
            counts.done.erase(seconds);
    }
};

struct IntoTotals {
    SecondTotals &totals;
    long long *items = nullptr; // a group's items, when it has them apart
    void Items(long long count)
    {
        if (items)
            *items += count;
    }
    void Seconds(int seconds, long long count) { totals.Add(seconds, count); }
};

struct CheckDay {
    void Complete(bool) {}
    Nowhere Hour(int, int) { return {}; }
    Nowhere Product(QByteArrayView) { return {}; }
    Nowhere Wait(int, int) { return {}; }
    Nowhere Cooking(int, int) { return {}; }
    void Cards(int, const CardCounts &) {}
};

struct IntoDay {
    DayTimes &times;
    bool *complete = nullptr;
    void Complete(bool whole)
    {
        if (complete)
            *complete = whole;
    }
    // Indexing creates a group on first use, so every walked group appears in the day, even one
    // with no seconds.
    IntoCounts Hour(int station, int hour) { return {times.hours[{station, hour}]}; }
    IntoCounts Product(const QString &name) { return {times.products[name]}; }
    IntoCounts Product(QByteArrayView name) { return Product(QString::fromUtf8(name)); }
    IntoCounts Wait(int station, int hour) { return {times.started[{station, hour}].wait}; }
    IntoCounts Cooking(int station, int hour) { return {times.started[{station, hour}].cooking}; }
    void Cards(int station, const CardCounts &counts) { times.cards[station].Add(counts); }
};

struct IntoRange {
    TimesTotals &totals;
    void Complete(bool) {}
    // Hour and product groups send Items into group.items.
    static IntoTotals Group(GroupTotals &group) { return {group.done, &group.items}; }
    IntoTotals Hour(int station, int hour) { return Group(totals.hours[{station, hour}]); }
    IntoTotals Product(const QString &name) { return Group(totals.products[name]); }
    IntoTotals Product(QByteArrayView name) { return Product(QString::fromUtf8(name)); }
    // No items pointer here: in range totals a started group keeps only its seconds, so its Items
    // calls are dropped.
    IntoTotals Wait(int station, int hour) { return {totals.started[{station, hour}].wait}; }
    IntoTotals Cooking(int station, int hour) { return {totals.started[{station, hour}].cooking}; }
    void Cards(int station, const CardCounts &counts) { totals.cards[station].Add(counts); }
};

// A day's counts into a day's or a range's: as a walk of it would add them.
template <typename Into>
void AddDayTimes(Into &&into, const DayTimes &day)
{
    // Feeds a group through the same Items and Seconds calls a walk makes, so merging an in-memory
    // day gives the same result as walking its packed bytes.
    const auto add = [](auto &&group, const SecondCounts &counts) {
        group.Items(counts.items);
        for (const auto &[seconds, items] : counts.done)
            group.Seconds(seconds, items);
    };
    for (const auto &[key, counts] : day.hours)
        add(into.Hour(key.first, key.second), counts);
    for (const auto &[product, counts] : day.products)
        add(into.Product(product), counts);
    for (const auto &[key, counts] : day.started) {
        add(into.Wait(key.first, key.second), counts.wait);
        add(into.Cooking(key.first, key.second), counts.cooking);
    }
    for (const auto &[station, counts] : day.cards)
        into.Cards(station, counts);
}

} // namespace

void AddItems(SecondCounts &counts, std::optional<int> seconds, long long items)
{
    counts.items += items;
    // Without seconds the items count only toward items. A second whose count falls to zero is
    // removed.
    if (seconds && (counts.done[*seconds] += items) == 0)
        counts.done.erase(*seconds);
}

void DayTimes::Add(int station, int hour, const QString &product, std::optional<int> seconds, long long items)
{
    // Each item counts twice: once in its station-hour group and once in its product group.
    AddItems(hours[{station, hour}], seconds, items);
    AddItems(products[product], seconds, items);
}

void DayTimes::AddStarted(int station, int hour, int waitSeconds, int cookingSeconds, long long items)
{
    StartedCounts &counts = started[{station, hour}];
    // The same items enter both the wait counts and the cooking counts, each with its own seconds.
    AddItems(counts.wait, waitSeconds, items);
    AddItems(counts.cooking, cookingSeconds, items);
}

void CardCounts::Add(const CardCounts &other)
{
    sent += other.sent;
    seen += other.seen;
    onPaper += other.onPaper;
}

void DayTimes::Add(const DayTimes &other)
{
    AddDayTimes(IntoDay{*this}, other);
}

QByteArray PackDayTimes(const DayTimes &day)
{
    // Always the current form. Started groups and station cards are written even when empty, as
    // zero counts.
    QByteArray bytes(1, kVersion);
    PutUnsigned(bytes, day.hours.size());
    for (const auto &[key, counts] : day.hours) {
        // Station and hour are written unsigned. Walk rejects a station above 65536 or an hour
        // above 23.
        PutUnsigned(bytes, unsigned(key.first));
        PutUnsigned(bytes, unsigned(key.second));
        PutCounts(bytes, counts);
    }
    PutUnsigned(bytes, day.products.size());
    for (const auto &[product, counts] : day.products) {
        const QByteArray name = product.toUtf8();
        // The name's length comes before its UTF-8 bytes. Reader::Name refuses lengths above
        // 65536.
        PutUnsigned(bytes, unsigned(name.size()));
        bytes += name;
        PutCounts(bytes, counts);
    }
    PutUnsigned(bytes, day.started.size());
    for (const auto &[key, counts] : day.started) {
        PutUnsigned(bytes, unsigned(key.first));
        PutUnsigned(bytes, unsigned(key.second));
        PutCounts(bytes, counts.wait);
        PutCounts(bytes, counts.cooking);
    }
    PutUnsigned(bytes, day.cards.size());
    for (const auto &[station, counts] : day.cards) {
        PutUnsigned(bytes, unsigned(station));
        // The order sent, seen, on paper must match what Walk reads.
        for (const long long count : {counts.sent, counts.seen, counts.onPaper})
            PutSigned(bytes, count);
    }
    return bytes;
}

std::optional<UnpackedDay> UnpackDayTimes(const QByteArray &bytes)
{
    CheckDay check;
    // Walk may fill some groups before it finds an error, so the check walk comes first. Only
    // bytes that pass it reach the second walk, which is why that walk's result goes unchecked.
    if (!Walk(bytes, check))
        return std::nullopt;
    UnpackedDay day;
    IntoDay into{day.times, &day.complete};
    Walk(bytes, into);
    return day;
}

bool IsCurrentPackedForm(const QByteArray &start)
{
    // Only the first byte is looked at, so a prefix of the packed bytes is enough. An empty prefix
    // is not current.
    return !start.isEmpty() && start[0] == kVersion;
}

void SecondTotals::Add(int seconds, long long items)
{
    count_ += items;
    // Seconds from four hours up go to the sparse map and are erased at zero. Below that, a vector
    // indexed by second grows to fit: adding at 90 grows near_ to 91 entries.
    if (seconds >= kNearSeconds) {
        if ((far_[seconds] += items) == 0)
            far_.erase(seconds);
        return;
    }
    if (size_t(seconds) >= near_.size())
        near_.resize(size_t(seconds) + 1);
    near_[size_t(seconds)] += items;
}

int SecondTotals::AtRank(long long rank) const
{
    // Returns the first second whose running count reaches `rank`: with 2 items at 1 s and 3 at 2
    // s, rank 3 gives 2. Near seconds are scanned before far ones, which keeps ascending order.
    long long seen = 0;
    for (size_t seconds = 0; seconds < near_.size(); ++seconds) {
        if ((seen += near_[seconds]) >= rank)
            return int(seconds);
    }
    for (const auto &[seconds, items] : far_) {
        if ((seen += items) >= rank)
            return seconds;
    }
    // A rank beyond every count gives the largest second held. With nothing held at all, it gives
    // -1.
    return far_.empty() ? int(near_.size()) - 1 : far_.rbegin()->first;
}

bool TimesTotals::AddPacked(const QByteArray &bytes)
{
    // As in UnpackDayTimes, malformed bytes are refused before any total changes.
    CheckDay check;
    if (!Walk(bytes, check))
        return false;
    IntoRange into{*this};
    Walk(bytes, into);
    return true;
}

void TimesTotals::Add(const DayTimes &day)
{
    AddDayTimes(IntoRange{*this}, day);
}

} // namespace vantro
