// The kitchen's times report on 90 days of 1,000 items a day, against a
// private Firebird server: how long /tempos and /tempos.csv take through
// the display's server, how much of it is reading and summing, and how long
// the display's own thread keeps a request waiting (/saude, answered on that
// thread) while a report runs: idle, with the report on its own thread as
// the program runs it, and with the same report run on the display's thread.
//
//   times_bench [ROUNDS]   (scripts/bench-times.sh)
#include "config/regional.h"
#include "db/query.h"
#include "display/model/kitchen_times.h"
#include "display/server/kitchen_display.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vantro;
using namespace vantro::test;

namespace {

constexpr int kDays = 90;
constexpr int kCardsPerDay = 250; // 4 items each: 1,000 items a day
const QDate kToday(2026, 12, 13);
const QString kCode = QStringLiteral("abcdefghijkmnpqrstuvw");

// Cards from 11:00 to 23:00 on every day, a station each, four items of
// 60 products; three items in five marked done, a card in three ready,
// every card bumped: all three ways to a done time.
void Generate(Connection &main)
{
    TestDatabases::
        Exec(main,
             QStringLiteral(
                 "execute block as "
                 "declare d integer = 0; declare c integer; declare i integer; declare id integer = 0; "
                 "declare t timestamp; "
                 "begin "
                 "while (d < %1) do begin "
                 "  c = 0; "
                 "  while (c < %2) do begin "
                 "    id = id + 1; "
                 "    t = dateadd(millisecond, 39600000 + mod(id * 7919, 43200000), "
                 "                dateadd(day, -d, cast('%3' as timestamp))); "
                 "    insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, ESTADO, SEQ, PRONTO, "
                 "      BAIXADO) values (:id, :id, '000012', 'ANA', 1 + mod(:id, 4), :t, 'baixado', :id, "
                 "      case when mod(:id, 3) = 0 then dateadd(second, 300 + mod(:id * 31, 1500), :t) end, "
                 "      dateadd(second, 400 + mod(:id * 17, 2000), :t)); "
                 "    i = 0; "
                 "    while (i < 4) do begin "
                 "      insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, PRONTO) values (:id, :i + 1, "
                 "        '1', 'Produto da casa ' || mod(:id * 4 + :i, 60), "
                 "        case when mod(:id + :i, 5) < 3 "
                 "          then dateadd(second, 60 + mod((:id * 4 + :i) * 7919, 1800), :t) end); "
                 "      i = i + 1; "
                 "    end "
                 "    c = c + 1; "
                 "  end "
                 "  d = d + 1; "
                 "end "
                 "end")
                 .arg(kDays)
                 .arg(kCardsPerDay)
                 .arg(kToday.toString(Qt::ISODate)));
}

int FreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

struct Figures {
    double p50 = 0, max = 0;
};

Figures Summary(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return {samples[(samples.size() - 1) / 2], samples.back()};
}

class Client {
public:
    explicit Client(int port) : port_(port) {}

    // Starts a GET; the reply is the caller's.
    QNetworkReply *Start(const QString &path)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
        request.setRawHeader("Cookie", "vantro_monitor=" + kCode.toLatin1());
        return network_.get(request);
    }
    // Milliseconds to the whole answer; negative when it failed.
    double Time(const QString &path, qint64 *bytes = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> reply(Start(path));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        finished.wait(60000);
        const QByteArray body = reply->readAll();
        if (bytes)
            *bytes = body.size();
        const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
        return ok ? double(timer.nsecsElapsed()) / 1e6 : -1;
    }
    // The longest /saude took while `busy` runs, /saude asked again as soon
    // as it answers.
    double LongestHealthWhile(const std::function<bool()> &busy)
    {
        double longest = 0;
        do {
            longest = std::max(longest, Time(QStringLiteral("/saude")));
        } while (busy());
        return longest;
    }

private:
    int port_;
    QNetworkAccessManager network_;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::Override(QStringLiteral("pt_BR"));
    const int rounds = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 5;

    TestDatabases db(TestDatabases::Schema::Upgraded);
    QElapsedTimer timer;
    timer.start();
    Generate(db.datasets.Logon);
    std::printf("history: %d days x %d items generated in %.1f s\n", kDays, kCardsPerDay * 4,
                double(timer.elapsed()) / 1000);
    const DateRange range{kToday.addDays(1 - kDays), kToday};
    const QString query =
        QStringLiteral("?de=%1&ate=%2").arg(range.first.toString(Qt::ISODate), range.last.toString(Qt::ISODate));

    // Read and sum apart, on an attachment of their own.
    Connection reader;
    reader.AttachLike(db.datasets.Logon);
    std::vector<double> reads, sums;
    size_t items = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.start();
        const std::vector<ItemTime> read = ReadItemTimes(reader, range);
        reads.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        const KitchenTimes times = SumKitchenTimes(read, range);
        sums.push_back(double(timer.nsecsElapsed()) / 1e6);
        items = read.size();
    }

    // Other shapes of the same read, each timed alone on the same
    // attachment: what the server's join costs by itself, and what letting
    // the server group, or reading cards and items apart, would cost.
    const QString in = QStringLiteral("'%1' and c.CRIADO < '%2'")
                           .arg(range.first.toString(Qt::ISODate), range.last.addDays(1).toString(Qt::ISODate));
    const QString join = "from MONITOR_CARTAO c join MONITOR_ITEM i on i.CARTAO = c.ID where c.CRIADO >= " + in;
    const QString millis = QStringLiteral("datediff(millisecond from c.CRIADO to coalesce(i.PRONTO, c.PRONTO, "
                                          "c.BAIXADO))");
    const QString since = QStringLiteral("datediff(millisecond from timestamp '2026-01-01 00:00:00' to ");
    const std::vector<std::pair<const char *, QString>> shapes{
        {"  join alone: count(*)", "select count(*) " + join},
        {"  grouped: station, hour, ms -> count",
         "select c.ESTACAO, extract(hour from c.CRIADO), " + millis + ", count(*) " + join + " group by 1, 2, 3"},
        {"  grouped: product, ms -> count", "select i.PRODUTO, " + millis + ", count(*) " + join + " group by 1, 2"},
        {"  cards alone: id, station, hour, relay, done",
         "select c.ID, c.ESTACAO, extract(hour from c.CRIADO), " + since + "c.CRIADO), " + since
             + "coalesce(c.PRONTO, c.BAIXADO)) from MONITOR_CARTAO c where c.CRIADO >= " + in},
        {"  items alone: card, product, done", "select CARTAO, PRODUTO, " + since
                                                   + "PRONTO) from MONITOR_ITEM where CARTAO between 1 and "
                                                   + QString::number(kDays * kCardsPerDay)},
    };
    std::vector<std::vector<double>> shapeTimes(shapes.size());
    std::vector<int> shapeRows(shapes.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t shape = 0; shape < shapes.size(); ++shape) {
            Query select(reader, Autocommit, QStringLiteral("Forma"));
            timer.start();
            select.Reopen(shapes[shape].second);
            shapeTimes[shape].push_back(double(timer.nsecsElapsed()) / 1e6);
            shapeRows[shape] = select.RecordCount();
        }
    }

    // The display on a thread of its own, as the program runs it.
    FixedClock clock{QDateTime(kToday, QTime(20, 0))};
    const int port = FreePort();
    QThread thread;
    auto *display = new KitchenDisplay(MonitorSettings{port, 5, 10}, kCode, db.datasets.Logon, clock);
    display->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, display, &QObject::deleteLater);
    thread.start();
    QMetaObject::invokeMethod(display, &KitchenDisplay::Start, Qt::BlockingQueuedConnection);

    Client client(port);
    client.Time(QStringLiteral("/tempos") + query); // first attach and preparation
    std::vector<double> pages, csvs, idle, beside, onDisplay;
    qint64 pageBytes = 0, csvBytes = 0;
    Connection displayReader; // the same report, run on the display's thread
    displayReader.AttachLike(db.datasets.Logon);
    for (int round = 0; round < rounds; ++round) {
        pages.push_back(client.Time(QStringLiteral("/tempos") + query, &pageBytes));
        csvs.push_back(client.Time(QStringLiteral("/tempos.csv") + query, &csvBytes));
        timer.start();
        idle.push_back(client.LongestHealthWhile([&timer] { return timer.elapsed() < 500; }));

        Client reportClient(port);
        std::unique_ptr<QNetworkReply> report(reportClient.Start(QStringLiteral("/tempos") + query));
        beside.push_back(client.LongestHealthWhile([&report] { return !report->isFinished(); }));

        std::atomic<bool> done = false;
        QMetaObject::invokeMethod(display, [&] {
            SumKitchenTimes(ReadItemTimes(displayReader, range), range);
            done = true;
        });
        onDisplay.push_back(client.LongestHealthWhile([&done] { return !done; }));
    }
    thread.quit();
    thread.wait();

    const auto row = [](const char *what, const std::vector<double> &samples) {
        const Figures figures = Summary(samples);
        std::printf("%-52s p50 %8.1f ms   max %8.1f ms\n", what, figures.p50, figures.max);
    };
    std::printf("%zu items in range, %d rounds; page %lld bytes, CSV %lld bytes\n", items, rounds, pageBytes, csvBytes);
    row("read (select over 90 days)", reads);
    row("sum (medians, 90th percentiles, slowest)", sums);
    for (size_t shape = 0; shape < shapes.size(); ++shape)
        row(qPrintable(QStringLiteral("%1 (%2 rows)").arg(QLatin1String(shapes[shape].first)).arg(shapeRows[shape])),
            shapeTimes[shape]);
    row("GET /tempos, 90 days (goal <= 1000 ms)", pages);
    row("GET /tempos.csv, 90 days", csvs);
    row("display thread: longest /saude, idle", idle);
    row("display thread: longest /saude, report on its thread", beside);
    row("display thread: longest /saude, report on display thread", onDisplay);
    return std::any_of(pages.begin(), pages.end(), [](double ms) { return ms < 0; }) ? 1 : 0;
}
