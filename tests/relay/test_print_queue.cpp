// The print queue with real parts: ports that fail in the ways devices do,
// CUPS queues that are disabled or reject jobs, a printer that is gone. In
// every case the items are relayed, the ticket waits visibly and comes out
// once its destination works again, marked as a reprint when it may have come
// out before.
#include "config/config_files.h"
#include "config/line_file.h"
#include "config/regional.h"
#include "config/text_codec.h"
#include "print/printer_check.h"
#include "print/qt_print_system.h"
#include "relay/print_queue.h"
#include "relay/print_queue_window.h"
#include "testkit/cups_queue.h"
#include "testkit/escpos_printer.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"
#include "upgrade/own_objects.h"

#include <QDeadlineTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vantro;
using namespace vantro::test;

namespace {

// What came out of a printer: connections that printed lines, not the checks.
QList<EscPosPrinter::Job> Printed(const EscPosPrinter &printer)
{
    QList<EscPosPrinter::Job> printed = printer.Jobs();
    printed.removeIf([](const EscPosPrinter::Job &job) { return job.lines.isEmpty(); });
    return printed;
}

QString WaitingSummary(RelayFixture &relay)
{
    QStringList lines;
    for (const QueuedDestination &destination : PrintQueueSummary(relay.datasets.Logon, relay.relay.owner))
        lines << QStringLiteral("%1|%2|%3")
                     .arg(destination.destination)
                     .arg(destination.waiting)
                     .arg(destination.lastError);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<TestDatabases> shared; // made once for the rows of a long table

    // The shared databases, emptied of what an earlier row left.
    RelayDatabases EmptiedDatabases()
    {
        if (!shared) {
            shared = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        } else {
            for (const char *table : {"fila_impressao", "mesa", "cabmesa", "vendedor"})
                TestDatabases::Exec(shared->datasets.Logon, QStringLiteral("delete from %1").arg(table));
            TestDatabases::Exec(shared->datasets.LogonP, QStringLiteral("delete from mesa"));
            QFile::remove(InstallRoot(shared->Root()).Bares(QStringLiteral("pedido.INI")));
        }
        return {shared->MainDatabase(), shared->HandheldDatabase(), shared->Root()};
    }

    // "stalled": answers the status query, then reads nothing more.
    static EscPosPrinter::Condition Fault(const QString &fault)
    {
        EscPosPrinter::Condition condition;
        condition.paperOut = fault == QLatin1String("paper out");
        condition.stopsReadingAfterStatus = fault == QLatin1String("stalled");
        return condition;
    }

    // Kitchen 1 on the primary, its backup on the other simulated printer.
    static void RouteWithBackup(RelayFixture &relay, const EscPosPrinter &primary, const EscPosPrinter &backup,
                                const QString &options)
    {
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = primary.Uri(options);
        relay.settings.backupDestinations[1] = QStringLiteral("Informar Porta");
        relay.settings.backupPortPaths[1] = backup.Uri(options);
    }
    // A printer that has printed before: what it can answer is known.
    static void KnownPrinter(const QString &uri)
    {
        QVERIFY(
            CheckDestination(MakeDestination(QStringLiteral("Informar Porta"), uri), std::chrono::seconds(1)).answers);
    }
    static int EnvironmentOr(const char *name, int fallback)
    {
        const int value = qEnvironmentVariableIntValue(name);
        return value > 0 ? value : fallback;
    }
    static void OneItem(RelayFixture &relay)
    {
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Feijoada", "44"});
    }

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }
    void cleanupTestCase() { shared.reset(); }

    void portFaults_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addRow("missing folder") << folder.filePath(QStringLiteral("none/lpt1"));
        QTest::addRow("device that refuses the write") << QStringLiteral("/dev/full");
        const QString fifo = folder.filePath(QStringLiteral("fifo"));
        mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::addRow("named pipe with no reader") << fifo;
    }
    void portFaults()
    {
        QFETCH(QString, port);
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        OneItem(relay);

        relay.cycle.Run();
        relay.cycle.Run(); // tried again, still failing

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select codigo from mesa"), QStringList{"44"});
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.startsWith(QStringLiteral("Informar Porta|1|")) && summary.size() > 17, qPrintable(summary));

        // Corrected: the waiting ticket follows its selector and comes out
        // once, unmarked: no attempt put a byte out.
        const QString good = folder.filePath(QStringLiteral("good-%1").arg(QTest::currentDataTag()));
        relay.settings.portPaths[1] = good;
        relay.cycle.Run();
        const QStringList printed = QString::fromLatin1(ReadBytes(good)).split(QStringLiteral("\r\n"));
        QCOMPARE(printed.first(), QStringLiteral("PEDIDO       :1"));
        QCOMPARE(relay.MainRows("select estado, porta from fila_impressao"), QStringList{"IMPRESSO|" + good});
    }

    // A ticket is sent from what the cycle holds: between the kitchen commit
    // and the send nothing reaches the main database, the queue is never
    // read, and what the send did is written in one statement.
    void ticketSentFromTheCycle()
    {
        RelayFixture relay;
        OneItem(relay);
        relay.cycle.Run(); // the first cycle also reads what an earlier run left
        relay.Item({2, "000012", 1, 1, "Pudim", "45"});
        QStringList main;
        int sentAt = -1, committedAt = -1;
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        relay.relay.onStep = [&](RelayStep step) {
            if (step == RelayStep::Committed)
                committedAt = int(main.size());
            if (step == RelayStep::TicketSent)
                sentAt = int(main.size());
        };

        relay.cycle.Run();

        QCOMPARE(relay.viewer.shown.size(), 2);
        QCOMPARE(relay.viewer.shown[1].lines.first(), QStringLiteral("PEDIDO       :2")); // unmarked
        QVERIFY2(committedAt >= 0 && sentAt == committedAt, qPrintable(main.join('\n')));
        QCOMPARE(main.mid(sentAt).size(), 1);
        QVERIFY2(main.filter("FILA_IMPRESSAO").filter(QRegularExpression("^select")).isEmpty(),
                 qPrintable(main.join('\n')));
        QCOMPARE(relay.MainRows("select estado, tentativas, copia_possivel, erro from fila_impressao"),
                 QStringList{"IMPRESSO|1|S|"});
    }

    // Tickets for a destination that keeps failing wait in order: one try
    // per cycle reads only the oldest one's text; a ticket queued meanwhile
    // waits behind it, its claim taken back, and once the destination works
    // both come out in order, unmarked: nothing went out before.
    void waitingTicketsKeepTheirOrder()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = QStringLiteral("/dev/full");
        OneItem(relay);
        relay.cycle.Run();
        relay.Item({2, "000012", 1, 1, "Pudim", "45"});
        QStringList main;
        relay.datasets.Logon.SetStatementObserver([&](const QString &sql) { main << sql; });
        relay.cycle.Run();
        QCOMPARE(main.filter("TEXTO from FILA_IMPRESSAO").size(), 2); // the oldest, before and after the commit
        QCOMPARE(relay.MainRows("select pedido, estado, tentativas, copia_possivel from fila_impressao order by id"),
                 (QStringList{"1|FILA|3|N", "2|FILA|0|N"}));

        relay.settings.destinations[1] = QStringLiteral("Visualizar"); // corrected: its tickets follow
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 2);
        QCOMPARE(relay.viewer.shown[0].lines.first(), QStringLiteral("PEDIDO       :1"));
        QCOMPARE(relay.viewer.shown[1].lines.first(), QStringLiteral("PEDIDO       :2"));
        QCOMPARE(relay.MainRows("select pedido, estado from fila_impressao"), QStringList{"2|IMPRESSO"});
    }

    // A disabled queue holds the job: not a failure, but shown as stopped;
    // a queue that rejects jobs is a failure. Both print once they work,
    // unmarked: the held job printed once, the rejected one never came out.
    void cupsFaults_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("shown");
        QTest::addRow("disabled") << "cupsdisable"
                                  << "cupsenable"
                                  << "parada";
        QTest::addRow("rejecting") << "cupsreject"
                                   << "cupsaccept"
                                   << "Falha";
    }
    void cupsFaults()
    {
        QFETCH(QString, stop);
        QFETCH(QString, resume);
        QFETCH(QString, shown);
        CupsQueue queue(QStringLiteral("VANTRO_QUEUE_") + stop);
        QVERIFY(queue.Created());
        QCOMPARE(Run(stop, {queue.Name()}), 0);
        QtPrintSystem printers;
        RelayFixture relay(&printers);
        relay.settings.destinations[1] = queue.Name();
        OneItem(relay);

        relay.cycle.Run();
        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"1"});
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.startsWith(queue.Name() + QStringLiteral("|1|")), qPrintable(summary));
        QVERIFY2(summary.contains(shown), qPrintable(summary));

        QCOMPARE(Run(resume, {queue.Name()}), 0);
        relay.cycle.Run();
        const QString text = queue.WaitForText();
        QVERIFY2(text.contains(QStringLiteral("FEIJOADA")), qPrintable(text));
        QVERIFY2(!text.contains(ReprintLine), qPrintable(text));
        // The scheduler reports the job done in its own time: the cycle
        // follows it until then.
        const QDeadlineTimer deadline(30000);
        while (!relay.MainRows("select estado from fila_impressao").contains("IMPRESSO") && !deadline.hasExpired()) {
            QTest::qWait(100);
            relay.cycle.Run();
        }
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});
    }

    // A printer that is gone: the default one prints the ticket and the
    // queue says so; with no default printer the ticket waits.
    void missingPrinter()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("COZINHA REMOVIDA");
        relay.printers.names = {QStringLiteral("CAIXA")};
        OneItem(relay);
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 0);
        QVERIFY2(WaitingSummary(relay).contains(QStringLiteral("não há impressora padrão")),
                 qPrintable(WaitingSummary(relay)));

        relay.printers.defaultName = QStringLiteral("CAIXA");
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 1);
        QCOMPARE(relay.printers.jobs[0].printer, QStringLiteral("CAIXA"));
        QCOMPARE(relay.printers.jobs[0].lines.first(), QStringLiteral("PEDIDO       :1")); // nothing printed before
        QVERIFY2(WaitingSummary(relay).contains(QStringLiteral("enviado para a impressora padrão \"CAIXA\"")),
                 qPrintable(WaitingSummary(relay)));
    }

    // A job the printer ends up cancelling is sent again, marked.
    void cancelledJobIsSentAgain()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("COZINHA");
        relay.printers.names = {QStringLiteral("COZINHA")};
        relay.printers.states[1] = {PrintSystem::JobState::Phase::Failed, false, QStringLiteral("cancelado")};
        OneItem(relay);
        relay.cycle.Run(); // sent as job 1
        relay.cycle.Run(); // job 1 cancelled: back in the queue, not tried again this cycle
        relay.cycle.Run(); // sent as job 2, which prints
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 2);
        QCOMPARE(relay.printers.jobs[1].lines.first(), ReprintLine);
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});
    }

    // The reprint mark after each kind of failed attempt on a network
    // printer: none where no byte of the ticket left, from the first attempt
    // that may have put a copy out on.
    void reprintMark_data()
    {
        QTest::addColumn<QStringList>("attempts");
        QTest::addColumn<bool>("marked");
        QTest::addRow("refused connection") << QStringList{"refused"} << false;
        QTest::addRow("paper out reported before sending") << QStringList{"paper out"} << false;
        QTest::addRow("refused twice") << QStringList{"refused", "refused"} << false;
        QTest::addRow("stopped reading the ticket") << QStringList{"stalled"} << true;
        QTest::addRow("stopped reading, then refused") << QStringList{"stalled", "refused"} << true;
        QTest::addRow("paper out, then stopped reading") << QStringList{"paper out", "stalled"} << true;
    }
    void reprintMark()
    {
        QFETCH(QStringList, attempts);
        QFETCH(bool, marked);
        EscPosPrinter printer;
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = printer.Uri(QStringLiteral("escpos&timeout=1"));
        KnownPrinter(relay.settings.portPaths[1]);
        OneItem(relay);
        for (const QString &attempt : attempts) {
            printer.SetCondition(Fault(attempt));
            printer.SetMode(attempt == QLatin1String("refused") ? EscPosPrinter::Mode::Refusing
                                                                : EscPosPrinter::Mode::Ready);
            relay.cycle.Run();
            QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"FILA"});
        }
        printer.SetCondition({});
        printer.SetMode(EscPosPrinter::Mode::Ready);
        relay.cycle.Run();
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});
        const QList<EscPosPrinter::Job> printed = Printed(printer);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed[0].lines.first() == ReprintLine, marked);
    }

    // A kitchen printer of each kind, as a kitchen has it (it has printed
    // before), through each fault and then healed: the ticket comes out
    // whole exactly once, marked only where an earlier try may have put part
    // of it out; while the printer fails the row waits with the reason,
    // never counted printed while the printer read nothing; and no copy
    // follows once it printed.
    void everyTicketOnce_data()
    {
        QTest::addColumn<bool>("confirms"); // else it answers the status only
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("whileFailing"); // ESTADO|ERRO of the row; %1 the port
        for (const bool confirms : {true, false}) {
            const auto row = [&](const char *fault) -> QTestData & {
                return QTest::addRow("%s, %s", confirms ? "confirms" : "status only", fault) << confirms << fault;
            };
            row("online") << false << "IMPRESSO|";
            row("paper out") << false << "FILA|Impressora sem papel (%1)";
            row("cover open") << false << "FILA|Tampa da impressora aberta (%1)";
            row("off") << false << "FILA|Impressora ocupada ou recusando conexões (%1)";
            row("paper near end") << false << "IMPRESSO|Pouco papel na impressora";
            row("stalled after answering") << false << "FILA|Impressora não responde (%1)";
            row("dropped mid-ticket") << true << "FILA|Falha ao ler de %1: a impressora encerrou a conexão";
            row("gone from the network") << false << "FILA|Impressora desligada ou fora da rede (%1)";
        }
    }
    void everyTicketOnce()
    {
        QFETCH(bool, confirms);
        QFETCH(QString, fault);
        QFETCH(bool, marked);
        QFETCH(QString, whileFailing);
        EscPosPrinter printer(confirms ? EscPosPrinter::Kind::Confirms : EscPosPrinter::Kind::StatusOnly);
        RelayFixture relay(EmptiedDatabases());
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = printer.Uri(QStringLiteral("escpos&timeout=1"));
        OneItem(relay);
        relay.cycle.Run();
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});

        printer.Inflict(fault);
        relay.Item({2, "000012", 1, 1, "Pudim", "45"});
        relay.cycle.Run();
        relay.cycle.Run();
        const QString rowWhileFailing =
            relay.MainRows("select estado, erro from fila_impressao where pedido = '2'").value(0);
        QCOMPARE(rowWhileFailing, whileFailing.arg(printer.Uri()));

        printer.Inflict(QStringLiteral("online"));
        for (int cycle = 0; cycle < 3; ++cycle)
            relay.cycle.Run();
        QCOMPARE(relay.MainRows("select estado from fila_impressao where pedido = '2'"), QStringList{"IMPRESSO"});
        // Whole copies end with the cut; a connection dropped mid-ticket put out its first lines only.
        QList<EscPosPrinter::Job> copies;
        int partial = 0;
        for (const EscPosPrinter::Job &job : Printed(printer)) {
            if (!job.lines.contains(QStringLiteral("PEDIDO       :2")))
                continue;
            if (job.cuts.isEmpty())
                ++partial;
            else
                copies << job;
        }
        qInfo("%s: %lld whole copy(ies), %d partial, %s; while failing \"%s\"", QTest::currentDataTag(),
              qlonglong(copies.size()), partial, copies.value(0).lines.value(0) == ReprintLine ? "marked" : "unmarked",
              qPrintable(rowWhileFailing));
        QCOMPARE(copies.size(), 1);
        QCOMPARE(copies[0].lines.first() == ReprintLine, marked);
        QCOMPARE(partial > 0, marked);
    }

    // A kitchen printer with a backup: its ticket goes to the backup, headed
    // for the primary, at once when nothing went out, after the failover
    // time when the primary took bytes and stalled. Once the primary answers,
    // the next ticket prints there; no ticket prints on both.
    void failover_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("marked");
        QTest::addRow("paper out") << "paper out" << false;
        QTest::addRow("refused connection") << "refused" << false;
        QTest::addRow("stalled printer") << "stalled" << true;
    }
    void failover()
    {
        QFETCH(QString, fault);
        QFETCH(bool, marked);
        EscPosPrinter primary, backup;
        RelayFixture relay;
        RouteWithBackup(relay, primary, backup, QStringLiteral("escpos&timeout=1"));
        relay.settings.failoverSeconds = QStringLiteral("1");
        KnownPrinter(relay.settings.portPaths[1]);
        primary.SetCondition(Fault(fault));
        primary.SetMode(fault == QLatin1String("refused") ? EscPosPrinter::Mode::Refusing : EscPosPrinter::Mode::Ready);
        OneItem(relay);
        relay.cycle.Run();
        if (marked) { // the first attempt may have put it out: failover waits for the failover time
            QCOMPARE(Printed(backup).size(), 0);
            relay.clock.moment = relay.clock.moment.addMSecs(999);
            relay.cycle.Run();
            QCOMPARE(Printed(backup).size(), 0);
            relay.clock.moment = relay.clock.moment.addMSecs(1);
            relay.cycle.Run();
        }
        QTRY_COMPARE(Printed(backup).size(), 1);
        const QStringList lines = Printed(backup)[0].lines;
        QCOMPARE(lines.mid(0, 2), (QStringList{BackupLine, "Principal: " + primary.Uri()}));
        QCOMPARE(lines[2] == ReprintLine, marked);
        QVERIFY(lines.contains(QStringLiteral("PEDIDO       :1")));
        QCOMPARE(relay.MainRows("select estado, reserva from fila_impressao"),
                 QStringList{"IMPRESSO|" + primary.Uri()});

        // Back on: the next ticket prints on the primary, the first one not again.
        primary.SetCondition({});
        primary.SetMode(EscPosPrinter::Mode::Ready);
        relay.Item({2, "000012", 1, 1, "Pudim", "45"});
        relay.cycle.Run();
        relay.cycle.Run();
        QTRY_COMPARE(Printed(primary).size(), 1);
        QCOMPARE(Printed(primary)[0].lines.first(), QStringLiteral("PEDIDO       :2"));
        QCOMPARE(Printed(backup).size(), 1);
    }

    // Paper out on an idle printer reaches the print list within one check
    // interval, with nothing waiting and no ticket sent.
    void idlePrinterStateListed()
    {
        EscPosPrinter printer;
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = printer.Uri(QStringLiteral("escpos&timeout=1"));
        relay.settings.checkSeconds = QStringLiteral("1");
        relay.cycle.Run();
        relay.relay.printQueueMayHoldJobs = false;
        printer.SetCondition(Fault(QStringLiteral("paper out")));
        const auto listed = [&] {
            for (const QueuedDestination &d :
                 PrintQueueSummary(relay.datasets.Logon, relay.relay.owner, &relay.relay.printerMonitor))
                if (d.printerState == QLatin1String("sem papel") && d.waiting == 0)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), 1000 + 2000);
        QVERIFY(relay.relay.printQueueMayHoldJobs); // so the window reads the list again
    }

    // The primary switched off and on while tickets come in: each printed
    // once, on the primary or the backup, soon after its commit, none
    // marked. VANTRO_FAILOVER_TICKETS and VANTRO_FAILOVER_TOGGLE_S scale it
    // (200 and 20 for the full run; see the README).
    void primarySwitchedOffAndOn()
    {
        const int tickets = EnvironmentOr("VANTRO_FAILOVER_TICKETS", 20);
        const int toggleMs = 1000 * EnvironmentOr("VANTRO_FAILOVER_TOGGLE_S", 2);
        const int spacingMs = 5 * toggleMs / tickets + 1; // tickets over five switchings
        EscPosPrinter primary, backup;
        RelayFixture relay;
        RouteWithBackup(relay, primary, backup, QStringLiteral("escpos"));
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));

        using Clock = std::chrono::steady_clock;
        QHash<QString, Clock::time_point> committed;
        const Clock::time_point start = Clock::now();
        bool off = false;
        const auto toggle = [&] {
            const bool shouldBeOff = (Clock::now() - start) / std::chrono::milliseconds(toggleMs) % 2 == 1;
            if (shouldBeOff != off)
                primary.SetMode(shouldBeOff ? EscPosPrinter::Mode::Refusing : EscPosPrinter::Mode::Ready);
            off = shouldBeOff;
        };
        for (int n = 1; n <= tickets; ++n) {
            toggle();
            relay.Item({n, "000012", 1, 1, QStringLiteral("Prato %1").arg(n), QString::number(n)});
            committed.insert(QString::number(n), Clock::now());
            relay.cycle.Run();
            QTest::qWait(spacingMs);
        }
        const QDeadlineTimer deadline(30000);
        while (relay.MainRows("select count(*) from fila_impressao where estado <> 'IMPRESSO'") != QStringList{"0"}
               && !deadline.hasExpired()) {
            toggle();
            relay.cycle.Run();
            QTest::qWait(200);
        }

        QHash<QString, int> printed;
        Clock::duration slowest{};
        for (EscPosPrinter *printer : {&primary, &backup}) {
            for (const EscPosPrinter::Job &job : Printed(*printer)) {
                const QStringList orders = job.lines.filter(QStringLiteral("PEDIDO       :"));
                if (orders.isEmpty())
                    continue;
                QVERIFY2(!job.lines.contains(ReprintLine), qPrintable(job.lines.join('\n')));
                const QString order = orders.first().mid(14);
                ++printed[order];
                slowest = std::max(slowest, job.closed - committed.value(order));
            }
        }
        QCOMPARE(printed.size(), tickets);
        for (auto it = printed.begin(); it != printed.end(); ++it)
            QVERIFY2(it.value() == 1,
                     qPrintable(QStringLiteral("pedido %1 impresso %2 vezes").arg(it.key()).arg(it.value())));
        qInfo("%d tickets, slowest %lld ms from commit to printed", tickets,
              qlonglong(std::chrono::duration_cast<std::chrono::milliseconds>(slowest).count()));
        QVERIFY(slowest < std::chrono::seconds(15));
    }

    // A queue made before its later columns: they are added when the relay
    // attaches, its rows kept; a ticket tried before then still counts as
    // one that may have come out.
    void olderQueueKeepsItsTickets()
    {
        RelayFixture relay;
        relay.Main("drop table FILA_IMPRESSAO");
        relay.Main("CREATE TABLE FILA_IMPRESSAO (ID INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
                   "ORIGEM VARCHAR(250) NOT NULL, CRIADO TIMESTAMP DEFAULT CURRENT_TIMESTAMP, TIPO VARCHAR(1), "
                   "SELETOR INTEGER, DESTINO VARCHAR(250), PORTA VARCHAR(300), PEDIDO VARCHAR(20), MESA VARCHAR(30), "
                   "FONTE VARCHAR(60), TAMANHO INTEGER, TEXTO BLOB SUB_TYPE TEXT, ESTADO VARCHAR(10) NOT NULL, "
                   "TENTATIVAS INTEGER DEFAULT 0 NOT NULL, IMPRESSORA VARCHAR(250), TRABALHO INTEGER, "
                   "ERRO VARCHAR(1000))");
        relay.Main("insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PEDIDO, MESA, TEXTO, ESTADO, "
                   "TENTATIVAS) values ('"
                   + QString::fromUtf8(relay.relay.owner)
                   + "', 'C', 1, 'Visualizar', '7', '12', 'PEDIDO       :7', 'FILA', 1)");
        QCOMPARE(EnsureOwnObjects(relay.datasets), QStringList{});
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 1);
        QCOMPARE(relay.viewer.shown[0].lines, (QStringList{ReprintLine, "PEDIDO       :7"}));
        QCOMPARE(relay.MainRows("select estado, copia_possivel, reserva from fila_impressao"),
                 QStringList{"IMPRESSO|S|"});
    }

    // The window's actions: reprint the last ticket of a destination, discard
    // what waits for one that will not come back.
    void reprintAndDiscard()
    {
        RelayFixture relay;
        relay.settings.destinations = {"Nao Imprimir", "Visualizar", "Informar Porta", "Nao Imprimir", "Nao Imprimir"};
        relay.settings.portPaths[2] = QStringLiteral("/dev/full");
        OneItem(relay);
        relay.Item({2, "000012", 1, 2, "Pudim", "45"});
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 1);

        QVERIFY(ReprintLastJob(relay.datasets.Logon, relay.relay.owner, "Visualizar", QString()));
        relay.relay.printQueueMayHoldJobs = true;
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 2);
        QCOMPARE(relay.viewer.shown[1].lines.mid(1), relay.viewer.shown[0].lines);
        QCOMPARE(relay.viewer.shown[1].lines.first(), ReprintLine);

        QCOMPARE(DiscardWaitingJobs(relay.datasets.Logon, relay.relay.owner, "Informar Porta", "/dev/full"), 1);
        QCOMPARE(relay.MainRows("select destino, estado from fila_impressao order by id"),
                 QStringList{"Visualizar|IMPRESSO"});
    }

    // One table, waiter and slot with 1,000 items: a ticket far beyond the
    // 64 KB a statement may hold. Relayed in one cycle, each item once, the
    // ticket printed whole and once.
    void thousandItemGroup()
    {
        RelayFixture relay;
        const QString port = folder.filePath(QStringLiteral("mil-itens.txt"));
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Handheld(QStringLiteral(
            "insert into mesa (id,mesa,cozinha,imp,vend,nomep,quant,codigo,valor,texto) "
            "with recursive n as (select 1 as i from rdb$database union all select i + 1 from n where i < 1000) "
            "select i, '000012', '9', 1, 1, 'FEIJÃO D''ÁGUA ' || i, 1, i, '4.50', 'sem sal, bem passado' from n"));

        relay.cycle.Run();
        relay.cycle.Run(); // nothing left to relay or print

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*), count(distinct nomep) from mesa"), QStringList{"1000|1000"});
        QCOMPARE(relay.HandheldRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.MainRows("select estado, tentativas from fila_impressao"), QStringList{"IMPRESSO|1"});
        const QByteArray bytes = ReadBytes(port);
        QVERIFY2(bytes.size() > 65535, qPrintable(QString::number(bytes.size())));
        QStringList printed = DecodeAnsi(bytes).split(QStringLiteral("\r\n")).filter(QStringLiteral("FEIJÃO"));
        QStringList expected;
        for (int item = 1; item <= 1000; ++item)
            expected << QStringLiteral("FEIJÃO D'ÁGUA %1").arg(item);
        printed.sort();
        expected.sort();
        QCOMPARE(printed, expected);
    }

    // A damaged settings file: one 5 MB line. The destination it spoils is
    // refused, its ticket waits with the reason; the items are relayed and
    // the other destinations print. Corrected, the ticket goes out, never
    // marked as a reprint: it was never tried.
    void damagedSettingsFile_data()
    {
        const QByteArray huge(5 * 1024 * 1024, 'A');
        QList<QByteArray> lines(19);
        lines[4] = "Visualizar";
        QTest::addColumn<QByteArray>("file");
        lines[1] = huge;
        QTest::addRow("destination") << lines.join("\r\n");
        lines[1] = "Informar Porta";
        lines[15] = huge;
        QTest::addRow("port path") << lines.join("\r\n");
    }
    void damagedSettingsFile()
    {
        QFETCH(QByteArray, file);
        RelayFixture relay;
        relay.printers.names = {QStringLiteral("CAIXA")};
        relay.printers.defaultName = QStringLiteral("CAIXA");
        const QString settingsFile = relay.root.Bares(QStringLiteral("ImpPalm.INI"));
        WriteBytes(settingsFile, file);
        ApplyPrinterSettings(ReadLineFile(settingsFile).lines, relay.settings);
        OneItem(relay);
        relay.Item({2, "000012", 1, 2, "Pudim", "45"});

        relay.cycle.Run();
        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"2"});
        QCOMPARE(relay.HandheldRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.viewer.shown.size(), 1);
        QVERIFY(relay.printers.jobs.isEmpty()); // not the default printer either
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.contains(QStringLiteral("|1|")) && summary.contains(QStringLiteral("recusado")),
                 qPrintable(summary));

        const QString port = folder.filePath(QStringLiteral("corrected-") + QTest::currentDataTag());
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.cycle.Run();
        const QString printed = QString::fromLatin1(ReadBytes(port));
        QVERIFY2(printed.contains(QStringLiteral("FEIJOADA")), qPrintable(printed));
        QVERIFY(!printed.contains(ReprintLine));
        QCOMPARE(relay.MainRows("select count(*) from fila_impressao where estado <> 'IMPRESSO'"), QStringList{"0"});
    }

    // What the routing lets through fits the queue's columns.
    void routingFitsTheQueue()
    {
        RelayFixture relay;
        QCOMPARE(relay.MainRows("select trim(rf.rdb$field_name), f.rdb$character_length from rdb$relation_fields rf "
                                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                                "rf.rdb$relation_name = 'FILA_IMPRESSAO' and rf.rdb$field_name in ('DESTINO', 'PORTA') "
                                "order by 1"),
                 (QStringList{QStringLiteral("DESTINO|%1").arg(kQueuedDestinationWidth),
                              QStringLiteral("PORTA|%1").arg(kQueuedPortWidth)}));
    }
};

QTEST_MAIN(TestPrintQueue)
#include "test_print_queue.moc"
