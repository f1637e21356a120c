// The kitchen's times without a database: which days a query asks for,
// percentiles by nearest rank, the summing of items, and what the page, the
// charts and the CSV make of the figures and of names phones wrote.
#include "display/model/kitchen_times.h"
#include "display/model/wait_and_cooking.h"
#include "display/pages/kitchen_times_page.h"
#include "display/pages/svg_chart.h"
#include "display/pages/times_csv.h"
#include "tests/display/csv_rows.h"

#include <QTest>
#include <QXmlStreamReader>

using namespace vantro;
using namespace vantro::test;

namespace {

// A fixed today keeps every relative range below deterministic.
const QDate kToday(2026, 12, 13);

// A timed item of a station and hour, taking the given seconds.
ItemTime Done(int station, int hour, const QString &product, int seconds)
{
    return {station, hour, product, seconds};
}

// A <rect> of a chart that carries a figure: its attributes and tooltip.
struct Bar {
    QXmlStreamAttributes attributes;
    QString title;

    // Gives an empty string when the attribute is absent.
    QString Text(const char *name) const { return attributes.value(QLatin1String(name)).toString(); }
    // Gives 0 when the attribute is absent or not a number.
    double Number(const char *name) const { return attributes.value(QLatin1String(name)).toDouble(); }
};

// Empty when the SVG is not well-formed XML.
QList<Bar> Bars(const QString &svg)
{
    QList<Bar> bars;
    QXmlStreamReader xml(svg);
    while (!xml.atEnd()) {
        // Only start tags matter. Text, end tags and the rest are skipped.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Only rects with a data-valor attribute count as bars. The background and axis rects
        // carry none.
        if (xml.name() == QLatin1String("rect") && xml.attributes().hasAttribute(QLatin1String("data-valor")))
            bars << Bar{xml.attributes(), {}};
        else if (xml.name() == QLatin1String("title") && !bars.isEmpty())
            bars.last().title = xml.readElementText();
    }
    // Malformed XML gives no bars, so the size checks in the tests fail instead of reading half a
    // chart.
    return xml.hasError() ? QList<Bar>() : bars;
}

// Drawn positions carry one decimal.
bool Near(double a, double b)
{
    // Each of the two compared positions may be off by up to 0.05 from rounding. Scaling one by
    // 1.5 widens that, so the margin is a little above the sum.
    return qAbs(a - b) < 0.15;
}

} // namespace

class TestKitchenTimes : public QObject {
    Q_OBJECT

private slots:
    void rangeFromQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QDate>("first"); // invalid: refused
        QTest::addColumn<QDate>("last");
        // With no parameters, the range is today only.
        QTest::addRow("nothing: today") << "" << kToday << kToday;
        QTest::addRow("one day") << "dias=1" << kToday << kToday;
        // Seven days end today inclusive: 7 to 13 December.
        QTest::addRow("7 days end today") << "dias=7" << QDate(2026, 12, 7) << kToday;
        // 14 to 30 November is 17 days, and 1 to 13 December adds 13, giving 30.
        QTest::addRow("30 days") << "dias=30" << QDate(2026, 11, 14) << kToday;
        QTest::addRow("chosen dates") << "de=2026-11-28&ate=2026-12-02" << QDate(2026, 11, 28) << QDate(2026, 12, 2);
        QTest::addRow("chosen single day")
            << "de=2026-12-01&ate=2026-12-01" << QDate(2026, 12, 1) << QDate(2026, 12, 1);
        // An end before the start is refused.
        QTest::addRow("end before start") << "de=2026-12-02&ate=2026-12-01" << QDate() << QDate();
        QTest::addRow("start only") << "de=2026-12-02" << QDate() << QDate();
        // 30 February is not a date, so the range is refused.
        QTest::addRow("not a date") << "de=2026-02-30&ate=2026-03-01" << QDate() << QDate();
        // Only the year-month-day form is read.
        QTest::addRow("day first") << "de=01/12/2026&ate=02/12/2026" << QDate() << QDate();
        QTest::addRow("zero days") << "dias=0" << QDate() << QDate();
        QTest::addRow("days not a number") << "dias=sete" << QDate() << QDate();
        // More than a year of days is refused.
        QTest::addRow("more than a year") << "dias=367" << QDate() << QDate();
        QTest::addRow("first date kept") << "de=2000-01-01&ate=2000-01-02" << QDate(2000, 1, 1) << QDate(2000, 1, 2);
        // The earliest start accepted is 1 January 2000. One day earlier is refused.
        QTest::addRow("before the first date") << "de=1999-12-31&ate=2026-12-01" << QDate() << QDate();
        // The end may be up to a year after today. 13 December 2027 passes and the 14th is
        // refused.
        QTest::addRow("a year ahead") << "de=2026-12-01&ate=2027-12-13" << QDate(2026, 12, 1) << QDate(2027, 12, 13);
        QTest::addRow("beyond a year ahead") << "de=2026-12-01&ate=2027-12-14" << QDate() << QDate();
        QTest::addRow("last day of the calendar") << "de=2026-12-01&ate=9999-12-31" << QDate() << QDate();
    }
    void rangeFromQuery()
    {
        QFETCH(QString, query);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        const auto range = RangeFromQuery(QUrlQuery(query), kToday);
        // A range is expected exactly when the expected first date is valid.
        QCOMPARE(range.has_value(), first.isValid());
        if (range) {
            QCOMPARE(range->first, first);
            QCOMPARE(range->last, last);
        }
    }

    void nearestRank_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("expected");
        // The rank is ceil(count × percent / 100), at least 1.
        QTest::addRow("one time") << 1 << 50 << qint64(1);
        QTest::addRow("median of 4 is the 2nd") << 4 << 50 << qint64(2);
        // 5 × 0.5 = 2.5, which rounds up to the 3rd.
        QTest::addRow("median of 5 is the 3rd") << 5 << 50 << qint64(3);
        QTest::addRow("p90 of 4 is the 4th") << 4 << 90 << qint64(4);
        QTest::addRow("p90 of 10 is the 9th") << 10 << 90 << qint64(9);
        // 11 × 0.9 = 9.9, which rounds up to the 10th.
        QTest::addRow("p90 of 11 is the 10th") << 11 << 90 << qint64(10);
        QTest::addRow("p90 of 20 is the 18th") << 20 << 90 << qint64(18);
    }
    void nearestRank()
    {
        QFETCH(int, count);
        QFETCH(int, percent);
        QFETCH(qint64, expected);
        QCOMPARE(NearestRank(count, percent), expected);
    }

    void minutesText_data()
    {
        QTest::addColumn<qint64>("millis");
        QTest::addColumn<QString>("text");
        // Milliseconds become minutes with one decimal and a decimal comma.
        QTest::addRow("zero") << qint64(0) << "0,0";
        QTest::addRow("under a half tenth") << qint64(2999) << "0,0";
        // 3000 ms is 0.05 min exactly, and the half rounds up.
        QTest::addRow("a half tenth rounds up") << qint64(3000) << "0,1";
        QTest::addRow("a minute and a half") << qint64(90000) << "1,5";
        QTest::addRow("ten minutes") << qint64(600000) << "10,0";
        // 59970000 ms is 999.5 min.
        QTest::addRow("no group separator") << qint64(59970000) << "999,5";
        // 72000000 ms is 1200 min, printed with no thousands separator.
        QTest::addRow("thousands of minutes") << qint64(72000000) << "1200,0";
    }
    void minutesText()
    {
        QFETCH(qint64, millis);
        QFETCH(QString, text);
        QCOMPARE(MinutesText(millis), text);
    }

    // Items never done count as items but have no time; the slowest table
    // holds products with enough timed items, slowest median first, ten at most.
    void sumsItemsAndSlowestProducts()
    {
        // Pizza has three timed items (60, 30 and 90 s) and one never done. Rara has two timed
        // items and one untimed at hour 13.
        std::vector<ItemTime> items{Done(1, 12, QStringLiteral("Pizza"), 60),
                                    Done(1, 12, QStringLiteral("Pizza"), 30),
                                    Done(1, 12, QStringLiteral("Pizza"), 90),
                                    {1, 12, QStringLiteral("Pizza"), {}},
                                    Done(2, 12, QStringLiteral("Rara"), 5000),
                                    Done(2, 12, QStringLiteral("Rara"), 5000),
                                    {2, 13, QStringLiteral("Rara"), {}}};
        // Twelve products, P00 to P11, get three items each, taking 60(k+1)+n seconds. That puts
        // product k's median at 60(k+1)+1 s.
        for (int product = 0; product < 12; ++product) {
            for (int n = 0; n < 3; ++n)
                items.push_back(
                    Done(3, 20, QStringLiteral("P%1").arg(product, 2, 10, QLatin1Char('0')), 60 * (product + 1) + n));
        }
        const KitchenTimes times = SumKitchenTimes(items, {kToday, kToday});
        // The station-hours are (1,12), (2,12), (2,13) and (3,20), sorted by station and then
        // hour.
        QCOMPARE(times.hours.size(), size_t(4));
        const StationHour &pizza = times.hours[0];
        // The untimed Pizza counts among the 4 items but not among the 3 timed.
        QCOMPARE((std::tuple{pizza.station, pizza.hour, pizza.figures.items, pizza.figures.timed}),
                 (std::tuple{1, 12, 4LL, 3LL}));
        // Sorted, the times are 30, 60 and 90 s. The median is rank 2, giving 60 s, and p90 is
        // rank ceil(2.7) = 3, giving 90 s.
        QCOMPARE(pizza.figures.medianMillis, 60000);
        QCOMPARE(pizza.figures.p90Millis, 90000);
        const StationHour &untimed = times.hours[2];
        QCOMPARE((std::tuple{untimed.station, untimed.hour, untimed.figures.items, untimed.figures.timed}),
                 (std::tuple{2, 13, 1LL, 0LL}));

        QStringList slowest;
        for (const ProductTimes &product : times.slowest)
            slowest << product.product;
        // "Rara" has 2 timed items: left out however slow; Pizza is 13th.
        QCOMPARE(slowest, (QStringList{"P11", "P10", "P09", "P08", "P07", "P06", "P05", "P04", "P03", "P02"}));
        // P11's middle time is 60 × 12 + 1 = 721 s.
        QCOMPARE(times.slowest[0].figures.medianMillis, (12 * 60 + 1) * 1000);
    }

    // Items started on the screen split into wait and cooking per
    // station-hour; the page says how many items that covers, and shows
    // nothing without starts.
    void splitsWaitAndCooking()
    {
        // Each entry gives station, hour, wait seconds and cooking seconds.
        const std::vector<StartedTime> started{{1, 12, 60, 540}, {1, 12, 120, 300}, {1, 12, 300, 900}, {2, 13, 30, 60}};
        const std::vector<StationSplit> split = SplitStartedTimes(started);
        QCOMPARE(split.size(), size_t(2));
        const StationSplit &noon = split[0];
        // The waits 60, 120 and 300 s give a median of 120 s and a p90 of 300 s.
        QCOMPARE((std::tuple{noon.station, noon.hour, noon.items, noon.waitMedianMillis, noon.waitP90Millis}),
                 (std::tuple{1, 12, 3LL, 120000, 300000}));
        // The cooking times sort to 300, 540 and 900 s, giving a median of 540 s and a p90 of 900
        // s.
        QCOMPARE((std::tuple{noon.cookingMedianMillis, noon.cookingP90Millis}), (std::tuple{540000, 900000}));
        const KitchenTimes times{{kToday, kToday},
                                 {{1, 12, {5, 4, 60000, 60000}}, {2, 13, {2, 2, 60000, 60000}}},
                                 {},
                                 {}};
        // The 4 started items, 3 + 1, are set against the 6 timed items, 4 + 2.
        const QString page = QString::fromUtf8(TimesPage(times, split));
        QVERIFY(page.contains(QStringLiteral("4 de 6 itens prontos")));
        // Station 1 at 12h has 3 items. Wait is 2 and 5 minutes, and cooking is 9 and 15.
        QVERIFY(page.contains(QStringLiteral("<td>1</td><td>12h</td><td>3</td><td>2,0</td><td>5,0</td><td>9,0</td>"
                                             "<td>15,0</td>")));
        // Without the split, the page has no "espera" section.
        QVERIFY(!QString::fromUtf8(TimesPage(times)).contains(QStringLiteral("id=\"espera\"")));
    }

    // One header; hour rows then product rows; decimal comma; text a phone
    // wrote stays one field and never starts like a formula.
    void csvRows()
    {
        // Hour 23 has no timed items, so its time columns come out empty. The names carry a ';',
        // quotes and a newline, a leading '=', and non-ASCII text.
        KitchenTimes times{{kToday, kToday},
                           {{2, 9, {5, 4, 90000, 606000}}, {3, 23, {2, 0, 0, 0}}},
                           {{QStringLiteral("Bife; \"ao ponto\"\nbem passado"), {3, 3, 720000, 900000}},
                            {QStringLiteral("=HYPERLINK(\"x\")"), {4, 3, 60000, 60000}},
                            {QStringLiteral("Açaí <b>"), {3, 3, 30000, 30000}}},
                           {}};
        const QByteArray file = TimesCsv(times);
        // The byte order mark must be there. CsvRows returns nothing without it.
        QVERIFY(file.startsWith("\xEF\xBB\xBF"));
        QVERIFY(file.endsWith("\r\n"));
        const QList<QStringList> rows = CsvRows(file);
        // 90000 ms reads as 1,5 and 606000 ms as 10,1. The formula-like name is kept as text
        // behind a leading apostrophe.
        QCOMPARE(rows, (QList<QStringList>{
                           {"Tipo", "Estação", "Hora", "Produto", "Itens", "Itens com tempo", "Mediana (min)",
                            "90º percentil (min)"},
                           {"hora", "2", "9", "", "5", "4", "1,5", "10,1"},
                           {"hora", "3", "23", "", "2", "0", "", ""},
                           {"produto", "", "", "Bife; \"ao ponto\"\nbem passado", "3", "3", "12,0", "15,0"},
                           {"produto", "", "", "'=HYPERLINK(\"x\")", "4", "3", "1,0", "1,0"},
                           {"produto", "", "", "Açaí <b>", "3", "3", "0,5", "0,5"},
                       }));
        // The file name carries the range's first and last dates in ISO form.
        QCOMPARE(TimesCsvFileName({QDate(2026, 12, 7), kToday}), QStringLiteral("tempos-2026-12-07-a-2026-12-13.csv"));
    }

    void axisStep_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("step");
        QTest::addRow("nothing") << 0.0 << 1.0;
        // 0.7 / 0.2 = 3.5 steps.
        QTest::addRow("under a minute") << 0.7 << 0.2;
        QTest::addRow("five") << 5.0 << 1.0;
        // 12 / 5 = 2.4 steps. A step of 2 would give 6, over the limit of five.
        QTest::addRow("twelve") << 12.0 << 5.0;
        QTest::addRow("forty") << 40.0 << 10.0;
        // 730 / 200 = 3.65 steps.
        QTest::addRow("hundreds") << 730.0 << 200.0;
    }
    void axisStep()
    {
        QFETCH(double, top);
        QFETCH(double, step);
        QCOMPARE(AxisStep(top), step);
        // A top of 0 gets step 1, so this division never divides by zero.
        QVERIFY(top / AxisStep(top) <= 5);
    }

    // Valid SVG whatever the names; one bar per figure, with the figure's
    // text; stacked bars sit on each other, grouped bars side by side on
    // the axis, their heights in proportion to their values.
    void chartBars_data()
    {
        QTest::addColumn<bool>("stacked");
        QTest::addRow("grouped") << false;
        QTest::addRow("stacked") << true;
    }
    void chartBars()
    {
        QFETCH(bool, stacked);
        // The title, series names and a category carry &, < and quotes, so only escaped output
        // parses. Series C has no bar at "<12h>", which makes 3 bars.
        const BarChart chart{QStringLiteral("<título & \"aspas\">"),
                             QStringLiteral("min"),
                             {QStringLiteral("11h"), QStringLiteral("<12h>")},
                             {{QStringLiteral("A&B"), QStringLiteral("a"), {ChartBar{4, "4,0"}, ChartBar{2, "2,0"}}},
                              {QStringLiteral("C"), QStringLiteral("c"), {ChartBar{6, "6,0"}, std::nullopt}}},
                             stacked};
        const QList<Bar> bars = Bars(SvgBarChart(chart));
        // Three bars also proves the SVG parsed, since Bars returns nothing on an XML error.
        QCOMPARE(bars.size(), 3);
        // In document order: 11h A, 11h C, <12h> A.
        QCOMPARE(bars[0].Text("data-serie"), QStringLiteral("A&B"));
        QCOMPARE(bars[2].Text("data-categoria"), QStringLiteral("<12h>"));
        QCOMPARE(bars[2].Text("data-valor"), QStringLiteral("2,0"));
        // The tooltip reads series, category, figure text and unit, with the markup characters
        // restored by the XML reader.
        QCOMPARE(bars[2].title, QStringLiteral("A&B · <12h>: 2,0 min"));
        const Bar &first = bars[0], &other = bars[1];
        // Bars 0 and 1 are A and C at 11h, with values 4 and 6, and 6 / 4 = 1.5.
        QVERIFY(Near(other.Number("height"), first.Number("height") * 1.5));
        if (stacked) {
            // Stacked: same x, with C's bottom edge on A's top edge. In SVG, y grows downward.
            QCOMPARE(other.Number("x"), first.Number("x"));
            QVERIFY(Near(other.Number("y") + other.Number("height"), first.Number("y")));
        } else {
            // Grouped: C starts at or past A's right edge, and both share the baseline.
            QVERIFY(other.Number("x") >= first.Number("x") + first.Number("width"));
            QVERIFY(Near(other.Number("y") + other.Number("height"), first.Number("y") + first.Number("height")));
        }
    }

    // Product names are text on the page, braces included: a name that looks
    // like one of the template's markers is not filled in.
    void pageEscapesProductNames()
    {
        // The name holds HTML and a template marker. Neither may take effect.
        const QString name = QStringLiteral("<img src=x onerror=alert(1)> {{conteudo}}");
        const KitchenTimes times{{kToday, kToday}, {{1, 12, {3, 3, 60000, 60000}}}, {{name, {3, 3, 60000, 60000}}}, {}};
        const QString page = QString::fromUtf8(TimesPage(times));
        QVERIFY(!page.contains(QStringLiteral("<img")));
        QVERIFY(page.contains(name.toHtmlEscaped()));
        // One chart for station 1 and one for items per hour.
        QCOMPARE(page.count(QStringLiteral("<figure")), 2); // station 1 and items per hour
        // The CSV link repeats the page's range, with & escaped in the attribute.
        QVERIFY(page.contains(QStringLiteral("href=\"/tempos.csv?de=2026-12-13&amp;ate=2026-12-13\"")));

        // With no figures, the page shows its empty-state element and no chart.
        const QString empty = QString::fromUtf8(TimesPage({{kToday, kToday}, {}, {}, {}}));
        QVERIFY(empty.contains(QStringLiteral("id=\"vazio\"")));
        QVERIFY(!empty.contains(QStringLiteral("<svg")));
    }
};

QTEST_GUILESS_MAIN(TestKitchenTimes)
#include "test_kitchen_times.moc"
