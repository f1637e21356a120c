/*
 * Maps each PhoneSetting to a dataset name, a table and a column on the handheld database, using
 * the enum value as an index into kPlaces. Each read or write of that column as a flag goes
 * through a new Table.
 */
#include "relay/phone_settings.h"

#include "config/fixed_choices.h"
#include "db/table.h"

namespace vantro {

namespace {

struct Place {
    const char *dataset;
    const char *table;
    const char *column;
};

// Indexed by PhoneSetting.
constexpr Place kPlaces[] = {
    {"Fechar", "FECHAR", "FECHAR"},
    {"Fechar", "FECHAR", "ABRIR"},
    {"Promocao", "PROMOCAO", "PROMOCAO"},
};

const Place &PlaceOf(PhoneSetting setting)
{
    // The rows of kPlaces must follow the enum's order. WaiterMayClose (0) maps to FECHAR.FECHAR
    // and Promotion (2) to PROMOCAO.PROMOCAO.
    return kPlaces[int(setting)];
}

} // namespace

QString PhoneSettingColumn(PhoneSetting setting)
{
    const Place &place = PlaceOf(setting);
    // WaiterMayReopen, for example, gives "FECHAR.ABRIR".
    return QString::fromLatin1(place.table) + QLatin1Char('.') + QString::fromLatin1(place.column);
}

// A table of its own each time: a failed write leaves nothing half-edited
// behind for the next one.
void StorePhoneSetting(Connection &handheld, PhoneSetting setting, bool on)
{
    const Place &place = PlaceOf(setting);
    Table table(handheld, QString::fromLatin1(place.dataset), QString::fromLatin1(place.table));
    table.Open();
    table.Edit();
    table.SetField(QString::fromLatin1(place.column), FlagText(on));
    table.Post();
}

bool ReadPhoneSetting(Connection &handheld, PhoneSetting setting)
{
    const Place &place = PlaceOf(setting);
    Table table(handheld, QString::fromLatin1(place.dataset), QString::fromLatin1(place.table));
    table.Open();
    // Eof is checked first, so an empty table reads as off without any field being fetched.
    return !table.Eof() && FlagSet(table.FieldByName(QString::fromLatin1(place.column)).AsText());
}

} // namespace vantro
