// A kitchen ticket through the real print system: slot 5 prints once on a
// CUPS queue named in another case, and its second kitchen feeds the monitor.
#include "config/regional.h"
#include "print/qt_print_system.h"
#include "testkit/cups_queue.h"
#include "testkit/relay_fixture.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

class TestRelayPrinting : public QObject {
    Q_OBJECT

private slots:
    // Fixing the regional settings to pt_BR makes the ticket's date line take the same form on any
    // machine, which the exact text compared below depends on.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void slotFiveOnPrinterAndMonitor()
    {
        CupsQueue queue(QStringLiteral("VANTRO_RELAY_KITCHEN"));
        QVERIFY(queue.Created());
        QtPrintSystem printers;
        RelayFixture relay(&printers);
        // The queue is named here in lower case, and the ticket is still expected on the queue, so
        // the printer lookup must match names whatever their case.
        relay.settings.destinations[1] = queue.Name().toLower();
        relay.settings.destinations[2] = QStringLiteral("Monitor Cozinha");
        relay.OpenTable(QStringLiteral("8"));
        relay.Waiter(3, QStringLiteral("JOÃO"));
        // Table "000008" matches the table opened as "8", and waiter 3 is the one just added, so
        // the item is relayable.
        relay.Item({1, "000008", 3, 5, "Feijoada", "44", "2", "39.9", "Sem couve"});

        relay.cycle.Run();

        // Checking errors first reports a routing failure by its message instead of as a wait that
        // runs out.
        QCOMPARE(relay.status.errors, QStringList{});
        const QString text = queue.WaitForText();
        QVERIFY2(text.contains(QStringLiteral("PEDIDO :1\nCOMANDA/MESA.:000008\nGarcom :JOÃO\n10/12/2025 - 14:03:22\n"
                                              "============================\n\nFEIJOADA\nQTD: 2 COD:44\nSem couve\n")),
                 qPrintable(text));
        // The product appears once in the job, so a second copy of the ticket fails here.
        QCOMPARE(text.count(QStringLiteral("FEIJOADA")), 1);
        QCOMPARE(relay.MainRows("select idmesa, produto from cozinha2"), QStringList{"1|Feijoada"});
    }
};

QTEST_MAIN(TestRelayPrinting)
#include "test_relay_printing.moc"
