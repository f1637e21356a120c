// The kitchen's times report on a year of 1,000 items a day, against a
// private Firebird server: how long /tempos and /tempos.csv take through the
// display's server, and how long the display's own thread keeps a request
// waiting (/saude, answered on that thread) while a report runs. Built from
// this tree's source against this tree and against the code before
// (scripts/bench-times.sh), the two run side by side on the same generated
// year; their pages must be the same, byte for byte.
//
//   times_bench PAGE_FILE
// generates the year, folds the summaries, says how many bytes they take
// and "ready", and then, for each
// line "round" read, runs a round and prints "MEASURE MS" lines and "done";
// at the end of its input it writes the year's page to PAGE_FILE.
#include "config/regional.h"
#include "display/model/kitchen_times.h"
#include "display/pages/kitchen_times_page.h"
#include "display/server/kitchen_display.h"
#include "display/store/times_summary_store.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QThread>

#include <cstdio>
#include <functional>
#include <iostream>
#include <string>

using namespace vantro;
using namespace vantro::test;

namespace {

constexpr int kDays = 365;
constexpr int kCardsPerDay = 250; // 4 items each: 1,000 items a day
const QDate kToday(2026, 12, 13);
const QString kCode = QStringLiteral("abcdefghijkmnpqrstuvw");

// Cards from 11:00 to 23:00 on every day, a station each, four items of
// 60 products; three items in five marked done, a card in three ready,
// every card bumped: all three ways to a done time. Nine cards in ten sent
// to the screens, eight of those seen, one printed for want of a screen;
// half the items started on a screen (some after they were done).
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
                 "      BAIXADO, MOSTRADO, VISTO, SEM_TELA) values (:id, :id, '000012', 'ANA', 1 + mod(:id, 4), "
                 "      :t, 'baixado', :id, "
                 "      case when mod(:id, 3) = 0 then dateadd(second, 300 + mod(:id * 31, 1500), :t) end, "
                 "      dateadd(second, 400 + mod(:id * 17, 2000), :t), "
                 "      case when mod(:id, 10) > 0 then dateadd(second, 1, :t) end, "
                 "      case when mod(:id, 10) > 1 then dateadd(second, 2, :t) end, "
                 "      case when mod(:id, 10) = 1 then dateadd(second, 40, :t) end); "
                 "    i = 0; "
                 "    while (i < 4) do begin "
                 "      insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, PRONTO, INICIO) values (:id, "
                 "        :i + 1, '1', 'Produto da casa ' || mod(:id * 4 + :i, 60), "
                 "        case when mod(:id + :i, 5) < 3 "
                 "          then dateadd(second, 60 + mod((:id * 4 + :i) * 7919, 1800), :t) end, "
                 "        case when mod(:id * 4 + :i, 2) = 0 "
                 "          then dateadd(millisecond, 5000 + mod((:id * 4 + :i) * 104729, 900000), :t) end); "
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
    double Time(const QString &path, QByteArray *body = nullptr)
    {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<QNetworkReply> reply(Start(path));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        finished.wait(60000);
        const QByteArray read = reply->readAll();
        if (body)
            *body = read;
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

double Since(QElapsedTimer &timer)
{
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    timer.start();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Regional::Override(QStringLiteral("pt_BR"));
    if (argc != 2) {
        std::fprintf(stderr, "usage: times_bench PAGE_FILE\n");
        return 2;
    }

    TestDatabases db(TestDatabases::Schema::Upgraded);
    QElapsedTimer timer;
    timer.start();
    Generate(db.datasets.Logon);
    std::fprintf(stderr, "history: %d days x %d items generated in %.1f s\n", kDays, kCardsPerDay * 4,
                 Since(timer) / 1000);
    const DateRange range{kToday.addDays(1 - kDays), kToday};
    const QString year =
        QStringLiteral("?de=%1&ate=%2").arg(range.first.toString(Qt::ISODate), range.last.toString(Qt::ISODate));

    // The triggers noted every item: folded into the days' summaries as the
    // display does every minute; the next fold, a minute later in the
    // program, finds nothing, and its read clears the deleted changes' old
    // versions (here a year's at once; the program's folds delete a minute's).
    Connection reader;
    reader.AttachLike(db.datasets.Logon);
    const int days = FoldTimesChanges(reader);
    FoldTimesChanges(reader);
    std::fprintf(stderr, "summaries of %d days made in %.1f s\n", days, Since(timer) / 1000);
    const QStringList stored = TestDatabases::Rows(db.datasets.Logon,
                                                   QStringLiteral("select count(*) || ' rows, ' || "
                                                                  "sum(octet_length(DADOS)) from MONITOR_TEMPOS"));
    std::printf("summaries of %d days stored in %s bytes\n", days, qPrintable(stored.value(0)));

    // The display on a thread of its own, as the program runs it.
    FixedClock clock{QDateTime(kToday, QTime(20, 0))};
    const int port = FreePort();
    QThread thread;
    // History kept for longer than the year: no pruning under the rounds,
    // and the code before reads the rows it reads beside its summaries for
    // the whole year, so the two pages can be compared.
    auto *display = new KitchenDisplay(MonitorSettings{port, 5, 10, 400}, kCode, db.datasets.Logon, clock);
    display->moveToThread(&thread);
    QObject::connect(&thread, &QThread::finished, display, &QObject::deleteLater);
    thread.start();
    QMetaObject::invokeMethod(display, &KitchenDisplay::Start, Qt::BlockingQueuedConnection);

    Client client(port);
    QByteArray page;
    client.Time(QStringLiteral("/tempos") + year, &page); // first attach and preparation
    std::printf("ready\n");
    std::fflush(stdout);
    bool failed = page.isEmpty();
    for (std::string line; std::getline(std::cin, line) && line == "round";) {
        // In this process, the report's parts apart: the summaries read
        // (and, before, any rows read beside them), summed, the page made.
        timer.start();
        const TimesTotals totals = ReadTimesTotals(reader, range);
        std::printf("in_process:_read_summaries %.3f\n", Since(timer));
        const KitchenTimes times = SumKitchenTimes(totals, range);
        std::printf("in_process:_sum %.3f\n", Since(timer));
        TimesPage(times);
        std::printf("in_process:_page %.3f\n", Since(timer));
        for (const char *path : {"/tempos", "/tempos.csv"}) {
            const double ms = client.Time(QLatin1String(path) + year);
            failed = failed || ms < 0;
            std::printf("GET_%s,_365_days %.3f\n", path, ms);
        }
        Client reportClient(port);
        std::unique_ptr<QNetworkReply> report(reportClient.Start(QStringLiteral("/tempos") + year));
        std::printf("longest_/saude_while_a_report_runs %.3f\n",
                    client.LongestHealthWhile([&report] { return !report->isFinished(); }));
        std::printf("done\n");
        std::fflush(stdout);
    }
    thread.quit();
    thread.wait();
    QFile file(QString::fromLocal8Bit(argv[1]));
    failed = !file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || failed;
    return failed ? 1 : 0;
}
