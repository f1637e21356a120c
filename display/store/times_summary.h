#pragma once
// What the kitchen's times report needs of a day, in an exact form that is
// small whatever the day's size: per station and hour of the relay, and per
// product, how many items came and, of those done, how many took each whole
// second from the relay to done (counts per second, not the times). Nearest
// ranks of those counts are the percentiles of the times to the second.
//
// A day is kept packed in bytes (varints): a group per station hour and per
// product, each with its items and its seconds in order. Plain values: the
// tables that hold them are display/store/times_summary_store.h's.
#include <QByteArray>
#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace vantro {

// Items of a group and the done ones' seconds. A count may go below zero
// while changes are added one by one; a whole day's never does.
struct SecondCounts {
    long long items = 0;
    std::map<int, long long> done; // seconds -> items
};

struct DayTimes {
    std::map<std::pair<int, int>, SecondCounts> hours; // (station, hour)
    std::map<QString, SecondCounts> products;

    // `items` items (fewer when negative) of a card relayed at that station
    // and hour, of that product, done after `seconds` (none: not done).
    void Add(int station, int hour, const QString &product, std::optional<int> seconds, long long items);
    void Add(const DayTimes &other);
};

QByteArray PackDayTimes(const DayTimes &day);
// Nothing when the bytes are not a packed day.
std::optional<DayTimes> UnpackDayTimes(const QByteArray &bytes);

// The counts of one group over many days, ready for ranks: seconds up to a
// few hours counted in place, longer ones apart.
class SecondTotals {
public:
    void Add(int seconds, long long items);
    long long Count() const { return count_; }
    // The seconds at nearest rank `rank` (1 to Count()).
    int AtRank(long long rank) const;

private:
    std::vector<long long> near_; // by seconds
    std::map<int, long long> far_;
    long long count_ = 0;
};

struct GroupTotals {
    long long items = 0;
    SecondTotals done;
};

// The groups of a range of days, summed. Packed days are read straight into
// it: a year of them is hundreds of thousands of counts.
struct TimesTotals {
    std::map<std::pair<int, int>, GroupTotals> hours;
    std::map<QString, GroupTotals> products;

    // False, with nothing added, when the bytes are not a packed day.
    bool AddPacked(const QByteArray &bytes);
    void Add(const DayTimes &day);
};

} // namespace vantro
