// Delivery of the print buffer: feed lines, the destination table and raw
// port writes.
#include "config/regional.h"
#include "print/dispatch.h"
#include "testkit/fakes.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

// Built anew on every call, so Ticket().lines stays an untouched copy to compare against after a
// send or AppendFeedLines has changed a test's own buffer.
PrintBuffer Ticket()
{
    PrintBuffer buffer;
    buffer.lines = {QStringLiteral("PEDIDO       :41"), QStringLiteral("X-BURGER")};
    buffer.fontSize = 9;
    return buffer;
}

} // namespace

class TestDispatch : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    RecordingPrinters printers;
    RecordingViewer viewer;

    // What the sends did, in a fixed order: "port:N" for each port path
    // written, "print:NAME" per job, "viewer" per showing; "none" for nothing.
    QStringList Deliveries(const QStringList &portPaths)
    {
        // A port write is detected only by the file existing afterwards, so each port path must
        // not exist before the send.
        QStringList done;
        for (int i = 0; i < portPaths.size(); ++i) {
            if (QFile::exists(portPaths[i]))
                done << QStringLiteral("port:%1").arg(i);
        }
        for (const RecordingPrinters::Job &job : printers.jobs)
            done << QStringLiteral("print:") + job.printer;
        done << QStringList(viewer.shown.size(), QStringLiteral("viewer"));
        // "none" lets a row that expects no delivery at all be compared against a one-item list
        // like every other row.
        return done.isEmpty() ? QStringList{QStringLiteral("none")} : done;
    }

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }
    void init()
    {
        // Replacing the whole object clears the jobs left by an earlier row; QtTest calls init
        // before every data row.
        printers = RecordingPrinters();
        printers.names = {QStringLiteral("COZINHA1"), QStringLiteral("Caixa")};
        printers.defaultName = QStringLiteral("Caixa");
        viewer.shown.clear();
    }

    void destinationText_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<bool>("bill");
        QTest::addColumn<QString>("expected");
        // Keywords match after trimming, but a printer name does not: " COZINHA1" and "Informar
        // Porta " with a blank fall through to the default printer Caixa. "Monitor Cozinha" prints
        // nothing only for a kitchen send; for a bill it is taken as a printer name. Names match
        // without regard to case, and an empty destination goes to the default.
        QTest::addRow("viewer") << "Visualizar" << false << "viewer";
        QTest::addRow("viewer with blanks") << "  Visualizar " << true << "viewer";
        QTest::addRow("nowhere with blanks") << " Nao Imprimir " << false << "none";
        QTest::addRow("monitor, kitchen") << " Monitor Cozinha " << false << "none";
        QTest::addRow("monitor, bill: a printer name") << "Monitor Cozinha" << true << "print:Caixa";
        QTest::addRow("port") << "Informar Porta" << false << "port:0";
        QTest::addRow("port with a blank: a printer name") << "Informar Porta " << false << "print:Caixa";
        QTest::addRow("printer in another case") << "cozinha1" << false << "print:COZINHA1";
        QTest::addRow("printer name untrimmed") << " COZINHA1" << false << "print:Caixa";
        QTest::addRow("empty: default printer") << "" << true << "print:Caixa";
    }
    void destinationText()
    {
        QFETCH(QString, destination);
        QFETCH(bool, bill);
        QFETCH(QString, expected);
        // The port path is named after the row's tag, so a file written by an earlier row in the
        // shared folder cannot pass for this row's port write.
        const QString port = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        SendToDestination(MakeDestination(destination, port), Ticket(), bill ? Sender::Bill : Sender::Kitchen, printers,
                          viewer);
        QCOMPARE(Deliveries({port}), QStringList{expected});
        // Any printed job must carry the ticket's lines, the Lucida Console family and the
        // buffer's font size of 9.
        if (!printers.jobs.isEmpty()) {
            QCOMPARE(printers.jobs[0].lines, Ticket().lines);
            QCOMPARE(printers.jobs[0].fontFamily, QStringLiteral("Lucida Console"));
            QCOMPARE(printers.jobs[0].pointSize, 9);
        }
    }

    void noDefaultPrinter()
    {
        // With no default, the uninstalled "Removida" has nowhere to fall back, so the bill send
        // must throw PrintError and record no job.
        printers.defaultName.clear();
        QVERIFY_THROWS_EXCEPTION(PrintError, SendToDestination(MakeDestination(QStringLiteral("Removida"), {}),
                                                               Ticket(), Sender::Bill, printers, viewer));
        QVERIFY(printers.jobs.isEmpty());
    }

    void feedLines_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("dots");
        // A parsed count N adds N + 1 dot lines: "7" gives 8, "0" gives 1, "-1" gives 0. Leading
        // blanks are accepted ("  2" gives 3), but a trailing blank, letters or an empty text give
        // 5. The total is capped at 1000, so "2147483647" gives 1000 while "998" still gives 999.
        QTest::addRow("7") << "7" << 8;
        QTest::addRow("0") << "0" << 1;
        QTest::addRow("-1") << "-1" << 0;
        QTest::addRow("leading blanks") << "  2" << 3;
        QTest::addRow("letters") << "abc" << 5;
        QTest::addRow("empty") << "" << 5;
        QTest::addRow("trailing blank") << "2 " << 5;
        QTest::addRow("largest count capped") << "2147483647" << 1000;
        QTest::addRow("just below the cap") << "998" << 999;
    }
    void feedLines()
    {
        QFETCH(QString, count);
        QFETCH(int, dots);
        PanelSettings settings;
        settings.feedLines = count;
        PrintBuffer buffer = Ticket();
        AppendFeedLines(MakeRouting(settings), buffer);
        QCOMPARE(buffer.lines, Ticket().lines + QStringList(dots, QStringLiteral(".")));
    }

    // A printer that is not installed: the default one takes the job, and
    // the delivery says so; without a default it is a failure.
    void missingPrinterGoesToTheDefaultWithAWarning()
    {
        const Delivery delivery = SendToDestination(MakeDestination(QStringLiteral("Removida"), {}), Ticket(),
                                                    Sender::Kitchen, printers, viewer);
        QCOMPARE(delivery.printer, QStringLiteral("Caixa"));
        // RecordingPrinters numbers jobs by how many it holds, so the first job here is 1.
        QCOMPARE(delivery.job, 1);
        QVERIFY2(delivery.warning.contains(QStringLiteral("\"Removida\" não encontrada")),
                 qPrintable(delivery.warning));
        // A name matched only by ignoring case is not a missing printer, so it carries no warning.
        QVERIFY(SendToDestination(MakeDestination(QStringLiteral("cozinha1"), {}), Ticket(), Sender::Kitchen, printers,
                                  viewer)
                    .warning.isEmpty());
    }

    void billErrorsReachTheCaller()
    {
        // An empty port path cannot be written, and for a bill send the PrintError propagates out
        // of SendToDestination.
        QVERIFY_THROWS_EXCEPTION(PrintError, SendToDestination(MakeDestination(QStringLiteral("Informar Porta"), {}),
                                                               Ticket(), Sender::Bill, printers, viewer));
    }

    void portBytes()
    {
        const QString path = dir.filePath(QStringLiteral("port-bytes"));
        // These 100 bytes must be gone afterwards: the port write replaces the file's content
        // instead of appending.
        WriteBytes(path, QByteArray(100, 'z'));
        WriteToPort(path, {QStringLiteral("Pão d'água ÇÃO"), QString(), QStringLiteral("€ 1,50")});
        // Every line, the empty one included, ends in CR LF, and each character becomes one byte,
        // with "€" as 0x80.
        QCOMPARE(ReadBytes(path), QByteArray("P\xe3o d'\xe1gua \xc7\xc3O\r\n\r\n\x80 1,50\r\n"));
    }

    void portPathLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("written");
        const QString base = dir.path() + QLatin1Char('/');
        // base ends with a slash, so the filler makes the whole path exactly 259 or 260
        // characters: 259 is written, while 260 is refused and leaves no file.
        QTest::addRow("259 characters") << base + QString(259 - base.size(), QLatin1Char('a')) << true;
        QTest::addRow("260 characters") << base + QString(260 - base.size(), QLatin1Char('b')) << false;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("missing folder") << base + QStringLiteral("none/port") << false;
        // /dev/full opens, but every write to it fails, so here the error must come from the write
        // itself.
        QTest::addRow("device full") << QStringLiteral("/dev/full") << false;
    }
    void portPathLimits()
    {
        QFETCH(QString, path);
        QFETCH(bool, written);
        bool threw = false;
        try {
            WriteToPort(path, {QStringLiteral("X-BURGER")});
        } catch (const PrintError &) {
            threw = true;
        }
        QCOMPARE(threw, !written);
        // /dev/full always exists, so only the other rows can check whether a file was left
        // behind.
        if (path != QStringLiteral("/dev/full"))
            QCOMPARE(QFile::exists(path), written);
    }
};

QTEST_GUILESS_MAIN(TestDispatch)
#include "test_dispatch.moc"
