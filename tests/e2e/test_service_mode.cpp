// vantro-interface --no-window, as the service unit runs it: no display, the
// settings of the installation's files, the log on standard error. It relays
// and prints as the window does and ends cleanly on SIGTERM; a start-up that
// fails to connect ends the process with status 1, so the service manager
// tries again; a later step that fails is logged and the relay goes on.
#include "config/line_file.h"
#include "display/settings/monitor_settings.h"
#include "testkit/qr_reader.h"
#include "tests/e2e/demo_installation.h"

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantro::test;

namespace {

// The service's environment: no display at all, a lock folder of its own.
QProcessEnvironment ServiceEnvironment(const QString &runtime)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

// The code as half blocks on a terminal, each character two modules high,
// drawn back into a picture a camera could read.
QImage TerminalQrImage(const QStringList &lines)
{
    constexpr int kPixels = 6;
    QImage image(int(lines.value(0).size()) * kPixels, int(lines.size()) * 2 * kPixels, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int row = 0; row < lines.size(); ++row) {
        for (int column = 0; column < lines[row].size(); ++column) {
            const QChar c = lines[row][column];
            if (c == QChar(0x2588) || c == QChar(0x2580)) // full block, upper half
                painter.fillRect(column * kPixels, row * 2 * kPixels, kPixels, kPixels, Qt::black);
            if (c == QChar(0x2588) || c == QChar(0x2584)) // full block, lower half
                painter.fillRect(column * kPixels, (row * 2 + 1) * kPixels, kPixels, kPixels, Qt::black);
        }
    }
    return image;
}

} // namespace

class TestServiceMode : public QObject {
    Q_OBJECT

private slots:
    // Without `empresa` the start-up stops before the schema upgrade; the
    // service still relays: the relay makes its own objects, and the print
    // settings are read all the same.
    void relaysPrintsAndEndsOnSigterm_data()
    {
        QTest::addColumn<bool>("withoutCompany");
        QTest::addRow("as installed") << false;
        QTest::addRow("main database without empresa") << true;
    }
    void relaysPrintsAndEndsOnSigterm()
    {
        QFETCH(bool, withoutCompany);
        QTemporaryDir root, runtime;
        const QString queues = QueueName(QStringLiteral("VANTRO_SERVICE")) + QLatin1Char('_');
        QVERIFY(MakeDemoInstallation(root.path(), queues));
        if (withoutCompany) {
            vantro::Connection main;
            main.SetDatabase(TestDatabases::Server().Address() + QLatin1Char(':')
                             + root.filePath(QStringLiteral("bares/QORVVANTRO26.FDB")));
            TestDatabases::Exec(main, QStringLiteral("drop table EMPRESA"));
        }
        QProcess service;
        service.setProcessEnvironment(ServiceEnvironment(runtime.path()));
        service.start(QStringLiteral(VANTRO_INTERFACE),
                      {QStringLiteral("--no-window"), QStringLiteral("--root"), root.path()});
        QVERIFY(service.waitForStarted());

        const QStringList waiter{QStringLiteral("--root"), root.path(), QStringLiteral("--once")};
        QCOMPARE(Run(QStringLiteral(VANTRO_WAITER),
                     waiter + QStringList{"--table", "12", "--slot", "2", "--waiter", "1", "--items", "2"}),
                 0);
        QCOMPARE(Run(QStringLiteral(VANTRO_WAITER),
                     waiter + QStringList{"--items", "0", "--bill", "15", "--persons", "2"}),
                 0);

        QFile port(root.filePath(QStringLiteral("output/cozinha2-porta.txt")));
        QVERIFY2(WaitFor([&] {
                     return port.open(QIODevice::ReadOnly) && port.readAll().contains("COMANDA/MESA.:000012\r\n");
                 }),
                 "no kitchen ticket on the port path");
        const QString bill = root.filePath(QStringLiteral("output/") + queues + QStringLiteral("CAIXA.out"));
        if (!withoutCompany) // the bill check names the establishment, which it cannot read
            QVERIFY2(WaitFor([&] { return PrintedText(bill).contains(QStringLiteral("Com/Mesa: 15")); }),
                     "no bill check on the CUPS queue");
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("webserver/webserver.pid"))));

        service.terminate();
        QVERIFY2(service.waitForFinished(30000), "the service did not end on SIGTERM");
        QCOMPARE(service.exitStatus(), QProcess::NormalExit);
        QCOMPARE(service.exitCode(), 0);
        // Stopping runs the web server's stop script, as closing the window does.
        QVERIFY(WaitFor([&] { return !QFile::exists(root.filePath(QStringLiteral("webserver/webserver.pid"))); }));
        const QString log = QString::fromUtf8(service.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("vantro.service: repassando para ") + root.path()), qPrintable(log));
        QVERIFY2(log.contains(QRegularExpression(QStringLiteral("vantro\\.relay: pedido \\S+ repassado"))),
                 qPrintable(log));

        // The pairing code lets any screen in: not in the log, which says
        // how to print it; printed it opens the pairing page.
        QFile codeFile(root.filePath(QStringLiteral("monitor-pairing.conf")));
        QVERIFY(codeFile.open(QIODevice::ReadOnly));
        const QString code = QString::fromLatin1(codeFile.readAll()).trimmed();
        QVERIFY(!code.isEmpty());
        QVERIFY2(!log.contains(code), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("para parear uma tela: vantro-interface --pairing --root ") + root.path()),
                 qPrintable(log));
        QProcess pairing; // as the service's user would run it: no display
        pairing.setProcessEnvironment(ServiceEnvironment(runtime.path()));
        pairing.start(QStringLiteral(VANTRO_INTERFACE),
                      {QStringLiteral("--pairing"), QStringLiteral("--root"), root.path()});
        QVERIFY(pairing.waitForFinished(30000));
        QCOMPARE(pairing.exitCode(), 0);
        const QStringList printed =
            QString::fromUtf8(pairing.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QString url = printed.value(1);
        QVERIFY2(url.endsWith(QStringLiteral(":%1/parear?codigo=%2")
                                  .arg(vantro::ReadMonitorSettings(vantro::InstallRoot(root.path())).port)
                                  .arg(code)),
                 qPrintable(printed.join(QLatin1Char('\n'))));
        QCOMPARE(ReadQrCode(TerminalQrImage(printed.mid(2))), url);
    }

    // The window's Save rewrites ImpPalm.INI; the running service takes the
    // new port path at its next cycle, with one log line naming the change.
    void savedPrintSettingsReachTheRunningService()
    {
        QTemporaryDir root, runtime;
        QVERIFY(MakeDemoInstallation(root.path(), QueueName(QStringLiteral("VANTRO_WATCH")) + QLatin1Char('_')));
        QProcess service;
        service.setProcessEnvironment(ServiceEnvironment(runtime.path()));
        service.start(QStringLiteral(VANTRO_INTERFACE),
                      {QStringLiteral("--no-window"), QStringLiteral("--root"), root.path()});
        QVERIFY(service.waitForStarted());
        QString log;
        const auto logged = [&](const QString &text) {
            return WaitFor([&] {
                service.waitForReadyRead(100);
                log += QString::fromUtf8(service.readAllStandardError());
                return log.contains(text);
            });
        };
        QVERIFY2(logged(QStringLiteral("vantro.service: repassando para")), qPrintable(log));

        const QString settingsPath = root.filePath(QStringLiteral("bares/ImpPalm.INI"));
        QStringList lines = vantro::ReadLineFile(settingsPath).lines;
        const QString moved = root.filePath(QStringLiteral("output/cozinha2-nova.txt"));
        const QString before = lines[16];
        lines[16] = moved; // kitchen 2's port path
        vantro::WriteLineFile(settingsPath, lines);
        QVERIFY2(logged(QStringLiteral("configuração de impressão relida: cozinha 2: \"Informar Porta\" %1 -> "
                                       "\"Informar Porta\" %2 - vale a partir do próximo ciclo")
                            .arg(before, moved)),
                 qPrintable(log));

        QCOMPARE(Run(QStringLiteral(VANTRO_WAITER), {"--root", root.path(), "--once", "--table", "12", "--slot", "2",
                                                     "--waiter", "1", "--items", "1"}),
                 0);
        QFile port(moved);
        QVERIFY2(WaitFor([&] {
                     return port.open(QIODevice::ReadOnly) && port.readAll().contains("COMANDA/MESA.:000012\r\n");
                 }),
                 "no kitchen ticket on the saved port path");
        QVERIFY(!QFile::exists(before));
        service.terminate();
        QVERIFY(service.waitForFinished(30000));
    }

    void failedStartUpEndsWithStatus1_data()
    {
        QTest::addColumn<QByteArray>("setup");  // SetupRede.Ini; empty: the test's server
        QTest::addColumn<int>("loginFileMode"); // 0: no login file
        QTest::addColumn<QString>("password");  // ISC_PASSWORD; empty: unset
        QTest::addColumn<QString>("fragment");
        QTest::addRow("server unreachable") << QByteArray("127.0.0.1/1\r\n") << 0 << ""
                                            << "Unable to complete network request";
        QTest::addRow("login file others may read") << QByteArray() << 0644 << ""
                                                    << "chmod 600";
        QTest::addRow("wrong password in ISC_PASSWORD") << QByteArray() << 0 << "errada"
                                                        << "user name and password are not defined";
    }
    void failedStartUpEndsWithStatus1()
    {
        QFETCH(QByteArray, setup);
        QFETCH(int, loginFileMode);
        QFETCH(QString, password);
        QFETCH(QString, fragment);
        TestDatabases db;
        QTemporaryDir runtime;
        if (!setup.isEmpty()) {
            QFile file(db.Root() + QStringLiteral("/bares/SetupRede.Ini"));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(setup) == setup.size());
        }
        if (loginFileMode != 0) {
            const QString path = db.Root() + QStringLiteral("/database-login.conf");
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("ISC_PASSWORD=qelvorint\n") > 0);
            file.close();
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(loginFileMode)), 0);
        }
        QProcessEnvironment environment = ServiceEnvironment(runtime.path());
        if (!password.isEmpty())
            environment.insert(QStringLiteral("ISC_PASSWORD"), password);
        QProcess service;
        service.setProcessEnvironment(environment);
        service.start(QStringLiteral(VANTRO_INTERFACE),
                      {QStringLiteral("--no-window"), QStringLiteral("--root"), db.Root()});
        QVERIFY(service.waitForFinished(30000));
        QCOMPARE(service.exitCode(), 1);
        const QString log = QString::fromUtf8(service.readAllStandardError());
        QVERIFY2(log.contains(QStringLiteral("vantro.service: início falhou:")) && log.contains(fragment),
                 qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestServiceMode)
#include "test_service_mode.moc"
