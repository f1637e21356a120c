/*
 * Holds a fixed list of eight menu items, built once on first use. It hands out runs of
 * consecutive items that wrap round the end, so any starting position and count yield a full
 * order.
 */
#include "demo/menu.h"

namespace vantro::demo {

const std::vector<MenuItem> &Menu()
{
    // A static local, built on the first call: every caller gets a reference to the same vector.
    static const std::vector<MenuItem> menu{
        {QStringLiteral("101"), QStringLiteral("Calabresa##Mussarela##"), 54.90, 1, QStringLiteral("sem cebola"), {}},
        {QStringLiteral("205"),
         QStringLiteral("Refrigerante lata"),
         6.50,
         2,
         QStringLiteral("** Sem complemento **"),
         {QStringLiteral("Gelo e limão")}},
        {QStringLiteral("310"),
         QStringLiteral("Picanha na chapa"),
         89.00,
         1.5,
         QStringLiteral("Pão d'água à parte"),
         {QStringLiteral("Bem passada"), QStringLiteral("Farofa extra")}},
        {QStringLiteral("412"), QStringLiteral("Caipirinha de limão"), 18.00, 1, QStringLiteral("pouco açúcar"), {}},
        {QStringLiteral("150"), QStringLiteral("Frango##Catupiry##Portuguesa##"), 59.90, 1, QString(), {}},
        {QStringLiteral("520"),
         QStringLiteral("Pudim de leite"),
         12.00,
         1,
         QStringLiteral("** Sem complemento **"),
         {}},
        {QStringLiteral("233"), QStringLiteral("Suco de laranja"), 9.50, 1, QStringLiteral("sem gelo, sem açúcar"), {}},
        {QStringLiteral("318"),
         QStringLiteral("Filé à parmegiana"),
         72.00,
         0.5,
         QStringLiteral("meia porção d'arroz"),
         {QStringLiteral("Fritas")}},
    };
    return menu;
}

std::vector<MenuItem> MenuSlice(std::size_t first, std::size_t count)
{
    const std::vector<MenuItem> &menu = Menu();
    std::vector<MenuItem> slice;
    // Positions wrap modulo the eight items: first 6 with count 3 gives items 6, 7, 0. A count
    // above eight repeats items, and a count of 0 gives an empty slice.
    for (std::size_t i = 0; i < count; ++i)
        slice.push_back(menu[(first + i) % menu.size()]);
    return slice;
}

} // namespace vantro::demo
