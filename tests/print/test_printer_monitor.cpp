// Printers watched while idle: a simulated ESC/POS printer's trouble is seen
// within one check interval and logged once, without any ticket sent, and
// what it confirms is learned at its first check. (How each status answer
// reads, cover open and little paper included: the status table of
// test_port_parsing.)
#include "print/printer_monitor.h"
#include "testkit/escpos_printer.h"
#include "testkit/log_lines.h"

#include <QTest>

#include <atomic>

using namespace vantro;
using namespace vantro::test;

Q_DECLARE_METATYPE(vantro::PrinterCheck)

class TestPrinterMonitor : public QObject {
    Q_OBJECT

    static constexpr std::chrono::milliseconds kInterval{500};
    // One interval, plus the bound of the check that sees it.
    static constexpr int kSeenWithinMs = 500 + 2000;

private slots:
    void stateSeenWithinOneInterval_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("state");
        QTest::addRow("paper out") << "paper out"
                                   << "sem papel";
        QTest::addRow("switched off") << "off"
                                      << "desligada";
        QTest::addRow("reads nothing after the status") << "stalled"
                                                        << "parada";
    }
    void stateSeenWithinOneInterval()
    {
        QFETCH(QString, fault);
        QFETCH(QString, state);
        EscPosPrinter printer;
        const QString port = printer.Uri(QStringLiteral("escpos&timeout=1"));
        const Destination destination = MakeDestination(QStringLiteral("Informar Porta"), port);
        const QString key = PrinterMonitor::Key(destination.text, destination.portText);
        const LogLineCounter stateLines(QStringLiteral("impressora ")); // outlives the monitor's thread
        PrinterMonitor monitor;
        std::atomic<int> changes{0};
        monitor.OnChange([&] { ++changes; });
        monitor.Watch({destination, MakeDestination(QStringLiteral("Visualizar"), {})}, kInterval);
        // The first check is told too: a list of printers can show them ready.
        QTRY_COMPARE_WITH_TIMEOUT(changes.load(), 1, kSeenWithinMs);
        // The viewer is not a printer; the printer was asked what it confirms.
        QCOMPARE(monitor.States(), (PrinterStates{{key, {true, QString(), QStringLiteral("confirma impressão")}}}));
        QCOMPARE(stateLines.Count(), 0); // ready from the start is no change to log
        changes = 0;

        printer.Inflict(fault);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.States().value(key).state, state, kSeenWithinMs);
        QCOMPARE(changes.load(), 1);

        // Unchanged over more checks: logged once.
        QTest::qWait(int(2 * kInterval.count()) + 200);
        QCOMPARE(monitor.States().value(key).state, state);
        QCOMPARE(stateLines.Count(), 1);
        QCOMPARE(changes.load(), 1);
        QList<EscPosPrinter::Job> printed = printer.Jobs();
        printed.removeIf([](const EscPosPrinter::Job &job) { return job.lines.isEmpty(); });
        QVERIFY(printed.isEmpty());
    }

    // What a printer confirms, learned at its first check: only from one
    // that answers and reads, never from one in trouble or that stopped
    // reading (asked again at a later check).
    void confirmationLearnedAtFirstCheck_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<PrinterCheck>("check");
        const QString yes = QStringLiteral("confirma impressão"), no = QStringLiteral("não confirma");
        QTest::addRow("confirms") << true << "online" << PrinterCheck{true, {}, yes};
        QTest::addRow("answers the status only") << false << "online" << PrinterCheck{true, {}, no};
        QTest::addRow("never answers the status") << true << "no status" << PrinterCheck{true, {}, no};
        QTest::addRow("paper out") << false << "paper out" << PrinterCheck{false, QStringLiteral("sem papel"), {}};
        QTest::addRow("reads nothing after the status")
            << false << "stalled" << PrinterCheck{false, QStringLiteral("parada"), {}};
    }
    void confirmationLearnedAtFirstCheck()
    {
        QFETCH(bool, confirms);
        QFETCH(QString, fault);
        QFETCH(PrinterCheck, check);
        EscPosPrinter printer(confirms ? EscPosPrinter::Kind::Confirms : EscPosPrinter::Kind::StatusOnly);
        if (fault == QLatin1String("no status"))
            printer.SetCondition({false, false, false, false});
        else
            printer.Inflict(fault);
        const Destination destination = MakeDestination(QStringLiteral("Informar Porta"),
                                                        printer.Uri(QStringLiteral("escpos&timeout=1")));
        QCOMPARE(CheckDestination(destination, kInterval), check);
    }
};

QTEST_GUILESS_MAIN(TestPrinterMonitor)
#include "test_printer_monitor.moc"
