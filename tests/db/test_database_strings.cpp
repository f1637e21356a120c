/*
 * Checks IsLocalPath against a table of database strings: each row pairs a string with whether it
 * names no server, and the single test slot fetches each pair and compares the function's answer
 * to it.
 */
#include "db/server_probe.h"

#include <QTest>

using namespace vantro;

// Which database strings name no server: those the program opens through
// this machine's server, or in-process, instead of at an address.
class TestDatabaseStrings : public QObject {
    Q_OBJECT
private slots:
    void localPath_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<bool>("local");
        QTest::addRow("absolute path") << "/opt/quorvel/bares/QORVPALMS.FDB" << true;
        // A colon that comes after a slash, inside the path, must not be read as the separator
        // after a server name.
        QTest::addRow("colon inside an absolute path") << "/srv/a:b/QORVPALMS.FDB" << true;
        // The drive letter's colon must not be taken for a server name either, while the blank-led
        // address in row 23 still names one.
        QTest::addRow("drive letter") << "C:\\Quorvel\\Bares\\QORVPALMS.FDB" << true;
        QTest::addRow("relative path") << "bares/QORVPALMS.FDB" << true;
        QTest::addRow("address") << "192.168.0.10:/opt/quorvel/bares/QORVPALMS.FDB" << false;
        QTest::addRow("address and port") << "127.0.0.1/3051:/x.fdb" << false;
        QTest::addRow("leading blank before an address") << " 192.168.0.10:C:\\x.fdb" << false;
        QTest::addRow("computer name") << "servidor:/x.fdb" << false;
        QTest::addRow("IPv6 address") << "[::1]:/x.fdb" << false;
        QTest::addRow("provider URL") << "inet://127.0.0.1//x.fdb" << false;
        // An empty string is expected to count as not local.
        QTest::addRow("empty") << "" << false;
    }
    void localPath()
    {
        QFETCH(QString, database);
        QFETCH(bool, local);
        QCOMPARE(IsLocalPath(database), local);
    }
};

QTEST_GUILESS_MAIN(TestDatabaseStrings)
#include "test_database_strings.moc"
