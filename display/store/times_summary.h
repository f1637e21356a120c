#pragma once
// What the kitchen's times report needs of a day, in an exact form that is
// small whatever the day's size: per station and hour of the relay, and per
// product, how many items came and, of those done, how many took each whole
// second from the relay to done (counts per second, not the times); per
// station and hour, of the items started on a screen, how many waited and
// cooked each whole second; per station, the cards sent to its screens, seen
// on one and printed for want of one. Nearest ranks of those counts are the
// percentiles of the times to the second.
//
// A day is kept packed in bytes (varints): a group per station hour, per
// product and per started station hour, each with its items and its seconds
// in order, then the stations' cards. Plain values: the tables that hold them
// are display/store/times_summary_store.h's.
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

// `items` items (fewer when negative), done after `seconds` (none: not done).
void AddItems(SecondCounts &counts, std::optional<int> seconds, long long items);

// Items started on a screen: seconds from the relay to the start (`items`:
// how many) and from the start to done.
struct StartedCounts {
    SecondCounts wait;
    SecondCounts cooking;
};

// A station's cards sent to its screens, seen on one, printed for want of one.
struct CardCounts {
    long long sent = 0;
    long long seen = 0;
    long long onPaper = 0;

    void Add(const CardCounts &other);
};

struct DayTimes {
    std::map<std::pair<int, int>, SecondCounts> hours; // (station, hour)
    std::map<QString, SecondCounts> products;
    std::map<std::pair<int, int>, StartedCounts> started; // (station, hour)
    std::map<int, CardCounts> cards;                      // by station

    // `items` items (fewer when negative) of a card relayed at that station
    // and hour, of that product, done after `seconds` (none: not done).
    void Add(int station, int hour, const QString &product, std::optional<int> seconds, long long items);
    // `items` items of a card relayed at that station and hour started after
    // `waitSeconds` and done `cookingSeconds` after that.
    void AddStarted(int station, int hour, int waitSeconds, int cookingSeconds, long long items);
    void Add(const DayTimes &other);
};

QByteArray PackDayTimes(const DayTimes &day);
// A day as unpacked; `complete` false for the form before started items and
// cards were kept (the times alone).
struct UnpackedDay {
    DayTimes times;
    bool complete = true;
};
// Nothing when the bytes are not a packed day.
std::optional<UnpackedDay> UnpackDayTimes(const QByteArray &bytes);
// Whether bytes that begin a packed day are of the form made today.
bool IsCurrentPackedForm(const QByteArray &start);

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
struct StartedTotals {
    SecondTotals wait;
    SecondTotals cooking;
};

struct TimesTotals {
    std::map<std::pair<int, int>, GroupTotals> hours;
    std::map<QString, GroupTotals> products;
    std::map<std::pair<int, int>, StartedTotals> started;
    std::map<int, CardCounts> cards;

    // False, with nothing added, when the bytes are not a packed day.
    bool AddPacked(const QByteArray &bytes);
    void Add(const DayTimes &day);
};

} // namespace vantro
