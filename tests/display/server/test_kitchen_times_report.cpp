// The kitchen's times on a real database: a generated week of history
// (fixed dates, a fixed clock) read back by the report, whose figures must
// equal the ones this test works out itself from the rows it wrote; the
// same figures in the CSV download; the edges of a day; the display's
// pairing in front of it all.
#include "display/model/kitchen_times.h"
#include "display/server/kitchen_display.h"
#include "display/store/started_times.h"
#include "testkit/fakes.h"
#include "testkit/free_port.h"
#include "testkit/test_databases.h"
#include "tests/display/csv_rows.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>

using namespace vantro;
using namespace vantro::test;

namespace {

const QString kCode = QStringLiteral("abcdefghijkmnpqrstuvw");
const QByteArray kCookie = "vantro_monitor=" + kCode.toLatin1();
const QDate kToday(2026, 12, 13);

// One item as written: its card's relay time and station, its done time as
// this test reckons it (own, else card ready, else card bumped).
struct Written {
    QDateTime created;
    int station;
    QString product;
    std::optional<QDateTime> done;
};

// A row of the report: a station's hour, or a product (station 0).
struct Row {
    int station = 0;
    int hour = 0;
    QString product;
    long long items = 0;
    long long timed = 0;
    qint64 median = 0;
    qint64 p90 = 0;
};

// Nearest rank worked out apart from the program's: the ceil(p/100 * n)-th.
qint64 Rank(std::vector<qint64> times, double percent)
{
    std::sort(times.begin(), times.end());
    return times[size_t(std::ceil(percent * double(times.size()) / 100.0)) - 1];
}

Row Summed(Row row, const std::vector<qint64> &times)
{
    row.timed = int(times.size());
    if (!times.empty()) {
        row.median = Rank(times, 50);
        row.p90 = Rank(times, 90);
    }
    return row;
}

QString Minutes(qint64 millis)
{
    return QString::asprintf("%.1f", std::round(double(millis) / 6000.0) / 10.0).replace(QLatin1Char('.'), ',');
}

// The row as the CSV writes it.
QStringList Cells(const Row &row)
{
    const bool timed = row.timed > 0;
    const bool hour = row.station > 0;
    return {hour ? QStringLiteral("hora") : QStringLiteral("produto"),
            hour ? QString::number(row.station) : QString(),
            hour ? QString::number(row.hour) : QString(),
            row.product,
            QString::number(row.items),
            QString::number(row.timed),
            timed ? Minutes(row.median) : QString(),
            timed ? Minutes(row.p90) : QString()};
}

QString Stamp(const QDateTime &moment)
{
    return moment.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

} // namespace

class TestKitchenTimesReport : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    FixedClock clock{QDateTime(kToday, QTime(20, 0))};
    std::unique_ptr<KitchenDisplay> display;
    int port = 0;
    std::vector<Written> written;
    int cards = 0;

    void Card(const QDateTime &created, int station,
              const std::vector<std::pair<QString, std::optional<QDateTime>>> &items, std::optional<QDateTime> ready,
              std::optional<QDateTime> bumped)
    {
        const auto stamp = [](const std::optional<QDateTime> &moment) {
            return moment ? QStringLiteral("'%1'").arg(Stamp(*moment)) : QStringLiteral("null");
        };
        ++cards;
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, "
                                           "ESTADO, SEQ, PRONTO, BAIXADO) values (%1, '%1', '000012', 'ANA', %2, "
                                           "'%3', 'baixado', %1, %4, %5)")
                                .arg(cards)
                                .arg(station)
                                .arg(Stamp(created), stamp(ready), stamp(bumped)));
        int position = 0;
        for (const auto &[product, done] : items) {
            QString quoted = product;
            TestDatabases::Exec(db->datasets.Logon,
                                QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, PRONTO) "
                                               "values (%1, %2, '1', '%3', %4)")
                                    .arg(cards)
                                    .arg(++position)
                                    .arg(quoted.replace(QLatin1Char('\''), QStringLiteral("''")), stamp(done)));
            written.push_back({created, station, product, done ? done : ready ? ready : bumped});
        }
    }

    // A week of service with every way an item gets done, and items just
    // outside it on both sides.
    void GenerateWeek()
    {
        const QStringList products{QStringLiteral("Pizza"),
                                   QStringLiteral("Bife à parmegiana"),
                                   QStringLiteral("Salada; \"verde\""),
                                   QStringLiteral("<b>Pudim</b> & {{conteudo}}"),
                                   QStringLiteral("Suco"),
                                   QStringLiteral("Raro")};
        QRandomGenerator random(2026);
        const auto later = [&random](const QDateTime &from) {
            return std::optional(from.addMSecs(random.bounded(30'000, 40 * 60'000)));
        };
        for (QDate day = kToday.addDays(-6); day <= kToday; day = day.addDays(1)) {
            for (int n = 0; n < 25; ++n) {
                const QDateTime created(day, QTime(random.bounded(11, 24), random.bounded(60), random.bounded(60),
                                                   random.bounded(1000)));
                std::vector<std::pair<QString, std::optional<QDateTime>>> items;
                for (int item = random.bounded(1, 4); item > 0; --item) {
                    const QString product = products[random.bounded(products.size() - 1)];
                    items.emplace_back(product, random.bounded(10) < 6 ? later(created) : std::nullopt);
                }
                Card(created, random.bounded(1, 5), items, random.bounded(2) ? later(created) : std::nullopt,
                     random.bounded(10) < 6 ? later(created) : std::nullopt);
            }
        }
        // Two items only: never among the slowest products.
        const QDateTime rare(kToday.addDays(-3), QTime(15, 0));
        Card(rare, 2, {{products.last(), rare.addSecs(3600)}, {products.last(), rare.addSecs(3600)}}, {}, {});
        // Edges: the last moment of a day belongs to that day.
        const QDateTime lastOfDay(kToday, QTime(23, 59, 59, 999));
        Card(lastOfDay, 1, {{QStringLiteral("Pizza"), lastOfDay.addSecs(600)}}, {}, {});
        const QDateTime dayBefore(kToday.addDays(-7), QTime(23, 59, 59, 999));
        Card(dayBefore, 1, {{QStringLiteral("Pizza"), dayBefore.addSecs(120)}}, {}, {});
        Card(QDateTime(kToday.addDays(1), QTime(0, 0)), 1, {{QStringLiteral("Pizza"), {}}}, {}, {});
        // A day of cards sent to the screens: seen, printed for want of a
        // screen and seen later, printed only, never seen, never sent.
        const QDateTime screens(kToday.addDays(-60), QTime(12, 0));
        for (const char *sighting :
             {"MOSTRADO = CRIADO, VISTO = CRIADO", "MOSTRADO = CRIADO, VISTO = CRIADO, SEM_TELA = CRIADO",
              "MOSTRADO = CRIADO, SEM_TELA = CRIADO", "MOSTRADO = CRIADO", "MOSTRADO = null"}) {
            Card(screens, 2, {{QStringLiteral("Pizza"), {}}}, {}, {});
            TestDatabases::Exec(db->datasets.Logon, QStringLiteral("update MONITOR_CARTAO set %1 where ID = %2")
                                                        .arg(QLatin1String(sighting))
                                                        .arg(cards));
        }
    }

    // The report's rows as this test works them out from what it wrote:
    // station hours in order, then the slowest products.
    std::vector<Row> Expected(const QDate &first, const QDate &last) const
    {
        std::map<std::pair<int, int>, std::pair<int, std::vector<qint64>>> hours;
        std::map<QString, std::pair<int, std::vector<qint64>>> products;
        for (const Written &item : written) {
            if (item.created.date() < first || item.created.date() > last)
                continue;
            for (auto *group : {&hours[{item.station, item.created.time().hour()}], &products[item.product]}) {
                ++group->first;
                if (item.done) // whole seconds, as the report counts them
                    group->second.push_back(item.created.msecsTo(*item.done) / 1000 * 1000);
            }
        }
        std::vector<Row> rows;
        for (const auto &[key, group] : hours)
            rows.push_back(Summed({key.first, key.second, {}, group.first}, group.second));
        std::vector<Row> slowest;
        for (const auto &[product, group] : products) {
            if (group.second.size() >= 3)
                slowest.push_back(Summed({0, 0, product, group.first}, group.second));
        }
        std::sort(slowest.begin(), slowest.end(), [](const Row &a, const Row &b) {
            return std::tuple{-a.median, -a.p90, a.product} < std::tuple{-b.median, -b.p90, b.product};
        });
        slowest.resize(std::min<size_t>(slowest.size(), 10));
        rows.insert(rows.end(), slowest.begin(), slowest.end());
        return rows;
    }

    int Get(const QString &path, const QByteArray &cookie, QByteArray *body = nullptr,
            QByteArray *disposition = nullptr)
    {
        return GetFrom(port, path, cookie, body, disposition);
    }
    static int GetFrom(int port, const QString &path, const QByteArray &cookie, QByteArray *body = nullptr,
                       QByteArray *disposition = nullptr)
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(10000))
            return 0;
        if (body)
            *body = reply->readAll();
        if (disposition)
            *disposition = reply->rawHeader("Content-Disposition");
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        GenerateWeek();
        port = FreeLoopbackPort();
        display = std::make_unique<KitchenDisplay>(MonitorSettings{port, 5, 10}, kCode, db->datasets.Logon, clock);
        QVERIFY(display->Start());
    }
    void cleanupTestCase()
    {
        display.reset();
        db.reset();
    }

    // The figures read and summed equal the test's own, to the second.
    void figuresOfTheWeek()
    {
        const DateRange week{kToday.addDays(-6), kToday};
        const KitchenTimes times = SumKitchenTimes(ReadItemTimes(db->datasets.Logon, week), week);
        std::vector<Row> rows;
        for (const StationHour &row : times.hours)
            rows.push_back({row.station,
                            row.hour,
                            {},
                            row.figures.items,
                            row.figures.timed,
                            row.figures.medianMillis,
                            row.figures.p90Millis});
        for (const ProductTimes &row : times.slowest)
            rows.push_back({0, 0, row.product, row.figures.items, row.figures.timed, row.figures.medianMillis,
                            row.figures.p90Millis});
        const auto lines = [](const std::vector<Row> &rows) {
            QStringList lines;
            for (const Row &row : rows)
                lines << (Cells(row) << QString::number(row.median) << QString::number(row.p90)).join(QLatin1Char('|'));
            return lines;
        };
        const std::vector<Row> expected = Expected(week.first, week.last);
        QVERIFY(expected.size() > 40); // most hours of 4 stations, 5 products
        QCOMPARE(lines(rows), lines(expected));
        QCOMPARE(times.slowest.size(), size_t(5));
    }

    // Cards sent to a station's screens against those a screen saw.
    void sentAndSeen()
    {
        const QDate day = kToday.addDays(-60);
        const std::vector<CardSightings> read = ReadCardSightings(db->datasets.Logon, {day, day});
        QCOMPARE(read.size(), size_t(1));
        QCOMPARE((std::tuple{read[0].station, read[0].sent, read[0].seen, read[0].onPaper}), (std::tuple{2, 4, 2, 2}));
        QByteArray page;
        QCOMPARE(Get(QStringLiteral("/tempos?de=%1&ate=%1").arg(day.toString(Qt::ISODate)), kCookie, &page), 200);
        QVERIFY(page.contains("<tr><td>2</td><td>4</td><td>2</td><td>2</td><td>2</td></tr>"));
    }

    void csvDownload_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addRow("7 days") << "dias=7" << kToday.addDays(-6) << kToday;
        QTest::addRow("today, until 23:59:59.999") << "" << kToday << kToday;
        QTest::addRow("the day before the week")
            << "de=2026-12-06&ate=2026-12-06" << kToday.addDays(-7) << kToday.addDays(-7);
        QTest::addRow("the day after") << "de=2026-12-14&ate=2026-12-14" << kToday.addDays(1) << kToday.addDays(1);
        QTest::addRow("empty range") << "de=2026-11-01&ate=2026-11-30" << QDate(2026, 11, 1) << QDate(2026, 11, 30);
    }
    void csvDownload()
    {
        QFETCH(QString, query);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QByteArray body, disposition;
        QCOMPARE(Get(QStringLiteral("/tempos.csv?") + query, kCookie, &body, &disposition), 200);
        QCOMPARE(disposition, QByteArray("attachment; filename=\"tempos-" + first.toString(Qt::ISODate).toLatin1()
                                         + "-a-" + last.toString(Qt::ISODate).toLatin1() + ".csv\""));
        QList<QStringList> expected{
            {"Tipo", "Estação", "Hora", "Produto", "Itens", "Itens com tempo", "Mediana (min)", "90º percentil (min)"}};
        for (const Row &row : Expected(first, last))
            expected << Cells(row);
        QCOMPARE(CsvRows(body), expected);
    }

    // Items started on the screen: wait and cooking read from their rows (a
    // start after done or before the relay left out) and shown on the page.
    void startedItemsSplit()
    {
        const QDate day = kToday.addDays(-60); // outside every other range asked for
        const QDateTime relayed(day, QTime(19, 10));
        Card(relayed, 3, {{QStringLiteral("Pizza"), relayed.addSecs(900)}, {QStringLiteral("Pizza"), {}}}, {},
             relayed.addSecs(1500));
        const auto start = [&](int position, int seconds) {
            TestDatabases::Exec(db->datasets.Logon, QStringLiteral("update MONITOR_ITEM set INICIO = '%1' where "
                                                                   "CARTAO = %2 and POSICAO = %3")
                                                        .arg(Stamp(relayed.addSecs(seconds)))
                                                        .arg(cards)
                                                        .arg(position));
        };
        start(1, 120); // waited 2 min, cooked 13
        start(2, 600); // done when the card was bumped: waited 10, cooked 15
        Card(relayed, 3, {{QStringLiteral("Suco"), relayed.addSecs(60)}, {QStringLiteral("Suco"), relayed.addSecs(60)}},
             {}, {});
        start(1, 300); // started after done: left out
        start(2, -60); // started before its relay: left out
        QStringList read;
        for (const StartedTime &item : ReadStartedTimes(db->datasets.Logon, {day, day}))
            read << QStringLiteral("%1 %2h %3+%4")
                        .arg(item.station)
                        .arg(item.hour)
                        .arg(item.waitSeconds)
                        .arg(item.cookingSeconds);
        read.sort();
        QCOMPARE(read, QStringList({"3 19h 120+780", "3 19h 600+900"}));
        QByteArray body;
        QCOMPARE(Get(QStringLiteral("/tempos?de=%1&ate=%1").arg(day.toString(Qt::ISODate)), kCookie, &body), 200);
        QVERIFY2(body.contains("2 de 4 itens prontos"), body.constData());
    }

    // The page: the pairing cookie, a range that is not one, names escaped.
    void pageAnswers_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shows");
        QTest::addRow("page unpaired") << "/tempos" << QByteArray() << 403 << "/parear?codigo=";
        QTest::addRow("csv unpaired") << "/tempos.csv?dias=7" << QByteArray("vantro_monitor=outro") << 403
                                      << "/parear?codigo=";
        QTest::addRow("end before start")
            << "/tempos?de=2026-12-10&ate=2026-12-01" << kCookie << 400 << "Período inválido";
        QTest::addRow("end on the calendar's last day")
            << "/tempos?de=2026-12-10&ate=9999-12-31" << kCookie << 400 << "Período inválido";
        QTest::addRow("week") << "/tempos?dias=7" << kCookie << 200 << "&lt;b&gt;Pudim&lt;/b&gt; &amp; {{conteudo}}";
        QTest::addRow("empty range") << "/tempos?de=2026-11-01&ate=2026-11-30" << kCookie << 200 << "id=\"vazio\"";
    }
    void pageAnswers()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, cookie);
        QFETCH(int, status);
        QFETCH(QString, shows);
        QByteArray body;
        QCOMPARE(Get(path, cookie, &body), status);
        QVERIFY2(body.contains(shows.toUtf8()), body.left(300).constData());
        QVERIFY(!body.contains("<b>Pudim"));
    }

    // Clients that leave before their report is ready get nothing written to
    // their closed sockets; the next one gets its report.
    void clientGoneBeforeTheAnswer()
    {
        // Reports run one at a time: the later ones are still waiting when
        // their clients leave.
        QNetworkAccessManager network;
        std::vector<std::unique_ptr<QNetworkReply>> gone;
        int sent = 0;
        for (int n = 0; n < 6; ++n) {
            QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/tempos?dias=30").arg(port)));
            request.setRawHeader("Cookie", kCookie);
            gone.emplace_back(network.get(request));
            connect(gone.back().get(), &QNetworkReply::requestSent, this, [&sent] { ++sent; });
        }
        QTRY_COMPARE_WITH_TIMEOUT(sent, 6, 5000);
        for (const auto &reply : gone)
            reply->abort();
        // Served after theirs, one at a time: answered once their answers
        // went to closed sockets.
        QCOMPARE(Get(QStringLiteral("/tempos.csv?dias=7"), kCookie), 200);
    }

    // A database that cannot be read gives a page saying so, and the
    // display itself goes on.
    void unreadableDatabase()
    {
        Connection missing;
        missing.SetDatabase(db->MainDatabase() + QStringLiteral(".ausente"));
        const int otherPort = FreeLoopbackPort();
        KitchenDisplay broken(MonitorSettings{otherPort, 5, 10}, kCode, missing, clock);
        QVERIFY(broken.Start());
        QByteArray body;
        QCOMPARE(GetFrom(otherPort, QStringLiteral("/tempos?dias=7"), kCookie, &body), 503);
        QVERIFY(body.contains("Banco de dados indisponível"));
    }
};

QTEST_GUILESS_MAIN(TestKitchenTimesReport)
#include "test_kitchen_times_report.moc"
