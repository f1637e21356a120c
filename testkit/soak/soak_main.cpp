// vantro-soak: a compressed dinner service (or a whole day) for the program
// in service mode, on a Firebird server, a CUPS scheduler and three ESC/POS
// printers of its own (kitchen 1, kitchen 2, receipts; kitchen 3 is the
// kitchen monitor). Twenty phones write items and bill requests while, at
// fixed points of the run, the program is killed and restarted, the database
// server is killed and restarted, and kitchen printer 1 refuses every ticket
// for a while. A day adds eight kitchen screens bumping cards, the times
// report asked every minute and old history for the pruner. The program's
// memory, descriptors and threads are sampled every 10 s and at two quiet
// moments: a lull after warm-up and the end. Then everything is counted
// (tally.h). See scripts/soak.sh for the figures and goals.
#include "config/install_root.h"
#include "display/settings/monitor_settings.h"
#include "testkit/escpos_printer.h"
#include "testkit/private_cups.h"
#include "testkit/private_firebird.h"
#include "testkit/soak/day_figures.h"
#include "testkit/soak/dinner_service.h"
#include "testkit/soak/installation.h"
#include "testkit/soak/kitchen_screens.h"
#include "testkit/soak/old_history.h"
#include "testkit/soak/program_under_test.h"
#include "testkit/soak/tally.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>
#include <thread>

namespace {

using namespace vantro;
using namespace vantro::soak;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

constexpr auto kSampleEvery = 10s;
constexpr auto kQuietFor = 15s;   // quiet this long before a quiet sample
constexpr auto kServerDown = 10s; // the database server's outage
constexpr auto kProgramDown = 2s; // a service manager's restart delay
constexpr int kScreens = 8;
// The times report's worker thread ends 30 s after its last report: none
// is asked for this long before a quiet sample.
constexpr auto kReportsPaused = 35s;
constexpr int kOldCards = 20000;    // for the pruner
constexpr double kCardGoalMs = 100; // p95, phone commit to card on a screen, in the rushes

std::atomic<bool> interrupted{false};

QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

// A kind of run: how busy each part of it is, when each fault comes (as
// shares of its length) and how much memory may grow. The first database
// outage is part of the warm-up, before the baseline (the lull): the client
// library opens its message file on its first error and keeps it.
struct Profile {
    std::vector<Stretch> stretches;
    double programKill = 0.15;
    double serverKill = 0.25;
    double lull = 0.40;
    double printerFailure = 0.60;
    double memoryGrowthGoal = 5.0; // per cent
    bool day = false;              // screens, the times report, old history
};

const Profile kDinner{{Stretch{}}};
// Twelve hours: an opening hour at dinner pace (both kills in it, the
// baseline at its end), the lunch rush at three times the pace, a slow
// afternoon (kitchen printer 1 refuses in it), the dinner rush, the evening,
// a slow last hour.
const Profile kDay{{{1. / 12, 1}, {2. / 12, 3}, {4. / 12, 0.3}, {2. / 12, 3}, {2. / 12, 1}, {1. / 12, 0.3}},
                   0.025,
                   0.04,
                   1. / 12,
                   0.45,
                   3.0,
                   true};

// When each fault comes.
struct Timeline {
    milliseconds length;
    const Profile &profile;
    milliseconds At(double share) const { return milliseconds(qint64(double(length.count()) * share)); }
    milliseconds ProgramKill() const { return At(profile.programKill); }
    milliseconds ServerKill() const { return At(profile.serverKill); }
    milliseconds Lull() const { return At(profile.lull); }
    milliseconds PrinterFailure() const { return At(profile.printerFailure); }
    // A minute in a service of 15; shorter services scale it down.
    milliseconds PrinterOutage() const { return std::max<milliseconds>(10s, length / 15); }
};

class SoakRun {
public:
    SoakRun(const QString &work, milliseconds length, const Profile &profile) : work_(work), timeline_{length, profile}
    {
        clock_.start();
        samples_.setFileName(work + QStringLiteral("/samples.csv"));
        events_.setFileName(work + QStringLiteral("/events.csv"));
        if (!samples_.open(QIODevice::WriteOnly | QIODevice::Text)
            || !events_.open(QIODevice::WriteOnly | QIODevice::Text))
            throw std::runtime_error("cannot write the samples in " + work.toStdString());
        samples_.write("seconds,pid,resident_kb,descriptors,threads\n");
        events_.write("seconds,event\n");
    }

    const Timeline &Plan() const { return timeline_; }
    const QString &Folder() const { return work_; }
    double Seconds() const { return clock_.elapsed() / 1000.0; }

    void Event(const QString &what)
    {
        QString quoted = what;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString line = QStringLiteral("%1,\"%2\"\n").arg(Seconds(), 0, 'f', 1).arg(quoted);
        events_.write(line.toUtf8());
        events_.flush();
        Out() << QStringLiteral("[%1 s] ").arg(Seconds(), 5, 'f', 0) << what << Qt::endl;
    }

    void Sample(qint64 pid)
    {
        const std::optional<ProcessSample> sample = SampleProcess(pid);
        if (!sample)
            return;
        samples_.write(QStringLiteral("%1,%2,%3,%4,%5\n")
                           .arg(Seconds(), 0, 'f', 1)
                           .arg(pid)
                           .arg(sample->residentKb)
                           .arg(sample->descriptors)
                           .arg(sample->threads)
                           .toUtf8());
        samples_.flush();
    }

    // Sleeps until that point of the run, sampling on the way; false when interrupted.
    bool Until(milliseconds point, const std::function<qint64()> &pid)
    {
        while (clock_.elapsed() < point.count() && !interrupted) {
            if (clock_.elapsed() >= nextSample_) {
                Sample(pid());
                nextSample_ += std::chrono::duration_cast<milliseconds>(kSampleEvery).count();
            }
            std::this_thread::sleep_for(50ms);
        }
        return !interrupted;
    }
    bool For(milliseconds span, const std::function<qint64()> &pid)
    {
        return Until(milliseconds(clock_.elapsed()) + span, pid);
    }

private:
    QString work_;
    Timeline timeline_;
    QElapsedTimer clock_;
    qint64 nextSample_ = 0;
    QFile samples_;
    QFile events_;
};

// Nothing pending in the handheld database, nothing waiting in the print queue.
class QuietProbe {
public:
    explicit QuietProbe(const InstallRoot &root) { ConnectLikeTheProgram(db_, root); }
    bool Quiet()
    {
        try {
            return Count(db_.LogonP, QStringLiteral("select count(*) as n from mesa where cozinha in ('7', '9') or "
                                                    "mesa = 'EXCLUIR'"))
                       == 0
                   && Count(db_.Logon,
                            QStringLiteral("select count(*) as n from FILA_IMPRESSAO where ESTADO <> 'IMPRESSO'"))
                          == 0;
        } catch (const std::exception &) {
            try {
                db_.Logon.Reconnect();
                db_.LogonP.Reconnect();
            } catch (const std::exception &) {
            }
            return false;
        }
    }
    Datasets &Databases() { return db_; }

private:
    static long long Count(Connection &connection, const QString &sql)
    {
        Query query(connection, Autocommit, QStringLiteral("Soak"));
        query.Reopen(sql);
        return query.FieldByName(QStringLiteral("N")).AsInteger();
    }
    Datasets db_;
};

int Median(std::vector<long long> values)
{
    std::sort(values.begin(), values.end());
    return int(values[values.size() / 2]);
}

// Once quiet has held for kQuietFor: the medians of three samples a second apart.
std::optional<ProcessSample> QuietSample(SoakRun &run, QuietProbe &probe, ProgramUnderTest &program,
                                         milliseconds patience, const QString &name)
{
    const auto pid = [&] { return program.Pid(); };
    const QDeadlineTimer deadline(patience);
    QElapsedTimer quiet;
    while (!interrupted && !deadline.hasExpired()) {
        if (!probe.Quiet()) {
            quiet.invalidate();
        } else if (!quiet.isValid()) {
            quiet.start();
        } else if (quiet.elapsed() >= std::chrono::duration_cast<milliseconds>(kQuietFor).count()) {
            std::vector<long long> resident, descriptors, threads;
            for (int i = 0; i < 3; ++i) {
                const std::optional<ProcessSample> sample = SampleProcess(program.Pid());
                if (!sample)
                    return std::nullopt;
                resident.push_back(sample->residentKb);
                descriptors.push_back(sample->descriptors);
                threads.push_back(sample->threads);
                run.For(1s, pid);
            }
            const ProcessSample median{Median(resident), Median(descriptors), Median(threads)};
            QFile listing(QStringLiteral("%1/descriptors-%2.txt").arg(run.Folder(), name));
            if (listing.open(QIODevice::WriteOnly))
                listing.write(OpenDescriptors(program.Pid()).join(QLatin1Char('\n')).toUtf8() + '\n');
            run.Event(QStringLiteral("%1: %2 kB resident, %3 descriptors, %4 threads")
                          .arg(name)
                          .arg(median.residentKb)
                          .arg(median.descriptors)
                          .arg(median.threads));
            return median;
        }
        run.For(1s, pid);
    }
    run.Event(name + QStringLiteral(": never quiet"));
    return std::nullopt;
}

// Right after the program logged something (it is busy relaying), a moment later.
void KillMidCycle(SoakRun &run, ProgramUnderTest &program)
{
    const QFileInfo log(program.LogPath());
    const qint64 before = QFileInfo(log.filePath()).size();
    const QDeadlineTimer deadline(30s);
    while (!deadline.hasExpired() && QFileInfo(log.filePath()).size() == before)
        std::this_thread::sleep_for(2ms);
    std::this_thread::sleep_for(milliseconds(QRandomGenerator::global()->bounded(30)));
    const qint64 pid = program.Pid();
    program.Kill();
    run.Event(QStringLiteral("program killed (SIGKILL, pid %1)").arg(pid));
}

// Receipts and kitchens 1 and 2 on the ESC/POS printers, kitchen 3 on the
// kitchen monitor.
PanelSettings Printing(const test::EscPosPrinter &receipts, const test::EscPosPrinter &kitchen1,
                       const test::EscPosPrinter &kitchen2)
{
    const QString port = QStringLiteral("Informar Porta");
    PanelSettings printing;
    printing.destinations = {port, port, port, QStringLiteral("Monitor Cozinha"), QStringLiteral("Nao Imprimir")};
    printing.portPaths = {receipts.Uri(QStringLiteral("escpos")), kitchen1.Uri(QStringLiteral("escpos")),
                          kitchen2.Uri(QStringLiteral("escpos")), QString(), QString()};
    return printing;
}

ServicePlan PlanFor(double minutes, int phones, const Profile &profile)
{
    ServicePlan plan;
    plan.phones = phones;
    plan.stretches = profile.stretches;
    const double dinners = minutes / 15 * plan.Work(); // services' worth at a dinner's pace
    plan.itemsPerPhone = int(std::ceil(10000 * dinners / phones));
    plan.billsPerPhone = int(std::ceil(500 * dinners / phones));
    plan.length = milliseconds(qint64(minutes * 60000)) - 10s; // the last tables are served before the end
    return plan;
}

// Prints what the tally found and which goals were missed, writes the result
// line; 0 when every goal was met.
int Judge(const QString &work, double minutes, const ServicePlan &plan, const Profile &profile, const Tally &tally,
          int failedCalls, int exitCode, const std::optional<ProcessSample> &baseline,
          const std::optional<ProcessSample> &end, const std::optional<DayFigures> &day)
{
    for (const QString &line : tally.evidence)
        Out() << line << Qt::endl;
    Out() << QStringLiteral(
                 "%1 items lost, %2 doubled; %3 bills lost, %4 twice; %5 also on a marked reprint; %6 write(s) "
                 "the phones could not confirm; %7 failed database call(s) of the phones")
                 .arg(tally.itemsLost)
                 .arg(tally.itemsDoubled)
                 .arg(tally.billsLost)
                 .arg(tally.billsDoubled)
                 .arg(tally.reprints)
                 .arg(tally.unconfirmed)
                 .arg(failedCalls)
          << Qt::endl;

    QStringList missed;
    if (day) {
        for (const QString &line : day->Lines(plan))
            Out() << line << Qt::endl;
        missed = day->Missed(kCardGoalMs);
    }
    const double dinners = minutes / 15 * plan.Work();
    const int itemGoal = int(std::ceil(10000 * dinners)), billGoal = int(std::ceil(500 * dinners));
    if (tally.items < itemGoal)
        missed << QStringLiteral("%1 items, fewer than %2").arg(tally.items).arg(itemGoal);
    if (tally.bills < billGoal)
        missed << QStringLiteral("%1 bills, fewer than %2").arg(tally.bills).arg(billGoal);
    if (exitCode != 0)
        missed << QStringLiteral("the program did not end cleanly on SIGTERM");
    double growth = 0;
    int descriptors = 0, threads = 0;
    if (!baseline || !end) {
        missed << QStringLiteral("no quiet moment to compare (the relay never settled, or the program was gone)");
    } else {
        growth = 100.0 * double(end->residentKb - baseline->residentKb) / double(baseline->residentKb);
        descriptors = end->descriptors - baseline->descriptors;
        threads = end->threads - baseline->threads;
        if (growth > profile.memoryGrowthGoal)
            missed << QStringLiteral("resident memory grew %1 %").arg(growth, 0, 'f', 1);
        if (descriptors != 0)
            missed << QStringLiteral("descriptors ended %1 from where they began").arg(descriptors);
        if (threads != 0)
            missed << QStringLiteral("threads ended %1 from where they began").arg(threads);
    }
    if (interrupted)
        missed << QStringLiteral("interrupted");
    for (const QString &goal : missed)
        Out() << "missed: " << goal << Qt::endl;

    const int lost = tally.itemsLost + tally.billsLost, doubled = tally.itemsDoubled + tally.billsDoubled;
    QString result = QStringLiteral("soak: %1 items, %2 bills, %3 lost, %4 duplicated, memory %5 %, "
                                    "descriptors %6, threads %7")
                         .arg(tally.items)
                         .arg(tally.bills)
                         .arg(lost)
                         .arg(doubled)
                         .arg(QString::asprintf("%+.1f", growth))
                         .arg(QString::asprintf("%+d", descriptors))
                         .arg(QString::asprintf("%+d", threads));
    if (day)
        result += QStringLiteral(", p95 card ms %1").arg(day->CardP95(), 0, 'f', 1);
    QFile line(work + QStringLiteral("/result.txt"));
    if (!line.open(QIODevice::WriteOnly) || line.write(result.toUtf8() + '\n') < 0)
        throw std::runtime_error("cannot write the result");
    return lost == 0 && doubled == 0 && missed.isEmpty() ? 0 : 1;
}

// Old cards for the pruner, once the program has made the display's tables.
void WriteOldHistory(SoakRun &run, const InstallRoot &root)
{
    Datasets db;
    ConnectLikeTheProgram(db, root);
    const QDeadlineTimer deadline(1min);
    for (;;) {
        try {
            WriteOldCards(db.Logon, kOldCards);
            run.Event(QStringLiteral("%1 cards from before the history kept written").arg(kOldCards));
            return;
        } catch (const std::exception &) {
            if (deadline.hasExpired())
                throw;
            std::this_thread::sleep_for(1s);
        }
    }
}

ScreenPlan ScreensOf(const InstallRoot &root)
{
    ScreenPlan plan;
    plan.screens = kScreens;
    plan.port = ReadMonitorSettings(root).port;
    QFile code(root.Path(QStringLiteral("monitor-pairing.conf")));
    const QDeadlineTimer deadline(30s); // made when the program starts
    while (code.size() == 0 && !deadline.hasExpired())
        std::this_thread::sleep_for(100ms);
    if (!code.open(QIODevice::ReadOnly) || (plan.pairingCode = QString::fromLatin1(code.readAll()).trimmed()).isEmpty())
        throw std::runtime_error("the program made no pairing code for the screens");
    return plan;
}

void PauseReports(SoakRun &run, KitchenScreens *screens, const std::function<qint64()> &pid)
{
    if (!screens)
        return;
    screens->PauseReports(true);
    run.Event(QStringLiteral("times report not asked for %1 s").arg(kReportsPaused.count()));
    run.For(kReportsPaused, pid);
}

int Soak(const QString &work, double minutes, const Profile &profile)
{
    const QString root = work + QStringLiteral("/root");
    QDir(work).removeRecursively();
    QDir().mkpath(root);
    SoakRun run(work, milliseconds(qint64(minutes * 60000)), profile);

    test::PrivateFirebird server;
    test::PrivateCups::ForThisProcess();
    test::EscPosPrinter receipts, kitchen1, kitchen2;
    MakeInstallation(root, server, Printing(receipts, kitchen1, kitchen2), QStringLiteral("SOAK"));
    const InstallRoot installation(root);

    ProgramUnderTest program(QStringLiteral(VANTRO_INTERFACE), root, work);
    const auto pid = [&] { return program.Pid(); };
    program.Start();
    run.Event(QStringLiteral("program started (pid %1)").arg(program.Pid()));
    std::unique_ptr<KitchenScreens> screens;
    if (profile.day) {
        WriteOldHistory(run, installation);
        screens = std::make_unique<KitchenScreens>(ScreensOf(installation));
        screens->Start();
        run.Event(QStringLiteral("%1 kitchen screens on station 3").arg(kScreens));
    }
    const ServicePlan plan = PlanFor(minutes, 20, profile);
    DinnerService service(installation, plan);
    service.Start();
    run.Event(QStringLiteral("%1 phones: %2 items and %3 bills each")
                  .arg(plan.phones)
                  .arg(plan.itemsPerPhone)
                  .arg(plan.billsPerPhone));
    // The client library has taken SIGINT and SIGTERM by now; a stop ends the run early, cleanly.
    std::signal(SIGINT, [](int) { interrupted = true; });
    std::signal(SIGTERM, [](int) { interrupted = true; });

    // Faults come at their points of the service, which began after the setup.
    const milliseconds opened(qint64(run.Seconds() * 1000));
    const Timeline &at = run.Plan();
    run.Until(opened + at.ProgramKill(), pid);
    KillMidCycle(run, program);
    run.For(kProgramDown, pid);
    program.Start();
    run.Event(QStringLiteral("program restarted (pid %1)").arg(program.Pid()));

    run.Until(opened + at.ServerKill(), pid);
    server.Kill();
    run.Event(QStringLiteral("database server killed"));
    run.For(kServerDown, pid);
    server.Start();
    run.Event(QStringLiteral("database server restarted"));

    QuietProbe probe(installation);
    run.Until(opened + at.Lull(), pid);
    service.Pause(true);
    run.Event(QStringLiteral("lull: the phones wait"));
    PauseReports(run, screens.get(), pid);
    const std::optional<ProcessSample> baseline = QuietSample(run, probe, program, 3min, QStringLiteral("baseline"));
    if (screens)
        screens->PauseReports(false);
    service.Pause(false);
    run.Event(QStringLiteral("service goes on"));

    run.Until(opened + at.PrinterFailure(), pid);
    kitchen1.SetMode(test::EscPosPrinter::Mode::Refusing);
    run.Event(QStringLiteral("kitchen printer 1 refuses"));
    run.For(at.PrinterOutage(), pid);
    kitchen1.SetMode(test::EscPosPrinter::Mode::Ready);
    run.Event(QStringLiteral("kitchen printer 1 is back"));

    const QDeadlineTimer late(opened + at.length - milliseconds(qint64(run.Seconds() * 1000)) + 5min);
    while (!service.Done() && !late.hasExpired() && run.For(1s, pid)) {
    }
    run.Event(service.Done() ? QStringLiteral("every table served") : QStringLiteral("phones still busy: stopped"));
    service.Stop();
    PauseReports(run, screens.get(), pid);
    const std::optional<ProcessSample> end = QuietSample(run, probe, program, 3min, QStringLiteral("end"));
    run.Sample(program.Pid());
    std::optional<DayFigures> day;
    if (screens) {
        screens->Stop();
        day = CountDay(plan, service, *screens, kScreens);
        day->oldCards = kOldCards;
        day->oldCardsLeft = OldCardsLeft(probe.Databases().Logon);
        if (!day->WriteCards(work + QStringLiteral("/cards.csv")))
            throw std::runtime_error("cannot write the cards' times");
    }
    const int exitCode = program.Terminate();
    run.Event(QStringLiteral("program stopped (SIGTERM): exit code %1").arg(exitCode));

    const Tally tally = Count(service.Items(), service.Bills(),
                              Printouts{kitchen1.Jobs(), kitchen2.Jobs(), receipts.Jobs()}, probe.Databases().Logon,
                              probe.Databases().LogonP);
    return Judge(work, minutes, plan, profile, tally, service.WriteFailures(), exitCode, baseline, end, day);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A compressed dinner service for the program in service mode."));
    parser.addHelpOption();
    const QCommandLineOption work(QStringLiteral("work"), QStringLiteral("Folder for the run (emptied first)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption minutes(QStringLiteral("minutes"), QStringLiteral("Length of the service."),
                                     QStringLiteral("MINUTES"), QStringLiteral("15"));
    const QCommandLineOption day(QStringLiteral("day"),
                                 QStringLiteral("A whole day in the length: rushes, a slow afternoon, eight "
                                                "kitchen screens, the times report, old history pruned."));
    parser.addOptions({work, minutes, day});
    parser.process(app);
    bool ok = false;
    const double length = parser.value(minutes).toDouble(&ok);
    if (!parser.isSet(work) || !ok || length < 1) {
        QTextStream(stderr) << "Give --work DIR and --minutes of at least 1.\n\n" << parser.helpText();
        return 2;
    }
    try {
        return Soak(QFileInfo(parser.value(work)).absoluteFilePath(), length, parser.isSet(day) ? kDay : kDinner);
    } catch (const std::exception &error) {
        QTextStream(stderr) << "vantro-soak: " << error.what() << '\n';
        return 2;
    }
}
