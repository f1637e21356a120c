#pragma once
// Cards a screen has acknowledged ("visto"), with their station. Every
// screen of a station says so for each card, nearly all after the first:
// those need neither the card's station read nor the acknowledgement
// written again. Bounded: when full it starts afresh, and the database answers.
#include <QHash>

#include <optional>

namespace vantro {

class AcknowledgedCards {
public:
    std::optional<int> StationOf(long long cardId) const
    {
        const auto found = stations_.constFind(cardId);
        return found == stations_.constEnd() ? std::nullopt : std::optional<int>(*found);
    }
    void Add(const QHash<long long, int> &stations)
    {
        if (stations_.size() + stations.size() > kMaxCards)
            stations_.clear();
        stations_.insert(stations);
    }
    void Clear() { stations_.clear(); }

private:
    static constexpr qsizetype kMaxCards = 4096;
    QHash<long long, int> stations_;
};

} // namespace vantro
