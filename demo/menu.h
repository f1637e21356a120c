#pragma once
// What the simulated waiters order: dishes as the phones' web application
// writes them, with half-and-half names, fractional quantities, notes with
// accents and apostrophes, and complement lines.
#include <QString>
#include <QStringList>
#include <vector>

namespace vantro::demo {

struct MenuItem {
    QString code;
    QString name; // parts of a half-and-half dish each end with "##"
    double price;
    double quantity;
    QString note; // "** Sem complemento **" when the waiter wrote none
    QStringList complements;
};

const std::vector<MenuItem> &Menu();

// The count items that start at position first of the menu, wrapping round.
std::vector<MenuItem> MenuSlice(std::size_t first, std::size_t count);

} // namespace vantro::demo
