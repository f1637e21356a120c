// Delivery of the print buffer: feed lines, the destination table, the slot
// table and raw port writes.
#include "config/regional.h"
#include "print/dispatch.h"
#include "tests/print/test_dispatch_support.h"
#include "tests/config/temp_files.h"
#include "tests/support/fakes.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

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
        QStringList done;
        for (int i = 0; i < portPaths.size(); ++i) {
            if (QFile::exists(portPaths[i]))
                done << QStringLiteral("port:%1").arg(i);
        }
        for (const RecordingPrinters::Job &job : printers.jobs)
            done << QStringLiteral("print:") + job.printer;
        done << QStringList(viewer.shown.size(), QStringLiteral("viewer"));
        return done.isEmpty() ? QStringList{QStringLiteral("none")} : done;
    }

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }
    void init()
    {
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
        const QString port = dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        SendToDestination(destination, port, Ticket(), bill ? Sender::Bill : Sender::Kitchen, printers, viewer);
        QCOMPARE(Deliveries({port}), QStringList{expected});
        if (!printers.jobs.isEmpty()) {
            QCOMPARE(printers.jobs[0].lines, Ticket().lines);
            QCOMPARE(printers.jobs[0].fontFamily, QStringLiteral("Lucida Console"));
            QCOMPARE(printers.jobs[0].pointSize, 9);
        }
    }

    void noDefaultPrinter()
    {
        printers.defaultName.clear();
        QVERIFY_THROWS_EXCEPTION(PrintError, SendToDestination(QStringLiteral("Removida"), {}, Ticket(), Sender::Bill,
                                                                printers, viewer));
        QVERIFY(printers.jobs.isEmpty());
    }

    void feedLines_data()
    {
        QTest::addColumn<QString>("count");
        QTest::addColumn<int>("dots");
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
        SendKitchenTicket(1, QStringLiteral("Visualizar"), settings, buffer, printers, viewer);
        QCOMPARE(viewer.shown.size(), 1);
        QCOMPARE(viewer.shown[0].lines, Ticket().lines + QStringList(dots, QStringLiteral(".")));
    }

    // Bill selector and port 0 must never serve a kitchen slot.
    void slotDestinations_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("expected");
        QTest::addRow("0") << 0 << QStringList{"none"};
        QTest::addRow("1") << 1 << QStringList{"port:1"};
        QTest::addRow("2") << 2 << QStringList{"port:2"};
        QTest::addRow("3") << 3 << QStringList{"print:COZINHA1"};
        QTest::addRow("4") << 4 << QStringList{"viewer"};
        QTest::addRow("5") << 5 << QStringList{"port:1", "port:2"};
    }
    void slotDestinations()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, expected);
        PanelSettings settings;
        settings.destinations = {"Informar Porta", "Informar Porta", "Informar Porta", "cozinha1", "Visualizar"};
        for (int i = 0; i < 5; ++i)
            settings.portPaths[i] = dir.filePath(QStringLiteral("slot%1-port%2").arg(slot).arg(i));
        PrintBuffer buffer = Ticket();
        SendKitchenTicket(slot, SlotFirstDestination(slot, settings), settings, buffer, printers, viewer);

        const QStringList ports(settings.portPaths.begin(), settings.portPaths.end());
        QCOMPARE(Deliveries(ports), expected);
        for (const QString &port : ports) {
            if (QFile::exists(port))
                QCOMPARE(ReadBytes(port), QByteArray("PEDIDO       :41\r\nX-BURGER\r\n") + QByteArray(".\r\n").repeated(8));
        }
    }

    // The second destination gets the same ticket, feed lines included, and is
    // served even when the first fails.
    void slotFiveEachGuarded()
    {
        PanelSettings settings;
        settings.feedLines = QStringLiteral("0");
        settings.destinations = {"Nao Imprimir", "Informar Porta", " Visualizar", "", ""};
        PrintBuffer buffer = Ticket();
        SendKitchenTicket(5, settings.destinations[1], settings, buffer, printers, viewer); // empty port path
        QCOMPARE(viewer.shown.size(), 1);
        QCOMPARE(viewer.shown[0].lines, Ticket().lines + QStringList{"."});

        settings.destinations[1] = QStringLiteral("Visualizar");
        buffer = Ticket();
        viewer.shown.clear();
        SendKitchenTicket(5, settings.destinations[1], settings, buffer, printers, viewer);
        QCOMPARE(viewer.shown.size(), 2);
        QCOMPARE(viewer.shown[1].lines, viewer.shown[0].lines);
    }

    void billErrorsReachTheCaller()
    {
        QVERIFY_THROWS_EXCEPTION(PrintError, SendToDestination(QStringLiteral("Informar Porta"), QString(), Ticket(),
                                                                Sender::Bill, printers, viewer));
    }

    void portBytes()
    {
        const QString path = dir.filePath(QStringLiteral("port-bytes"));
        WriteBytes(path, QByteArray(100, 'z'));
        WriteToPort(path, {QStringLiteral("Pão d'água ÇÃO"), QString(), QStringLiteral("€ 1,50")});
        QCOMPARE(ReadBytes(path), QByteArray("P\xe3o d'\xe1gua \xc7\xc3O\r\n\r\n\x80 1,50\r\n"));
    }

    void portPathLimits_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("written");
        const QString base = dir.path() + QLatin1Char('/');
        QTest::addRow("259 characters") << base + QString(259 - base.size(), QLatin1Char('a')) << true;
        QTest::addRow("260 characters") << base + QString(260 - base.size(), QLatin1Char('b')) << false;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("missing folder") << base + QStringLiteral("none/port") << false;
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
        if (path != QStringLiteral("/dev/full"))
            QCOMPARE(QFile::exists(path), written);
    }
};

QTEST_GUILESS_MAIN(TestDispatch)
#include "test_dispatch.moc"
