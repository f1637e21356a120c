/*
 * Checks that Regional gives the decimal separator, short date format and long time format of the
 * locale set with Override, and that it builds its date and time texts from them. cleanup clears
 * the override after every row, so no locale carries over to the next one.
 */
#include "config/regional.h"

#include <QTest>

using namespace vantro;

class TestRegional : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { Regional::Override(QString()); }

    void formatsFollowTheLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("dateFormat");
        QTest::addColumn<QString>("timeFormat");
        QTest::addColumn<QString>("moment");
        QTest::addRow("pt_BR") << "pt_BR"
                               << ","
                               << "dd/MM/yyyy"
                               << "HH:mm:ss"
                               << "05/03/2024 20:15:07";
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        const QString amPm = QStringLiteral("Ap"); // the locale's own AM/PM text
#else
        const QString amPm = QStringLiteral("AP");
#endif
        QTest::addRow("en_US") << "en_US"
                               << "."
                               << "M/d/yy"
                               << "h:mm:ss " + amPm << "3/5/24 8:15:07 PM";
        // de_DE shares the comma of pt_BR but has its own date form, with points and a two-digit
        // year.
        QTest::addRow("de_DE") << "de_DE"
                               << ","
                               << "dd.MM.yy"
                               << "HH:mm:ss"
                               << "05.03.24 20:15:07";
    }
    void formatsFollowTheLocale()
    {
        QFETCH(QString, locale);
        QFETCH(QString, separator);
        QFETCH(QString, dateFormat);
        QFETCH(QString, timeFormat);
        QFETCH(QString, moment);
        Regional::Override(locale);
        QCOMPARE(QString(Regional::DecimalSeparator()), separator);
        QCOMPARE(Regional::ShortDateFormat(), dateFormat);
        // Qt's long time format carries a zone name; printed times never do.
        QCOMPARE(Regional::LongTimeFormat(), timeFormat);
        // The milliseconds are dropped from the printed moment, and DateTime matches ShortDate and
        // LongTime joined by one space.
        const QDateTime at(QDate(2024, 3, 5), QTime(20, 15, 7, 450));
        QCOMPARE(Regional::DateTime(at), moment);
        QCOMPARE(Regional::ShortDate(at.date()) + ' ' + Regional::LongTime(at.time()), moment);
    }

    // Registered a second time under LANG=C: no regional choice means Brazilian formats.
    void systemWithoutRegionalChoice()
    {
        // Runs only under a C or pt_BR system locale, where the Brazilian formats are expected.
        if (QLocale::system().language() != QLocale::C && QLocale::system().name() != QLatin1String("pt_BR"))
            QSKIP("needs a C or pt_BR system locale");
        QCOMPARE(Regional::DecimalSeparator(), QChar(','));
        // Dates put the day first with a four-digit year, and times are in 24-hour form with zero
        // padding: 9:05 prints as 09:05:00.
        QCOMPARE(Regional::ShortDate(QDate(2024, 12, 31)), QStringLiteral("31/12/2024"));
        QCOMPARE(Regional::LongTime(QTime(9, 5, 0)), QStringLiteral("09:05:00"));
    }
};

QTEST_APPLESS_MAIN(TestRegional)
#include "test_regional.moc"
