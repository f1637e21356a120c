/*
 * Checks WebAccess, which shows the server's address and a QR connection code on a view, switches
 * an on-line flag through start and stop scripts, and writes the effective port into
 * bares/PortaServerWeb.ini and httpd.conf. Each test begins with an httpd.conf and a
 * PortaMonitor.ini whose seventh line gives the address. A Session pairs the controller with a
 * fake view, a shell that only records launches and recorded prompts. One test uses the real
 * DetachedShell with scripts held back by a gate file, to show launches are not waited for. Calls
 * run as Create, StartUp, any number of PressButton, then Stop.
 */
#include "address/server_address.h"
#include "config/line_file.h"
#include "phones/detached_shell.h"
#include "phones/web_access.h"
#include "testkit/fakes.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace vantro;

namespace {

// Read from the seventh line of the PortaMonitor.ini that init writes, after the 8090 line and
// five empty ones.
const QString kAddress = QStringLiteral("192.168.0.10");

class FakeView final : public WebAccessView {
public:
    QString PortText() const override { return portText; }
    void SetPortText(const QString &port) override { portText = port; }
    void SetAddressLabel(const QString &text) override { label = text; }
    void SetConnectionCode(const QString &codeUrl, const QrMatrix &code) override
    {
        url = codeUrl;
        // Only the code's size is kept, enough to tell a real code (at least 29) from none (0).
        codeSize = code.Size();
    }
    void SetButtonLook(const WebButtonLook &look) override
    {
        // Maroon is exactly red 128, green 0, blue 0; an off-line caption needs it and an on-line
        // caption needs no colour, and anything else fails the comparisons.
        const bool maroon = look.colour && look.colour->red == 128 && look.colour->green == 0 && look.colour->blue == 0;
        if (look.caption == QLatin1String("Server Web Off-Line") && maroon)
            button = QStringLiteral("off");
        else if (look.caption == QLatin1String("Server Web On-Line") && !look.colour)
            button = QStringLiteral("on");
        else
            button = QStringLiteral("unexpected look");
    }

    // Starts at "80"; the start-up test clears it to see that StartUp fills it in.
    QString portText = QStringLiteral("80");
    QString label;
    QString url;
    int codeSize = 0;
    QString button;
};

QByteArray Contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool Put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the file opened and every byte was written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The controller with its fake window, a recording shell and recorded prompts.
struct Session {
    // web is declared last, so view, shell and prompts already exist when their references are
    // handed to it.
    explicit Session(const InstallRoot &root) : web(root, view, shell, prompts) {}
    FakeView view;
    test::RecordingShell shell;
    test::RecordingPrompts prompts;
    WebAccess web;
};

} // namespace

class WebAccessTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Empty until init points it at the temporary folder.
    InstallRoot root_{QString()};

    QString PortFile() const { return dir_.filePath(QStringLiteral("bares/PortaServerWeb.ini")); }
    QString ConfFile() const { return dir_.filePath(QStringLiteral("webserver/apache/conf/httpd.conf")); }
    QString Log(const QString &name) const { return dir_.filePath(name + QStringLiteral(".log")); }
    // Each run of a script appends one line to its log, so the lines counted are runs.
    int Runs(const QString &name) const { return int(Contents(Log(name)).count('\n')); }

    QString Gate() const { return dir_.filePath(QStringLiteral("gate")); }

    // A script that records its run once the test opens the gate; after 30 s
    // it goes on regardless, so that a launch wrongly waited for still ends.
    bool PutScript(const QString &path, const QString &name) const
    {
        // 600 tries of 0.05 s make the 30 s; the echo appends the script's name to its log.
        return Put(path,
                   QStringLiteral("for i in $(seq 600); do [ -e '%1' ] && break; sleep 0.05; done\necho %2 >> '%3'\n")
                       .arg(Gate(), name, Log(name))
                       .toUtf8());
    }

    // Created and shown with a start script installed, the field then set to typed.
    std::unique_ptr<Session> Started(const QString &typed) const
    {
        auto session = std::make_unique<Session>(root_);
        // A start script is written first, since without one StartUp only warns; null when it
        // cannot be written, which callers check.
        if (!Put(session->web.StartScriptPath(), "exit 0\n"))
            return nullptr;
        session->web.Create();
        session->web.StartUp();
        // Set after StartUp, which filled the field from the port file, as if the user had typed
        // it.
        session->view.portText = typed;
        return session;
    }

private slots:
    void init()
    {
        QDir(dir_.path()).removeRecursively();
        root_ = InstallRoot(dir_.path());
        QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("bares"))));
        QVERIFY(QDir().mkpath(dir_.filePath(QStringLiteral("webserver/apache/conf"))));
        QVERIFY(Put(ConfFile(), "Listen 80\r\nServerName localhost:80\r\n"));
        // The address line: the address is the same on any machine.
        QVERIFY(Put(dir_.filePath(QStringLiteral("bares/PortaMonitor.ini")),
                    "8090\r\n\r\n\r\n\r\n\r\n\r\n" + kAddress.toLatin1()));
    }

    void startUpShowsThePortOfThePortFile_data()
    {
        QTest::addColumn<QByteArray>("portFile"); // null: no file
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("suffix");

        // A null QByteArray, unlike an empty one, means no port file is written.
        QTest::addRow("no file") << QByteArray() << "80"
                                 << "";
        QTest::addRow("8080") << QByteArray("8080\r\n") << "8080"
                              << ":8080";
        // "080" is kept as written, not read as the number 80, and so gets a suffix.
        QTest::addRow("080 is not 80") << QByteArray("080\r\n") << "080"
                                       << ":080";
        // Port 80 with no line end is still read, and the default port shows no ":80".
        QTest::addRow("80") << QByteArray("80") << "80"
                            << "";
        // Trailing blanks, an empty first line or a non-number all fall back to 80, which shows no
        // suffix.
        QTest::addRow("blank after the digits") << QByteArray("8080 \r\n") << "80"
                                                << "";
        QTest::addRow("empty first line") << QByteArray("\r\n8080\r\n") << "80"
                                          << "";
        QTest::addRow("not a number") << QByteArray("http\r\n") << "80"
                                      << "";
    }

    void startUpShowsThePortOfThePortFile()
    {
        QFETCH(QByteArray, portFile);
        QFETCH(QString, port);
        QFETCH(QString, suffix);

        if (!portFile.isNull())
            QVERIFY(Put(PortFile(), portFile));
        Session session(root_);
        QVERIFY(Put(session.web.StartScriptPath(), "exit 0\n"));
        session.view.portText.clear();
        session.web.Create();
        session.web.StartUp();

        const FakeView &view = session.view;
        QCOMPARE(view.portText, port);
        QCOMPARE(view.label, QStringLiteral("IP Servidor: ") + kAddress + suffix);
        QCOMPARE(view.url, QStringLiteral("http://") + kAddress + suffix);
        // 21 is the side of the smallest QR symbol; the test wants at least 8 modules more.
        QVERIFY(view.codeSize >= 21 + 8);
        QCOMPARE(view.button, QStringLiteral("off"));
        QVERIFY(!session.web.Online());
        // StartUp launches the start script once but stays off-line.
        QCOMPARE(session.shell.launched, QStringList{session.web.StartScriptPath()});
    }

    // Nothing would listen at an address: the label warns, no code is shown.
    void missingStartScriptIsAWarningNotAnAddress()
    {
        Session session(root_);
        // Preset so the test sees StartUp clear an earlier link.
        session.view.url = QStringLiteral("http://old");
        session.web.Create();
        session.web.StartUp();
        QCOMPARE(session.view.label, QStringLiteral("Sem servidor web: falta iniciaphp.sh"));
        QCOMPARE(session.view.url, QString());
        QCOMPARE(session.view.codeSize, 0);
        QVERIFY(session.shell.launched.isEmpty());
    }

    // create, show, then three presses of the button, then close; flags:
    // + on-line, - off-line.
    void buttonFollowsTheFlag_data()
    {
        QTest::addColumn<bool>("startScript");
        QTest::addColumn<bool>("stopScript");
        QTest::addColumn<QString>("flags");
        QTest::addColumn<QString>("looks");
        QTest::addColumn<int>("startRuns");
        QTest::addColumn<int>("stopRuns");

        // Both scripts: start runs at StartUp and at the first and third presses, stop at the
        // second press and at Stop, giving 3 and 2.
        QTest::addRow("both scripts") << true << true << "+ - + - + -"
                                      << "off off on off on on" << 3 << 2;
        QTest::addRow("no scripts") << false << false << "+ - - - - -"
                                    << "off off on on on on" << 0 << 0;
        // Start script only: the first press goes on-line, a second start run; with no stop script
        // the flag then stays on, even after Stop.
        QTest::addRow("start script only") << true << false << "+ - + + + +"
                                           << "off off on off off off" << 2 << 0;
        // Stop script only: the flag never turns on, yet the stop script runs once.
        QTest::addRow("stop script only") << false << true << "+ - - - - -"
                                          << "off off on on on on" << 0 << 1;
    }

    void buttonFollowsTheFlag()
    {
        QFETCH(bool, startScript);
        QFETCH(bool, stopScript);
        QFETCH(QString, flags);
        QFETCH(QString, looks);
        QFETCH(int, startRuns);
        QFETCH(int, stopRuns);

        // The real DetachedShell, so the scripts really run and can show whether they were waited
        // for.
        FakeView view;
        DetachedShell shell;
        test::RecordingPrompts prompts;
        WebAccess web(root_, view, shell, prompts);
        if (startScript)
            QVERIFY(PutScript(web.StartScriptPath(), QStringLiteral("start")));
        if (stopScript)
            QVERIFY(PutScript(web.StopScriptPath(), QStringLiteral("stop")));

        QStringList seenFlags;
        QStringList seenLooks;
        // Records flag and look after each of the six steps, matching the six entries of each data
        // row.
        const auto note = [&] {
            seenFlags << (web.Online() ? "+" : "-");
            seenLooks << view.button;
        };
        web.Create();
        note();
        web.StartUp();
        note();
        for (int press = 0; press < 3; ++press) {
            web.PressButton();
            note();
        }
        web.Stop();
        note();

        // The scripts wait for the gate: none of them has been waited for.
        QVERIFY(!QFile::exists(Log(QStringLiteral("start"))) && !QFile::exists(Log(QStringLiteral("stop"))));
        QCOMPARE(seenFlags.join(QLatin1Char(' ')), flags);
        QCOMPARE(seenLooks.join(QLatin1Char(' ')), looks);
        QVERIFY(prompts.errors.isEmpty() && prompts.messages.isEmpty());

        // Opening the gate lets every waiting script log its run; QTRY polls for up to 15 s.
        QVERIFY(Put(Gate(), {}));
        QTRY_COMPARE_WITH_TIMEOUT(Runs(QStringLiteral("start")), startRuns, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(Runs(QStringLiteral("stop")), stopRuns, 15000);
    }

    void onlineStepWritesTheEffectivePort_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("suffix");

        QTest::addRow("8080") << "8080"
                              << "8080"
                              << ":8080";
        // An emptied field or one with letters falls back to 80, written without a suffix.
        QTest::addRow("emptied field") << ""
                                       << "80"
                                       << "";
        QTest::addRow("not a number") << "80a"
                                      << "80"
                                      << "";
        QTest::addRow("080") << "080"
                             << "080"
                             << ":080";
    }

    void onlineStepWritesTheEffectivePort()
    {
        QFETCH(QString, typed);
        QFETCH(QString, port);
        QFETCH(QString, suffix);

        const auto session = Started(typed);
        QVERIFY(session);
        session->web.PressButton();

        // The port file gets the effective port with CRLF, and only ServerName changes in
        // httpd.conf.
        QCOMPARE(Contents(PortFile()), (port + QStringLiteral("\r\n")).toLatin1());
        QCOMPARE(Contents(ConfFile()), QStringLiteral("Listen 80\r\nServerName localhost:%1\r\n").arg(port).toLatin1());
        // The field keeps what was typed, so "80a" stays in it though 80 is used.
        QCOMPARE(session->view.portText, typed);
        QCOMPARE(session->view.label, QStringLiteral("IP Servidor: ") + kAddress + suffix);
        QCOMPARE(session->view.url, QStringLiteral("http://") + kAddress + suffix);
        QCOMPARE(session->view.button, QStringLiteral("on"));
        QVERIFY(session->web.Online());
        // Two launches: one at StartUp, one for the press.
        QCOMPARE(session->shell.launched, QStringList(2, session->web.StartScriptPath()));
        QVERIFY(session->prompts.errors.isEmpty() && session->prompts.messages.isEmpty());
    }

    void missingServerConfigIsReportedAndTheStepGoesOn()
    {
        // Removed before the session starts, so start-up runs without it too.
        QVERIFY(QFile::remove(ConfFile()));
        const auto session = Started(QStringLiteral("8080"));
        QVERIFY(session);
        session->web.PressButton();

        QCOMPARE(session->prompts.messages, QStringList{QStringLiteral("Arquivo httpd.conf não encontrado!")});
        // The missing configuration is reported once, yet the port file is still written and the
        // flag turned on.
        QCOMPARE(Contents(PortFile()), QByteArray("8080\r\n"));
        QVERIFY(session->view.url.endsWith(QStringLiteral(":8080")));
        QCOMPARE(session->view.button, QStringLiteral("on"));
        QVERIFY(session->web.Online());
        QVERIFY(!QFile::exists(ConfFile()));
    }

    void onlineStepErrorsEndTheStep_data()
    {
        QTest::addColumn<QString>("blocked"); // a folder stands where this file should be

        QTest::addRow("web port file cannot be written") << "bares/PortaServerWeb.ini";
        QTest::addRow("server configuration cannot be read") << "webserver/apache/conf/httpd.conf";
    }

    void onlineStepErrorsEndTheStep()
    {
        QFETCH(QString, blocked);

        const auto session = Started(QStringLiteral("8080"));
        QVERIFY(session);
        const QString path = dir_.filePath(blocked);
        // Removed first so that a folder can be made at its path.
        QFile::remove(path);
        QVERIFY(QDir().mkpath(path + QStringLiteral("/occupied")));
        session->web.PressButton();

        const QStringList &errors = session->prompts.errors;
        // Exactly one error, naming the blocked path.
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(path), qPrintable(errors.first()));
        QVERIFY(!session->web.Online());
        QCOMPARE(session->view.button, QStringLiteral("off"));
        // Off-line again, and the address is shown without the typed port's suffix.
        QCOMPARE(session->view.label, QStringLiteral("IP Servidor: ") + kAddress);
        QCOMPARE(session->view.url, QStringLiteral("http://") + kAddress);
        QCOMPARE(session->shell.launched, QStringList{session->web.StartScriptPath()}); // only the start-up's launch
    }
};

QTEST_GUILESS_MAIN(WebAccessTest)
#include "test_web_access.moc"
