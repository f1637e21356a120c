#include "testkit/soak/day_figures.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vantro::soak {

using std::chrono::milliseconds;

double DayFigures::CardP95() const
{
    if (cardMs.empty())
        return 0;
    std::vector<double> sorted = cardMs;
    std::sort(sorted.begin(), sorted.end());
    return sorted[size_t(std::ceil(0.95 * double(sorted.size()))) - 1];
}

QStringList DayFigures::Lines() const
{
    QStringList lines{QStringLiteral("screens: %1 rush item(s) sent to the screens, %2 not on all %3; p95 %4 ms over "
                                     "%5 sightings; %6 card(s) bumped; %7 error(s) from the program")
                          .arg(rushCards)
                          .arg(rushCardsMissed)
                          .arg(screens)
                          .arg(CardP95(), 0, 'f', 1)
                          .arg(cardMs.size())
                          .arg(bumped)
                          .arg(screenErrors.size())};
    for (const QString &error : screenErrors)
        lines << QStringLiteral("  ") + error;
    lines << QStringLiteral("times report: %1 of %2 request(s) answered, the slowest in %3 ms")
                 .arg(reports.answered)
                 .arg(reports.asked)
                 .arg(reports.slowestMs, 0, 'f', 0);
    for (const QString &failure : reports.failures)
        lines << QStringLiteral("  ") + failure;
    lines << QStringLiteral("pruning: %1 of %2 old card(s) left").arg(oldCardsLeft).arg(oldCards);
    return lines;
}

QStringList DayFigures::Missed(double cardGoalMs) const
{
    QStringList missed;
    if (cardMs.empty())
        missed << QStringLiteral("no card of the rushes reached a screen");
    else if (CardP95() > cardGoalMs)
        missed << QStringLiteral("cards reached the screens in %1 ms (p95), over %2")
                      .arg(CardP95(), 0, 'f', 1)
                      .arg(cardGoalMs);
    if (rushCardsMissed > 0)
        missed << QStringLiteral("%1 card(s) of the rushes not on every screen").arg(rushCardsMissed);
    if (reports.asked == 0 || reports.answered < reports.asked)
        missed << QStringLiteral("the times report answered %1 of %2").arg(reports.answered).arg(reports.asked);
    if (oldCardsLeft > 0)
        missed << QStringLiteral("%1 old card(s) not pruned").arg(oldCardsLeft);
    return missed;
}

DayFigures CountDay(const ServicePlan &plan, const DinnerService &service, const KitchenScreens &screens,
                    int screenCount)
{
    std::vector<std::pair<milliseconds, milliseconds>> rushes;
    double at = 0;
    for (const Stretch &stretch : plan.stretches) {
        if (stretch.pace > 1)
            rushes.emplace_back(std::chrono::duration_cast<milliseconds>(plan.length * at),
                                std::chrono::duration_cast<milliseconds>(plan.length * (at + stretch.share)));
        at += stretch.share;
    }
    // Kitchen 3 is the screens' station.
    QHash<QString, std::pair<Clock::time_point, int>> rushItems; // mark: commit, screens reached
    for (const WrittenItem &item : service.Items()) {
        const auto since = std::chrono::duration_cast<milliseconds>(item.committed - service.Started());
        if (item.certain && item.slot == 3 && std::any_of(rushes.begin(), rushes.end(), [&](const auto &rush) {
                return since >= rush.first && since < rush.second;
            }))
            rushItems.insert(item.mark, {item.committed, 0});
    }
    DayFigures day;
    day.screens = screenCount;
    for (const Sighting &sighting : screens.Sightings())
        if (const auto item = rushItems.find(sighting.mark); item != rushItems.end()) {
            day.cardMs.push_back(std::chrono::duration<double, std::milli>(sighting.at - item->first).count());
            ++item->second;
        }
    day.rushCards = int(rushItems.size());
    day.rushCardsMissed = int(std::count_if(rushItems.cbegin(), rushItems.cend(),
                                            [&](const auto &item) { return item.second < screenCount; }));
    day.bumped = screens.Bumped();
    day.screenErrors = screens.Errors();
    day.reports = screens.Reports();
    return day;
}

} // namespace vantro::soak
