/*
 * Turns a soak day's written items and screen sightings into figures. CountDay matches each
 * sighting to its item's commit by mark, times it, and places it in the plan stretch where the
 * commit fell. It also counts the rush cards that fewer than all screens saw. DayFigures then
 * prints the figures with a p95 per stretch, writes each sighting as CSV, and lists the goals
 * missed.
 */
#include "testkit/soak/day_figures.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace vantro::soak {

namespace {

// Takes a copy so sorting leaves the caller's vector alone. Nearest rank: 20 values give ceil(19)
// = 19, index 18; one value gives index 0. The empty check keeps size_t(0) - 1 from being used as
// an index.
double Percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[size_t(std::ceil(0.95 * double(values.size()))) - 1];
}

} // namespace

double DayFigures::CardP95() const
{
    return Percentile95(cardMs);
}

QStringList DayFigures::Lines(const ServicePlan &plan) const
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
    // Per-stretch figures come from cards, which holds every stretch's sightings, not only the
    // rushes in cardMs. A stretch with no sightings shows p95 0 over 0.
    for (size_t stretch = 0; stretch < plan.stretches.size(); ++stretch) {
        std::vector<double> ms;
        for (const CardTime &card : cards)
            if (card.stretch == int(stretch))
                ms.push_back(card.ms);
        lines << QStringLiteral("  stretch %1 (pace %2): p95 %3 ms over %4 sightings")
                     .arg(stretch + 1)
                     .arg(plan.stretches[stretch].pace)
                     .arg(Percentile95(ms), 0, 'f', 1)
                     .arg(ms.size());
    }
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

bool DayFigures::WriteCards(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    file.write("seconds,stretch,ms\n");
    for (const CardTime &card : cards)
        file.write(QStringLiteral("%1,%2,%3\n")
                       .arg(card.committedAt, 0, 'f', 3)
                       .arg(card.stretch)
                       .arg(card.ms, 0, 'f', 1)
                       .toUtf8());
    // False also when the buffered rows cannot be flushed; the file closes when it leaves scope.
    return file.flush();
}

QStringList DayFigures::Missed(double cardGoalMs) const
{
    QStringList missed;
    // No sightings at all counts as a miss, so a p95 of 0 cannot pass the goal.
    if (cardMs.empty())
        missed << QStringLiteral("no card of the rushes reached a screen");
    else if (CardP95() > cardGoalMs)
        missed << QStringLiteral("cards reached the screens in %1 ms (p95), over %2")
                      .arg(CardP95(), 0, 'f', 1)
                      .arg(cardGoalMs);
    if (rushCardsMissed > 0)
        missed << QStringLiteral("%1 card(s) of the rushes not on every screen").arg(rushCardsMissed);
    // A day with no times-report request counts as missed too.
    if (reports.asked == 0 || reports.answered < reports.asked)
        missed << QStringLiteral("the times report answered %1 of %2").arg(reports.answered).arg(reports.asked);
    if (oldCardsLeft > 0)
        missed << QStringLiteral("%1 old card(s) not pruned").arg(oldCardsLeft);
    return missed;
}

DayFigures CountDay(const ServicePlan &plan, const DinnerService &service, const KitchenScreens &screens,
                    int screenCount)
{
    // The screens field counts the sightings matched to this mark.
    struct Sent {
        Clock::time_point committed;
        int stretch = 0;
        int screens = 0; // reached
    };
    QHash<QString, Sent> sent; // by mark
    for (const WrittenItem &item : service.Items()) {
        // Only items whose write is known to have committed and that went to slot 3 are cards.
        if (!item.certain || item.slot != 3)
            continue;
        const double share = std::chrono::duration<double>(item.committed - service.Started()) / plan.length;
        int stretch = 0;
        // Walks the cumulative shares until one passes the commit's share. With shares 0.5, 0.25
        // and 0.25, a share of 0.6 passes 0.5 but not 0.75, giving stretch 1. A share past the end
        // stays in the last stretch.
        for (double end = plan.stretches[0].share; share >= end && stretch + 1 < int(plan.stretches.size());)
            end += plan.stretches[size_t(++stretch)].share;
        sent.insert(item.mark, {item.committed, stretch, 0});
    }
    DayFigures day;
    day.screens = screenCount;
    for (const Sighting &sighting : screens.Sightings())
        if (const auto item = sent.find(sighting.mark); item != sent.end()) {
            const double ms = std::chrono::duration<double, std::milli>(sighting.at - item->committed).count();
            day.cards.push_back(
                {std::chrono::duration<double>(item->committed - service.Started()).count(), item->stretch, ms});
            // Only stretches with a pace above 1 are rushes and enter the p95 goal.
            if (plan.stretches[size_t(item->stretch)].pace > 1)
                day.cardMs.push_back(ms);
            ++item->screens;
        }
    for (const Sent &item : sent)
        if (plan.stretches[size_t(item.stretch)].pace > 1) {
            ++day.rushCards;
            // The comparison adds 1 when the card reached fewer screens than screenCount.
            day.rushCardsMissed += item.screens < screenCount;
        }
    day.bumped = screens.Bumped();
    day.screenErrors = screens.Errors();
    day.reports = screens.Reports();
    return day;
}

} // namespace vantro::soak
