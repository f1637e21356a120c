#pragma once
// What a day adds to the soak's count: how soon the cards of the rushes
// reached the kitchen screens (from the phone's commit returning to the card
// at each screen), the bumps and the errors the program sent the screens,
// the times report's answers and the old cards the pruner left.
#include "testkit/soak/dinner_service.h"
#include "testkit/soak/kitchen_screens.h"

#include <QStringList>

#include <vector>

namespace vantro::soak {

// One card's item reaching one screen.
struct CardTime {
    double committedAt = 0; // seconds from the service's start
    int stretch = 0;
    double ms = 0;
};

struct DayFigures {
    int screens = 0;
    std::vector<CardTime> cards; // every screen's, of every stretch
    std::vector<double> cardMs;  // those of the rushes
    int rushCards = 0;
    int rushCardsMissed = 0; // not on every screen
    int bumped = 0;
    QStringList screenErrors;
    ReportAnswers reports;
    int oldCards = 0;
    long long oldCardsLeft = 0;

    double CardP95() const; // nearest rank; 0 for none
    // The figures, with each stretch's p95 of `plan`.
    QStringList Lines(const ServicePlan &plan) const;
    // "seconds,stretch,ms" for each card on each screen; false when it cannot write.
    bool WriteCards(const QString &path) const;
    // The goals missed, the cards' p95 against `cardGoalMs`.
    QStringList Missed(double cardGoalMs) const;
};

// The rushes are the plan's stretches faster than a dinner; the cards are
// the items of kitchen 3, the screens' station.
DayFigures CountDay(const ServicePlan &plan, const DinnerService &service, const KitchenScreens &screens,
                    int screenCount);

} // namespace vantro::soak
