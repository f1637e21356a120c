#include "display/store/times_summary.h"

#include <limits>

namespace vantro {

namespace {

// 1: the times alone; 2: started items and the stations' cards after them.
constexpr char kTimesOnly = 1;
constexpr char kVersion = 2;
// Seconds below this (four hours) are counted in place.
constexpr int kNearSeconds = 4 * 3600;

void PutUnsigned(QByteArray &bytes, unsigned long long value)
{
    do {
        const char low = char(value & 0x7f);
        value >>= 7;
        bytes += value != 0 ? char(low | 0x80) : low;
    } while (value != 0);
}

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
        return static_cast<long long>(value >> 1) ^ -static_cast<long long>(value & 1);
    }
    int Small(unsigned long long limit)
    {
        const unsigned long long value = Unsigned();
        if (value > limit)
            failed_ = true;
        return failed_ ? 0 : int(value);
    }
    QString Text()
    {
        const int size = Small(1 << 16);
        if (failed_ || size > bytes_.size() - at_) {
            failed_ = true;
            return {};
        }
        const QString text = QString::fromUtf8(bytes_.constData() + at_, size);
        at_ += size;
        return text;
    }

private:
    const QByteArray &bytes_;
    qsizetype at_ = 0;
    bool failed_ = false;
};

void PutCounts(QByteArray &bytes, const SecondCounts &counts)
{
    PutSigned(bytes, counts.items);
    PutUnsigned(bytes, counts.done.size());
    int previous = 0;
    for (const auto &[seconds, items] : counts.done) {
        PutUnsigned(bytes, unsigned(seconds - previous));
        PutSigned(bytes, items);
        previous = seconds;
    }
}

// A group as read, before it is added anywhere.
struct ReadGroup {
    int station = 0;
    int hour = 0;
    QString product;
    long long items = 0;
    std::vector<std::pair<int, long long>> done;
};

struct ReadStarted {
    ReadGroup wait; // its station and hour are the group's
    ReadGroup cooking;
};

// A packed day as read.
struct ReadDay {
    std::vector<ReadGroup> hours;
    std::vector<ReadGroup> products;
    std::vector<ReadStarted> started;
    std::vector<std::pair<int, CardCounts>> cards;
    bool complete = true;
};

bool ReadCounts(Reader &reader, ReadGroup &group)
{
    group.items = reader.Signed();
    const int entries = reader.Small(1 << 24);
    long long seconds = 0;
    group.done.reserve(size_t(entries));
    for (int n = 0; n < entries && !reader.Failed(); ++n) {
        seconds += reader.Small(1 << 30);
        const long long items = reader.Signed();
        if (seconds > std::numeric_limits<int>::max())
            return false;
        group.done.emplace_back(int(seconds), items);
    }
    return !reader.Failed();
}

void ReadStationHour(Reader &reader, ReadGroup &group)
{
    group.station = reader.Small(1 << 16);
    group.hour = reader.Small(23);
}

// The day's groups; false when the bytes are not one.
bool Read(const QByteArray &bytes, ReadDay &day)
{
    Reader reader(bytes);
    if (bytes.isEmpty() || (bytes[0] != kVersion && bytes[0] != kTimesOnly))
        return false;
    day.complete = reader.Small(0xff) == kVersion;
    const int hourCount = reader.Small(1 << 20);
    for (int n = 0; n < hourCount && !reader.Failed(); ++n) {
        ReadGroup &group = day.hours.emplace_back();
        ReadStationHour(reader, group);
        if (!ReadCounts(reader, group))
            return false;
    }
    const int productCount = reader.Small(1 << 20);
    for (int n = 0; n < productCount && !reader.Failed(); ++n) {
        ReadGroup &group = day.products.emplace_back();
        group.product = reader.Text();
        if (!ReadCounts(reader, group))
            return false;
    }
    if (!day.complete)
        return !reader.Failed() && reader.AtEnd();
    const int startedCount = reader.Small(1 << 20);
    for (int n = 0; n < startedCount && !reader.Failed(); ++n) {
        ReadStarted &group = day.started.emplace_back();
        ReadStationHour(reader, group.wait);
        if (!ReadCounts(reader, group.wait) || !ReadCounts(reader, group.cooking))
            return false;
    }
    const int stationCount = reader.Small(1 << 16);
    for (int n = 0; n < stationCount && !reader.Failed(); ++n) {
        auto &[station, cards] = day.cards.emplace_back();
        station = reader.Small(1 << 16);
        cards = {reader.Signed(), reader.Signed(), reader.Signed()};
    }
    return !reader.Failed() && reader.AtEnd();
}

// Seconds and items in order, into a day's counts or a range's totals.
template <typename Entries>
void AddTo(SecondCounts &counts, long long items, const Entries &done)
{
    counts.items += items;
    for (const auto &[seconds, count] : done) {
        if ((counts.done[seconds] += count) == 0)
            counts.done.erase(seconds);
    }
}

// Started items: their count is their seconds'.
template <typename Entries>
void AddTo(SecondTotals &totals, long long, const Entries &done)
{
    for (const auto &[seconds, count] : done)
        totals.Add(seconds, count);
}

template <typename Entries>
void AddTo(GroupTotals &totals, long long items, const Entries &done)
{
    totals.items += items;
    AddTo(totals.done, items, done);
}

// A day's counts into `into`.
template <typename Into>
void AddDayTimes(Into &into, const DayTimes &day)
{
    for (const auto &[key, counts] : day.hours)
        AddTo(into.hours[key], counts.items, counts.done);
    for (const auto &[product, counts] : day.products)
        AddTo(into.products[product], counts.items, counts.done);
    for (const auto &[key, counts] : day.started) {
        auto &group = into.started[key];
        AddTo(group.wait, counts.wait.items, counts.wait.done);
        AddTo(group.cooking, counts.cooking.items, counts.cooking.done);
    }
    for (const auto &[station, counts] : day.cards)
        into.cards[station].Add(counts);
}

// A day's groups as read into `into`.
template <typename Into>
void AddDay(Into &into, const ReadDay &day)
{
    for (const auto &group : day.hours)
        AddTo(into.hours[{group.station, group.hour}], group.items, group.done);
    for (const auto &group : day.products)
        AddTo(into.products[group.product], group.items, group.done);
    for (const auto &[wait, cooking] : day.started) {
        auto &group = into.started[{wait.station, wait.hour}];
        AddTo(group.wait, wait.items, wait.done);
        AddTo(group.cooking, cooking.items, cooking.done);
    }
    for (const auto &[station, counts] : day.cards)
        into.cards[station].Add(counts);
}

} // namespace

void AddItems(SecondCounts &counts, std::optional<int> seconds, long long items)
{
    counts.items += items;
    if (seconds && (counts.done[*seconds] += items) == 0)
        counts.done.erase(*seconds);
}

void DayTimes::Add(int station, int hour, const QString &product, std::optional<int> seconds, long long items)
{
    AddItems(hours[{station, hour}], seconds, items);
    AddItems(products[product], seconds, items);
}

void DayTimes::AddStarted(int station, int hour, int waitSeconds, int cookingSeconds, long long items)
{
    StartedCounts &counts = started[{station, hour}];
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
    AddDayTimes(*this, other);
}

QByteArray PackDayTimes(const DayTimes &day)
{
    QByteArray bytes(1, kVersion);
    PutUnsigned(bytes, day.hours.size());
    for (const auto &[key, counts] : day.hours) {
        PutUnsigned(bytes, unsigned(key.first));
        PutUnsigned(bytes, unsigned(key.second));
        PutCounts(bytes, counts);
    }
    PutUnsigned(bytes, day.products.size());
    for (const auto &[product, counts] : day.products) {
        const QByteArray name = product.toUtf8();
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
        for (const long long count : {counts.sent, counts.seen, counts.onPaper})
            PutSigned(bytes, count);
    }
    return bytes;
}

std::optional<UnpackedDay> UnpackDayTimes(const QByteArray &bytes)
{
    ReadDay read;
    if (!Read(bytes, read))
        return std::nullopt;
    UnpackedDay day;
    day.complete = read.complete;
    AddDay(day.times, read);
    return day;
}

bool IsCurrentPackedForm(const QByteArray &start)
{
    return !start.isEmpty() && start[0] == kVersion;
}

void SecondTotals::Add(int seconds, long long items)
{
    count_ += items;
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
    long long seen = 0;
    for (size_t seconds = 0; seconds < near_.size(); ++seconds) {
        if ((seen += near_[seconds]) >= rank)
            return int(seconds);
    }
    for (const auto &[seconds, items] : far_) {
        if ((seen += items) >= rank)
            return seconds;
    }
    return far_.empty() ? int(near_.size()) - 1 : far_.rbegin()->first;
}

bool TimesTotals::AddPacked(const QByteArray &bytes)
{
    ReadDay day;
    if (!Read(bytes, day))
        return false;
    AddDay(*this, day);
    return true;
}

void TimesTotals::Add(const DayTimes &day)
{
    AddDayTimes(*this, day);
}

} // namespace vantro
