// Ready-time estimates: the rules on small cases, then a generated month
// whose cooking times follow known distributions, against a kitchen that
// really cooks them (the goal: median error at most 2 minutes, 90 % within
// 5, at 3 and 10 open orders per station).
#include "display/model/ready_estimates.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace vantro;

Q_DECLARE_METATYPE(std::vector<CookedItem>)

namespace {

constexpr qint64 kMinute = 60000;
constexpr qint64 kDay = 24 * 60 * kMinute;
// A fixed "now": 31/03/2024 20:00 UTC.
constexpr qint64 kNow = 1711915200000;

// n items of `product` done at `station`, each taking `minutes`, `daysAgo` days back.
std::vector<CookedItem> Done(int station, const QString &product, int n, double minutes, int daysAgo = 1)
{
    return std::vector<CookedItem>(size_t(n), {station, product, kNow - daysAgo * kDay, qint64(minutes * kMinute)});
}

std::vector<CookedItem> Joined(std::initializer_list<std::vector<CookedItem>> parts)
{
    std::vector<CookedItem> all;
    for (const auto &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// "order station product queuedMinutesAgo [started:M] [rush:M]" per item.
std::vector<OpenItem> Open(const QStringList &lines)
{
    std::vector<OpenItem> items;
    for (const QString &line : lines) {
        const QStringList f = line.split(QLatin1Char(' '));
        OpenItem item{f[0], f[1].toInt(), f[2], kNow - f[3].toLongLong() * kMinute, std::nullopt, std::nullopt};
        for (const QString &extra : f.mid(4)) {
            const qint64 at = kNow - extra.section(QLatin1Char(':'), 1).toLongLong() * kMinute;
            (extra.startsWith(QLatin1String("started")) ? item.startedAt : item.urgentSince) = at;
        }
        items.push_back(item);
    }
    return items;
}

// --- The generated month ---

struct Product {
    int station;
    QString name;
    double medianMinutes;
};

const std::vector<Product> kMenu{{1, "Picanha", 14}, {1, "Risoto", 11}, {1, "Fritas", 6},   {1, "Salada", 4},
                                 {1, "Moqueca", 18}, {2, "Suco", 2},    {2, "Vitamina", 3}, {2, "Drink", 5}};
const StationCooks kCooks{3, 2};

// A cooking time of the product: uniform within 25 % of its median, the
// spread of a kitchen that cooks to a routine.
qint64 Draw(QRandomGenerator &random, const Product &product)
{
    return qint64(product.medianMinutes * kMinute * (0.75 + 0.5 * random.generateDouble()));
}

// 40 days of service, 80 products a day; before the last 30 days the
// kitchen was twice as slow (another cook), which the estimates must not see.
std::vector<CookedItem> GeneratedMonth(QRandomGenerator &random)
{
    std::vector<CookedItem> history;
    for (int day = 40; day >= 1; --day) {
        for (int n = 0; n < 80; ++n) {
            const Product &product = kMenu[random.bounded(int(kMenu.size()))];
            const qint64 doneAt = kNow - day * kDay + random.bounded(10 * 60) * kMinute;
            const qint64 millis = Draw(random, product) * (day > kEstimateHistoryDays ? 2 : 1);
            history.push_back({product.station, product.name, doneAt, millis});
        }
    }
    return history;
}

struct Outcome {
    qint64 estimated;
    qint64 actual;
};

// A busy kitchen at `now`: `orders` open orders per station, each with one
// to three dishes and one or two drinks, queued two minutes apart. The
// first items of each station are on the stove, caught at a random point of
// their cooking; then the kitchen cooks everything for real, first come
// first served, each cook taking the next item when free.
std::vector<Outcome> Service(QRandomGenerator &random, const CookingTimes &times, int orders)
{
    std::vector<OpenItem> open;
    QHash<QString, qint64> actual;
    std::map<int, std::vector<qint64>> free; // per station, when each cook is free
    for (int station = 1; station <= 2; ++station)
        free[station] = std::vector<qint64>(size_t(kCooks[size_t(station - 1)]), kNow);
    std::map<int, int> started;
    for (int n = 0; n < orders; ++n) {
        const QString order = QString::number(n);
        const qint64 queuedAt = kNow - (orders - n) * 2 * kMinute;
        for (int station = 1; station <= 2; ++station) {
            std::vector<const Product *> menu;
            for (const Product &product : kMenu) {
                if (product.station == station)
                    menu.push_back(&product);
            }
            const int count = 1 + random.bounded(station == 1 ? 3 : 2);
            for (int i = 0; i < count; ++i) {
                const Product &product = *menu[size_t(random.bounded(int(menu.size())))];
                OpenItem item{order, station, product.name, queuedAt, std::nullopt, std::nullopt};
                const qint64 cooking = Draw(random, product);
                std::vector<qint64> &cooks = free[station];
                qint64 finish = 0;
                if (started[station] < int(cooks.size())) {
                    const qint64 elapsed = qint64(random.generateDouble() * double(cooking));
                    item.startedAt = kNow - elapsed;
                    finish = kNow + cooking - elapsed;
                    cooks[size_t(started[station]++)] = finish;
                } else {
                    const auto cook = std::min_element(cooks.begin(), cooks.end());
                    finish = *cook += cooking;
                }
                actual[order] = std::max(actual.value(order), finish);
                open.push_back(item);
            }
        }
    }
    std::vector<Outcome> outcomes;
    const auto estimates = EstimateReadyTimes(times, open, kCooks, kNow);
    for (auto estimate = estimates.begin(); estimate != estimates.end(); ++estimate)
        outcomes.push_back({estimate.value().value_or(-1), actual.value(estimate.key())});
    return outcomes;
}

} // namespace

class TestReadyEstimates : public QObject {
    Q_OBJECT

private slots:
    void medians_data()
    {
        QTest::addColumn<std::vector<CookedItem>>("history");
        QTest::addColumn<qint64>("expected"); // minutes for Picanha at station 1; -1: none
        QTest::addRow("no history") << std::vector<CookedItem>{} << qint64(-1);
        QTest::addRow("four done: not enough") << Done(1, "Picanha", 4, 12) << qint64(-1);
        QTest::addRow("five done") << Done(1, "Picanha", 5, 12) << qint64(12);
        QTest::addRow("the product's median, not the station's")
            << Joined({Done(1, "Picanha", 3, 10), Done(1, "Picanha", 2, 20), Done(1, "Salada", 9, 4)}) << qint64(10);
        QTest::addRow("too few of the product: the station's median")
            << Joined({Done(1, "Picanha", 2, 15), Done(1, "Salada", 4, 4)}) << qint64(4);
        QTest::addRow("another station's history does not count") << Done(2, "Picanha", 9, 3) << qint64(-1);
        QTest::addRow("older than 30 days does not count")
            << Joined({Done(1, "Picanha", 9, 30, 31), Done(1, "Picanha", 5, 12, 29)}) << qint64(12);
        QTest::addRow("done in the future (a clock set back) does not count")
            << Joined({Done(1, "Picanha", 9, 30, -1), Done(1, "Picanha", 5, 12)}) << qint64(12);
    }
    void medians()
    {
        QFETCH(std::vector<CookedItem>, history);
        QFETCH(qint64, expected);
        const std::optional<qint64> median = CookingTimes::FromHistory(history, kNow).Median(1, "Picanha");
        QCOMPARE(median ? *median / kMinute : -1, expected);
    }

    void queue_data()
    {
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<int>("cooks");
        QTest::addColumn<QStringList>("ready"); // "order@minutes from now", "order@none"
        // Station 1: Picanha 12 min, Salada 4 min; station 2 has no history.
        QTest::addRow("one item") << QStringList{"A 1 Picanha 0"} << 2 << QStringList{"A@12"};
        QTest::addRow("two cooks, in parallel")
            << QStringList{"A 1 Picanha 2", "B 1 Picanha 1"} << 2 << QStringList{"A@12", "B@12"};
        QTest::addRow("one cook: one after the other")
            << QStringList{"A 1 Picanha 2", "B 1 Salada 1"} << 1 << QStringList{"A@12", "B@16"};
        QTest::addRow("the order waits for its last item")
            << QStringList{"A 1 Salada 2", "A 1 Picanha 2"} << 2 << QStringList{"A@12"};
        QTest::addRow("started: the rest of its median")
            << QStringList{"A 1 Picanha 9 started:9", "B 1 Salada 1"} << 1 << QStringList{"A@3", "B@7"};
        QTest::addRow("started past its median: about to be ready")
            << QStringList{"A 1 Salada 9 started:8", "B 1 Salada 1"} << 1 << QStringList{"A@0", "B@4"};
        QTest::addRow("rushed cards go first")
            << QStringList{"A 1 Picanha 5", "B 1 Salada 1 rush:0"} << 1 << QStringList{"A@16", "B@4"};
        QTest::addRow("a station without history: no estimate for its orders")
            << QStringList{"A 1 Picanha 2", "A 2 Suco 2", "B 1 Salada 1"} << 1 << QStringList{"A@none", "B@16"};
    }
    void queue()
    {
        QFETCH(QStringList, open);
        QFETCH(int, cooks);
        QFETCH(QStringList, ready);
        const CookingTimes times =
            CookingTimes::FromHistory(Joined({Done(1, "Picanha", 5, 12), Done(1, "Salada", 5, 4)}), kNow);
        const auto estimates = EstimateReadyTimes(times, Open(open), {cooks}, kNow);
        QStringList got;
        for (auto estimate = estimates.begin(); estimate != estimates.end(); ++estimate)
            got << estimate.key() + "@"
                       + (*estimate ? QString::number((**estimate - kNow) / kMinute) : QStringLiteral("none"));
        got.sort();
        QCOMPARE(got, ready);
    }

    void generatedMonth_data()
    {
        QTest::addColumn<int>("orders");
        QTest::addRow("3 open orders per station") << 3;
        QTest::addRow("10 open orders per station") << 10;
    }
    void generatedMonth()
    {
        QFETCH(int, orders);
        QRandomGenerator random(36 + orders);
        const CookingTimes times = CookingTimes::FromHistory(GeneratedMonth(random), kNow);
        std::vector<qint64> errors;
        for (int service = 0; service < 300; ++service) {
            for (const Outcome &outcome : Service(random, times, orders)) {
                QVERIFY2(outcome.estimated >= 0, "an order without an estimate despite a month of history");
                errors.push_back(std::abs(outcome.estimated - outcome.actual));
            }
        }
        std::sort(errors.begin(), errors.end());
        const double median = double(errors[errors.size() / 2]) / kMinute;
        const double within5 = double(std::upper_bound(errors.begin(), errors.end(), 5 * kMinute) - errors.begin())
                               / double(errors.size());
        qInfo("%d open orders per station, %zu orders: median error %.2f min, %.1f %% within 5 min", orders,
              errors.size(), median, 100 * within5);
        QVERIFY2(median <= 2.0, qPrintable(QString::number(median)));
        QVERIFY2(within5 >= 0.9, qPrintable(QString::number(within5)));
    }
};

QTEST_GUILESS_MAIN(TestReadyEstimates)
#include "test_ready_estimates.moc"
