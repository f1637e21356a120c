#pragma once
// The machine's regional settings: decimal separator, short date and long
// time. Taken from QLocale::system(); a bare C/POSIX locale means no choice
// was made, and then Brazilian Portuguese applies, because the program's own
// comparisons ("0,00", "0,01") presume the decimal comma.
#include <QDateTime>
#include <QLocale>
#include <QString>

namespace vantro {

class Regional {
public:
    static QLocale Locale();
    static QChar DecimalSeparator();
    static QString ShortDateFormat(); // dd/MM/yyyy in pt_BR
    static QString LongTimeFormat();  // HH:mm:ss in pt_BR, never a zone name
    static QString ShortDate(const QDate &date);
    static QString LongTime(const QTime &time);
    // Short date, a blank, long time.
    static QString DateTime(const QDateTime &moment);

    // Tests pin a locale; an empty name returns to the system's.
    static void Override(const QString &localeName);
};

} // namespace vantro
