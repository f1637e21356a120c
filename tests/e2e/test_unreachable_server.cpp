// The real program, with its window, when SetupRede.Ini names an address that
// drops connection attempts (a dead host, an address on another network):
// each message comes within seconds, not after minutes of connect retries,
// the window opens, and once the address answers, orders flow without a
// restart, their tickets to the printers the saved settings name. The dead
// address is a loopback port whose accept queue is full.
#include "db/datasets.h"
#include "testkit/dropping_address.h"
#include "testkit/temp_files.h"
#include "tests/app/x_display.h"
#include "tests/e2e/demo_installation.h"
#include "upgrade/schema_upgrade.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro::test;

namespace {

// Captions of the start-up's boxes, before and after it names the application.
const QStringList kBoxTitles{QStringLiteral("Interface Vantro 22 plus"), QStringLiteral("Interface Vantro Tablet")};
const QString kWindowTitle = QStringLiteral("Interface Vantro / Mobile");

} // namespace

class TestUnreachableServer : public QObject {
    Q_OBJECT

private slots:
    void startsInSecondsAndRelaysOnceTheAddressAnswers()
    {
        XDisplay display;
        QVERIFY2(display.IsRunning(), "Xvfb did not start");
        QTemporaryDir root, runtime;
        QVERIFY(MakeDemoInstallation(root.path(), QueueName(QStringLiteral("VANTRO_DEAD")) + QLatin1Char('_')));
        // Databases of a restaurant where the program ran before: upgraded
        // (this start-up ends before its own upgrade).
        const QString server = TestDatabases::Server().Address() + QLatin1Char(':');
        vantro::Datasets databases;
        databases.Logon.SetDatabase(server + root.filePath(QStringLiteral("bares/QORVVANTRO26.FDB")));
        databases.LogonP.SetDatabase(server + root.filePath(QStringLiteral("bares/QORVPALMS.FDB")));
        vantro::RunSchemaUpgrade(databases, 0);

        DroppingAddress dead;
        QFile setup(root.filePath(QStringLiteral("bares/SetupRede.Ini")));
        QVERIFY(setup.open(QIODevice::WriteOnly | QIODevice::Truncate));
        setup.write(dead.Address().toLatin1() + "\r\n");
        setup.close();

        // The main database falls back to its local path: opened through the
        // test's server, the default one of the client's FIREBIRD folder.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display.Name());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess program;
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        QElapsedTimer clock;
        clock.start();
        program.start(QStringLiteral(VANTRO_INTERFACE), {QStringLiteral("--root"), root.path()});
        QVERIFY(program.waitForStarted());

        // Every box is answered as a person would, at once; a key pressed
        // while a box is still being mapped is lost, so it is pressed again.
        qint64 firstBox = -1;
        qint64 window = -1;
        while (window < 0 && clock.elapsed() < 60000 && program.state() == QProcess::Running) {
            for (const QString &title : kBoxTitles) {
                const unsigned long box = display.FindWindow(title);
                if (box && firstBox < 0)
                    firstBox = clock.elapsed();
                if (display.IsViewable(box))
                    display.PressReturn(box);
            }
            if (display.IsViewable(display.FindWindow(kWindowTitle, true)))
                window = clock.elapsed();
            QTest::qWait(100);
        }
        qInfo("first message after %lld ms, window after %lld ms", firstBox, window);
        QVERIFY2(firstBox >= 0 && firstBox <= 10000, qPrintable(QString::number(firstBox)));
        QVERIFY2(window >= 0 && window <= 15000, qPrintable(QString::number(window)));

        // The address answers: the next cycle attaches and relays, and the
        // ticket goes where ImpPalm.INI sends slot 2 (kitchen 2's port path),
        // although the start-up ended at the connection, before its own
        // database steps.
        const QString kitchenPort = root.filePath(QStringLiteral("output/cozinha2-porta.txt"));
        QVERIFY(!QFile::exists(kitchenPort));
        dead.Answer(TestDatabases::Server().Port());
        QElapsedTimer sinceAnswer;
        sinceAnswer.start();
        QCOMPARE(Run(QStringLiteral(VANTRO_WAITER), {"--root", root.path(), "--once", "--table", "12", "--slot", "2",
                                                     "--waiter", "1", "--items", "2"}),
                 0);
        QVERIFY2(WaitFor([&] {
                     return TestDatabases::Rows(databases.Logon,
                                                QStringLiteral("select count(*) from mesa where mesa = '000012' "
                                                               "and impressora = '2'"))
                            == QStringList{QStringLiteral("2")};
                 }),
                 "the items were not relayed after the address answered");
        qInfo("relayed %lld ms after the address answered", sinceAnswer.elapsed());
        // A cycle every 5 s, an attach that waited for the dead address at most 5 s.
        QVERIFY2(sinceAnswer.elapsed() <= 20000, qPrintable(QString::number(sinceAnswer.elapsed())));
        QVERIFY(WaitFor([&] {
            return TestDatabases::Rows(databases.LogonP,
                                       QStringLiteral("select count(*) from mesa where cozinha = '9'"))
                   == QStringList{QStringLiteral("0")};
        }));
        // Sent in the cycle that relayed it (before: to destination "", where
        // it waited for a printer that does not exist).
        QVERIFY2(WaitFor([&] { return ReadBytes(kitchenPort).contains("COMANDA/MESA.:000012"); }, 2000),
                 qPrintable(QStringLiteral("no ticket at %1 after %2 ms").arg(kitchenPort).arg(sinceAnswer.elapsed())));
        qInfo("ticket at its printer %lld ms after the address answered", sinceAnswer.elapsed());

        program.terminate();
        if (!program.waitForFinished(30000)) {
            program.kill();
            program.waitForFinished();
        }
        QProcess::execute(QStringLiteral("sh"), {root.filePath(QStringLiteral("webserver/apache_stop.sh"))});
    }
};

QTEST_GUILESS_MAIN(TestUnreachableServer)
#include "test_unreachable_server.moc"
