// The address screens and phones reach this machine at: from its own up
// interfaces, the default route's first, never the loopback address that
// Debian maps the host name to; the override line wins. First as a table of
// networks, then on real networks of the test's own, where the host name
// maps to 127.0.1.1 as on a fresh Debian.
#include "address/server_address.h"
#include "config/line_file.h"
#include "testkit/own_network.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;

namespace {

// Builds an interface that is up and not loopback. The rows pass the two flags in this order: a
// false third flag marks an interface down, and a true fourth flag marks the loopback.
NetworkView::Interface Up(const QString &name, const QStringList &addresses)
{
    return {name, addresses, true, false};
}

const NetworkView::Interface kLoopback{QStringLiteral("lo"), {QStringLiteral("127.0.0.1")}, true, true};

// Collects only the messages that Record lets through. It is cleared before each use, so that the
// count in choosesOnThisMachinesNetwork covers just its two ServerUrl calls.
QStringList g_logged;

// Keeps only the "vantro.address" category, so that other logging does not break the check that
// the choice is logged once.
void Record(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (QByteArrayView(context.category) == "vantro.address")
        g_logged << message;
}

} // namespace

// Needed so that NetworkView can serve as a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(vantro::NetworkView)

class TestAddressChoice : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the override line, a NetworkView of interfaces, default-route interface names
    // and the host name lookup's answer, and then the expected address and reachability.
    void choosesTheLanAddress_data()
    {
        QTest::addColumn<QString>("overrideLine");
        QTest::addColumn<NetworkView>("network");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("reachable");
        const auto lan = Up(QStringLiteral("eth0"), {QStringLiteral("192.168.0.10")});
        const auto wifi = Up(QStringLiteral("wlan0"), {QStringLiteral("10.0.0.7")});
        const QString debianHost = QStringLiteral("127.0.1.1");
        QTest::addRow("host name on loopback: the default route's interface")
            << "" << NetworkView{{kLoopback, wifi, lan}, {QStringLiteral("eth0")}, debianHost} << "192.168.0.10"
            << true;
        // With no default route, the first up interface that is not loopback is taken in list
        // order: wlan0 and 10.0.0.7.
        QTest::addRow("no default route: the first up interface")
            << "" << NetworkView{{kLoopback, wifi, lan}, {}, debianHost} << "10.0.0.7" << true;
        QTest::addRow("host name mapped to a LAN address of this machine")
            << "" << NetworkView{{kLoopback, wifi, lan}, {QStringLiteral("eth0")}, QStringLiteral("10.0.0.7")}
            << "10.0.0.7" << true;
        QTest::addRow("host name mapped to an address no interface has")
            << "" << NetworkView{{kLoopback, lan}, {QStringLiteral("eth0")}, QStringLiteral("192.168.9.9")}
            << "192.168.0.10" << true;
        QTest::addRow("interface down, link-local address passed over")
            << ""
            << NetworkView{{kLoopback,
                            {QStringLiteral("eth0"), {QStringLiteral("192.168.0.10")}, false, false},
                            Up(QStringLiteral("eth1"), {QStringLiteral("169.254.3.4"), QStringLiteral("172.16.0.2")})},
                           {QStringLiteral("eth0")},
                           debianHost}
            << "172.16.0.2" << true;
        QTest::addRow("only loopback: the lookup's answer, unreachable")
            << "" << NetworkView{{kLoopback}, {}, debianHost} << "127.0.1.1" << false;
        // The surrounding blanks are dropped, and the override wins over the default route's eth0.
        QTest::addRow("override line") << " 10.0.0.7 "
                                       << NetworkView{{kLoopback, wifi, lan}, {QStringLiteral("eth0")}, debianHost}
                                       << "10.0.0.7" << true;
        // A line that is no address is ignored, and the choice falls back to the network. Only
        // this row's reason carries "não é um endereço".
        QTest::addRow("override line that is no address")
            << "cozinha" << NetworkView{{kLoopback, lan}, {QStringLiteral("eth0")}, debianHost} << "192.168.0.10"
            << true;
    }
    void choosesTheLanAddress()
    {
        QFETCH(QString, overrideLine);
        QFETCH(NetworkView, network);
        QFETCH(QString, address);
        QFETCH(bool, reachable);
        const AddressChoice choice = ChooseAddress(overrideLine, network);
        QCOMPARE(choice.address, address);
        QCOMPARE(choice.reachable, reachable);
        QVERIFY(!choice.reason.isEmpty());
        QCOMPARE(choice.reason.contains(QStringLiteral("não é um endereço")), overrideLine == QLatin1String("cozinha"));
    }

    // Two networks in a namespace of the test's own: the restaurant's LAN
    // (192.168.77.0/24, the default route) and another one (10.9.0.0/24).
    void choosesOnThisMachinesNetwork_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("overrideLine");
        QTest::addColumn<QString>("address");
        const QString twoNetworks = QStringLiteral(
            "ip link add v0 type veth peer name v1; ip link add w0 type veth peer name w1; "
            "ip addr add 192.168.77.10/24 dev v0; ip addr add 10.9.0.5/24 dev w0; "
            "for l in v0 v1 w0 w1; do ip link set $l up; done");
        QTest::addRow("LAN behind the default route")
            << twoNetworks + QStringLiteral("; ip route add default via 192.168.77.1") << ""
            << "192.168.77.10";
        QTest::addRow("default route on the other network")
            << twoNetworks + QStringLiteral("; ip route add default via 10.9.0.1") << ""
            << "10.9.0.5";
        QTest::addRow("override line for the other network")
            << twoNetworks + QStringLiteral("; ip route add default via 192.168.77.1") << "10.9.0.5"
            << "10.9.0.5";
        QTest::addRow("only the loopback interface") << QStringLiteral("true") << ""
                                                     << "127.0.1.1";
    }
    void choosesOnThisMachinesNetwork()
    {
        QFETCH(QString, setup);
        QFETCH(QString, overrideLine);
        QFETCH(QString, address);
        // Outside a namespace of its own, the row is handed to RunInOwnNetwork with its setup, the
        // host name cozinha-pc and a hosts file, named by function and data tag. Its result
        // becomes this row's.
        if (!test::InOwnNetwork()) {
            if (!test::CanMakeOwnNetwork())
                QSKIP("this machine lets no test make a network of its own (needs root and unshare)");
            QVERIFY(test::RunInOwnNetwork(setup + QStringLiteral("; hostname cozinha-pc"),
                                          QStringLiteral("choosesOnThisMachinesNetwork:") + QTest::currentDataTag(),
                                          "127.0.0.1 localhost\n127.0.1.1 cozinha-pc\n"));
            return;
        }
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bares")));
        // The override goes on the seventh line of PortaMonitor.ini, after six lines of fixed
        // values.
        WriteLineFile(root.filePath(QStringLiteral("bares/PortaMonitor.ini")),
                      {"8090", "5", "10", "120", "", "", overrideLine});
        g_logged.clear();
        // The recorder is installed only around the two ServerUrl calls and the previous handler
        // is restored right after, so later test output is not swallowed.
        const QtMessageHandler previous = qInstallMessageHandler(Record);
        const QString first = ServerUrl(InstallRoot(root.path()), QStringLiteral("8090"));
        // A second call on the same root must return the same URL without logging again; both
        // checks follow below.
        const QString second = ServerUrl(InstallRoot(root.path()), QStringLiteral("8090"));
        qInstallMessageHandler(previous);
        QCOMPARE(first, QStringLiteral("http://%1:8090").arg(address));
        QCOMPARE(second, first);
        QCOMPARE(g_logged.size(), 1); // the choice is logged once
        QVERIFY2(g_logged[0].contains(address), qPrintable(g_logged[0]));
    }
};

QTEST_GUILESS_MAIN(TestAddressChoice)
#include "test_address_choice.moc"
