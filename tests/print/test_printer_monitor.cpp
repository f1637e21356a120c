// Printers watched while idle: a simulated ESC/POS printer's trouble is seen
// within one check interval and logged once, without any ticket sent. (How
// each status answer reads, cover open and little paper included: the status
// table of test_port_parsing.)
#include "print/printer_monitor.h"
#include "testkit/escpos_printer.h"
#include "testkit/log_lines.h"

#include <QTest>

#include <atomic>

using namespace vantro;
using namespace vantro::test;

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
        QCOMPARE(monitor.States(), (QHash<QString, QString>{{key, QString()}})); // the viewer is not a printer
        QCOMPARE(stateLines.Count(), 0); // ready from the start is no change to log
        changes = 0;

        printer.Inflict(fault);
        QTRY_COMPARE_WITH_TIMEOUT(monitor.States().value(key), state, kSeenWithinMs);
        QCOMPARE(changes.load(), 1);

        // Unchanged over more checks: logged once.
        QTest::qWait(int(2 * kInterval.count()) + 200);
        QCOMPARE(monitor.States().value(key), state);
        QCOMPARE(stateLines.Count(), 1);
        QCOMPARE(changes.load(), 1);
        QList<EscPosPrinter::Job> printed = printer.Jobs();
        printed.removeIf([](const EscPosPrinter::Job &job) { return job.lines.isEmpty(); });
        QVERIFY(printed.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPrinterMonitor)
#include "test_printer_monitor.moc"
