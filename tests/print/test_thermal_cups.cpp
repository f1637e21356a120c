// Tickets through a real CUPS raw queue whose device is the simulated ESC/POS
// network printer, for kitchens that keep their printers in CUPS.
#include "print/dispatch.h"
#include "print/printer_check.h"
#include "testkit/cups_queue.h"
#include "testkit/escpos_printer.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

// Exercises the print path through a CUPS raw queue whose device URI is the simulated ESC/POS
// printer, so what the test asserts is what reached that printer after passing through the
// scheduler.
class TestThermalCups : public QObject {
    Q_OBJECT

private slots:
    // Before the first CUPS call, which fixes the scheduler for the process.
    void initTestCase() { PrivateCups::ForThisProcess(); }

    void rawQueueDeliversEscPos()
    {
        EscPosPrinter printer;
        CupsRawQueue queue(QStringLiteral("VANTRO_THERMAL"), printer.Uri());
        // Every later step needs the queue to exist, so a failed creation stops the test here
        // rather than showing up as a missing job.
        QVERIFY(queue.Created());
        const QStringList lines{QStringLiteral("PEDIDO :41"), QStringLiteral("Feijão tropeiro, maçã, pão de açúcar")};
        WriteToPort(QStringLiteral("cups://%1?codepage=860&cut=partial").arg(queue.Name()), lines);
        // Returning from WriteToPort does not mean the printer has the job yet. The test therefore
        // waits for the simulated printer to record one.
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        // codePages records each table selection the printer received. The 860 option must produce
        // a single selection of table 3.
        QCOMPARE(job.codePages, QList<int>{3});
        QCOMPARE(job.lines, lines);
        QCOMPARE(job.cuts, QStringList{"partial"});
    }

    // An idle queue's state as the print list shows it, from the scheduler's
    // printer-state and whether it accepts jobs.
    void queueState_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("resume");
        QTest::addRow("disabled") << "cupsdisable"
                                  << "cupsenable";
        QTest::addRow("rejecting jobs") << "cupsreject"
                                        << "cupsaccept";
    }
    // Checks one state change at a time. A working queue checks as the default PrinterCheck{}, the
    // stop command makes it "parada", the matching resume command restores it, and a queue that
    // was never created checks as "desligada".
    void queueState()
    {
        QFETCH(QString, stop);
        QFETCH(QString, resume);
        EscPosPrinter printer;
        CupsRawQueue queue(QStringLiteral("VANTRO_STATE"), printer.Uri());
        QVERIFY(queue.Created());
        const Destination destination = MakeDestination(QStringLiteral("Informar Porta"),
                                                        QStringLiteral("cups://%1?escpos").arg(queue.Name()));
        // Each CheckDestination call is bounded by this limit.
        const std::chrono::milliseconds limit{2000};
        QCOMPARE(CheckDestination(destination, limit), PrinterCheck{});
        // Run returns the command's exit status, and 0 means the scheduler took the change.
        QCOMPARE(Run(stop, {queue.Name()}), 0);
        QCOMPARE(CheckDestination(destination, limit), (PrinterCheck{false, QStringLiteral("parada"), {}}));
        QCOMPARE(Run(resume, {queue.Name()}), 0);
        QCOMPARE(CheckDestination(destination, limit), PrinterCheck{});
        // QueueName builds the name as a real queue would get it, but VANTRO_GONE is never
        // created.
        const Destination gone = MakeDestination(QStringLiteral("Informar Porta"),
                                                 QStringLiteral("cups://") + QueueName(QStringLiteral("VANTRO_GONE")));
        QCOMPARE(CheckDestination(gone, limit), (PrinterCheck{false, QStringLiteral("desligada"), {}}));
    }

    // Sending to a queue that does not exist must throw a PrintError. Its message names the path
    // without the "?escpos" query.
    void unknownQueue()
    {
        const QString path = QStringLiteral("cups://") + QueueName(QStringLiteral("VANTRO_NO_SUCH_QUEUE"));
        try {
            WriteToPort(path + QStringLiteral("?escpos"), {QStringLiteral("X-BURGER")});
            // Reached only when WriteToPort returned instead of throwing.
            QFAIL("sent to a queue that does not exist");
        } catch (const PrintError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Fila de impressão não encontrada (%1)").arg(path));
        }
    }
};

// The tests need no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestThermalCups)
#include "test_thermal_cups.moc"
