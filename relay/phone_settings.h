#pragma once
// The settings the phones' web application reads from the handheld
// database: whether waiters may close or reopen a bill (table FECHAR) and
// whether the promotion is on (table PROMOCAO). Only the first row counts.
#include <QMetaType>
#include <QString>

#include <optional>

namespace vantro {

class Connection;

enum class PhoneSetting { WaiterMayClose, WaiterMayReopen, Promotion };

// How a write of a setting ended.
struct PhoneSettingOutcome {
    PhoneSetting setting = PhoneSetting::Promotion;
    bool on = false;
    QString error; // empty when written
    // After a failure: what the database holds, unless it could not be read either.
    std::optional<bool> held;
};

// "TABLE.COLUMN", for the log.
QString PhoneSettingColumn(PhoneSetting setting);
// Writes "S" or "N" into the setting's column of the first row, or into a
// new row of an empty table; committed at once.
void StorePhoneSetting(Connection &handheld, PhoneSetting setting, bool on);
// "S" is on; anything else, NULL and an empty table are off.
bool ReadPhoneSetting(Connection &handheld, PhoneSetting setting);

} // namespace vantro

Q_DECLARE_METATYPE(vantro::PhoneSettingOutcome)
