// The one place where the panel's texts become the relay's routing: kinds,
// parsed port paths, and the destinations refused before they reach a queue.
#include "config/routing.h"

#include <QTest>

using namespace vantro;

// Lets DestinationKind travel in a data column.
Q_DECLARE_METATYPE(vantro::DestinationKind)

class TestRouting : public QObject {
    Q_OBJECT

private slots:
    // "refused" names a word the refusal must hold; empty: usable.
    void destination_data()
    {
        // A 5 MB text, far wider than any queue column, checks that oversized input is refused and
        // kept out of the refusal.
        const QString huge(5 * 1024 * 1024, QLatin1Char('A'));
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port");
        QTest::addColumn<DestinationKind>("kind");
        QTest::addColumn<QString>("refused");
        QTest::addRow("printer") << "COZINHA"
                                 << "/dev/usb/lp0" << DestinationKind::Printer << "";
        QTest::addRow("viewer with blanks") << " Visualizar "
                                            << "" << DestinationKind::Viewer << "";
        // Nowhere ignores its port text, so even the huge path is not refused.
        QTest::addRow("unused port never checked") << "Nao Imprimir" << huge << DestinationKind::Nowhere << "";
        QTest::addRow("port") << "Informar Porta"
                              << "/dev/usb/lp0?escpos" << DestinationKind::Port << "";
        // A name exactly kQueuedDestinationWidth long is accepted; one character more is refused.
        QTest::addRow("name as wide as the queue keeps")
            << QString(kQueuedDestinationWidth, QLatin1Char('B')) << "" << DestinationKind::Printer << "";
        QTest::addRow("name one wider") << QString(kQueuedDestinationWidth + 1, QLatin1Char('B')) << ""
                                        << DestinationKind::Printer << "caracteres";
        QTest::addRow("5 MB name") << huge << "" << DestinationKind::Printer << "caracteres";
        // A control character such as a line feed or a NUL refuses a name, and a tab refuses a
        // port path.
        QTest::addRow("name with a line feed") << "COZINHA\nX"
                                               << "" << DestinationKind::Printer << "controle";
        QTest::addRow("name with a NUL") << QStringLiteral("COZ") + QChar(0) << "" << DestinationKind::Printer
                                         << "controle";
        QTest::addRow("5 MB port path") << "Informar Porta" << huge << DestinationKind::Port << "caracteres";
        QTest::addRow("port path with a tab") << "Informar Porta"
                                              << "/tmp/a\tb" << DestinationKind::Port << "controle";
        // Options after ? in a port path are checked by name: escpos is accepted, and an unknown
        // one is refused with its name in the message.
        QTest::addRow("unknown port option") << "Informar Porta"
                                             << "/dev/usb/lp0?codpage=860" << DestinationKind::Port << "codpage";
        // A Port destination with an empty path is refused.
        QTest::addRow("no port path") << "Informar Porta"
                                      << "" << DestinationKind::Port << "inválida";
    }
    void destination()
    {
        QFETCH(QString, text);
        QFETCH(QString, port);
        QFETCH(DestinationKind, kind);
        QFETCH(QString, refused);
        const Destination destination = MakeDestination(text, port);
        QCOMPARE(destination.kind, kind);
        QCOMPARE(destination.Refused(), !refused.isEmpty());
        QVERIFY2(destination.refusal.contains(refused), qPrintable(destination.refusal));
        QVERIFY(destination.refusal.size() < 200); // a message, never the setting itself
        // What the print queue records fits its columns and holds no control character.
        QVERIFY(destination.text.size() <= kQueuedDestinationWidth);
        QVERIFY(destination.portText.size() <= kQueuedPortWidth);
        QVERIFY(!destination.text.contains(QChar(0)) && !destination.portText.contains(QLatin1Char('\t')));
        // A parsed port exists only for a usable Port destination.
        QCOMPARE(destination.port.has_value(), kind == DestinationKind::Port && refused.isEmpty());
        // A usable destination keeps its text as given, blanks included, as the viewer row shows.
        if (!destination.Refused())
            QCOMPARE(destination.text, text);
    }

    void routingFromPanel()
    {
        PanelSettings settings;
        // The five panel entries map by index to five destinations, and portPaths is read at the
        // same index as the port entry.
        settings.destinations = {"CAIXA", "Informar Porta", "Monitor Cozinha", "Visualizar", "Nao Imprimir"};
        settings.portPaths[1] = QStringLiteral("socket://127.0.0.1:9101?cut=none");
        settings.feedLines = QStringLiteral("3");
        settings.fontSize = QStringLiteral("12"); // counts only once saved
        settings.savedLines = QStringList(19);
        settings.savedLines[13] = QStringLiteral("9");
        const Routing routing = MakeRouting(settings);
        QCOMPARE(routing.destinations[0].text, QStringLiteral("CAIXA"));
        // The socket path's port gives 9101, and cut=none sets the ESC/POS cut mode to None.
        QCOMPARE(routing.destinations[1].port->port, quint16(9101));
        QCOMPARE(routing.destinations[1].port->escPos->cut, CutMode::None);
        QCOMPARE(routing.destinations[2].kind, DestinationKind::KitchenMonitor);
        // feedLines "3" gives a feedLineCount of 4, and the kitchen font comes from
        // savedLines[13], not from fontSize.
        QCOMPARE(routing.feedLineCount, 4);
        QCOMPARE(routing.kitchenFontSize, 9);
    }

    // Backups as the panel holds them: blank is none; a backup port path is
    // parsed and refused like a primary's.
    void backupsFromPanel()
    {
        PanelSettings settings;
        settings.backupDestinations = {"", "Informar Porta", "  ", "COZINHA 2", "Informar Porta"};
        settings.backupPortPaths = {"/x", "socket://127.0.0.1:9102?escpos", "/y", "", "socket://h?bad=1"};
        settings.failoverSeconds = QStringLiteral("7");
        settings.checkSeconds = QStringLiteral("-3");
        const Routing routing = MakeRouting(settings);
        // A blank or all-blank backup entry gives no backup, even with a port path at its index.
        QVERIFY(!routing.backups[0] && !routing.backups[2]);
        QCOMPARE(routing.backups[1]->port->port, quint16(9102));
        // A named backup is kept under its text.
        QCOMPARE(routing.backups[3]->text, QStringLiteral("COZINHA 2"));
        // The unknown option bad makes that backup refused, though it still exists.
        QVERIFY(routing.backups[4]->Refused());
        QCOMPARE(routing.failoverAfter, std::chrono::seconds(7));
        // failoverSeconds "7" is used as given, while checkSeconds "-3" is not, and the check
        // interval is 30 seconds.
        QCOMPARE(routing.checkEvery, std::chrono::seconds(30));
    }
};

QTEST_MAIN(TestRouting)
#include "test_routing.moc"
