// The waiter simulator writes what the mobile web application writes: pending
// items with their complement lines and bill requests, numbered so that a new
// item never picks up the complements of an item already relayed.
#include "db/query.h"
#include "demo/handheld_orders.h"
#include "testkit/test_databases.h"

#include <QTest>

using namespace vantro;
using namespace vantro::demo;
using vantro::test::TestDatabases;

// Each slot builds its own TestDatabases, so no test sees rows another one wrote.
class TestWaiterOrders : public QObject {
    Q_OBJECT

private slots:
    void writesPendingItemsWithTheirComplements();
    void newItemsDoNotInheritComplementsOfRelayedOnes();
    void billRequestNamesTheTableUnchanged();
};

namespace {

Order OrderOf(std::vector<MenuItem> items)
{
    // Every order goes to table "000012", and its 2 and "3" come back in the imp and vend columns
    // of each item's row.
    return Order{QStringLiteral("000012"), 2, QStringLiteral("3"), std::move(items)};
}

MenuItem Item(const QString &name, QStringList complements)
{
    // Code "77", value 12.5, quantity 1.5 and the text are stored as "12,5" and "1,5", with a
    // decimal comma.
    return MenuItem{QStringLiteral("77"), name, 12.5, 1.5, QStringLiteral("Pão d'água"), std::move(complements)};
}

} // namespace

void TestWaiterOrders::writesPendingItemsWithTheirComplements()
{
    TestDatabases db;
    // PlaceOrder returns one id per item, in the order given.
    const QList<long long> ids = PlaceOrder(db.datasets.LogonP, OrderOf({Item(QStringLiteral("Calabresa##Mussarela##"),
                                                                              {QStringLiteral("Gelo e limão")}),
                                                                         Item(QStringLiteral("Pudim"), {})}));
    QCOMPARE(ids.size(), 2);
    QCOMPARE(TestDatabases::
                 Rows(db.datasets.LogonP,
                      QStringLiteral(
                          "select mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto from mesa order by id")),
             (QStringList{QStringLiteral("000012|9|2|3|Calabresa##Mussarela##|1,5|77|12,5|Pão d'água"),
                          QStringLiteral("000012|9|2|3|Pudim|1,5|77|12,5|Pão d'água")}));
    // Only the first item has a complement line, keyed by its id; the item with no complements
    // writes none.
    QCOMPARE(TestDatabases::Rows(db.datasets.LogonP, QStringLiteral("select idmesa, complemento from complemento")),
             QStringList{QString::number(ids[0]) + QStringLiteral("|Gelo e limão")});
}

void TestWaiterOrders::newItemsDoNotInheritComplementsOfRelayedOnes()
{
    TestDatabases db;
    PlaceOrder(db.datasets.LogonP, OrderOf({Item(QStringLiteral("Picanha"), {QStringLiteral("Bem passada")})}));
    // The relay deletes the item; its complement line stays behind.
    TestDatabases::Exec(db.datasets.LogonP, QStringLiteral("delete from mesa"));
    // The deleted Picanha row left its complement under its old id; if the new item got that id
    // again, the query below would return "Bem passada".
    const QList<long long> ids = PlaceOrder(db.datasets.LogonP, OrderOf({Item(QStringLiteral("Pudim"), {})}));
    QCOMPARE(TestDatabases::Rows(db.datasets.LogonP,
                                 QStringLiteral("select complemento from complemento where idmesa = '%1'")
                                     .arg(ids.constFirst())),
             QStringList());
}

void TestWaiterOrders::billRequestNamesTheTableUnchanged()
{
    TestDatabases db;
    PlaceOrder(db.datasets.LogonP, OrderOf({Item(QStringLiteral("Pudim"), {})}));
    // The bill request is a row with cozinha 7, the table as given ("12", not padded to six
    // digits) and 4 in quant.
    const long long id = RequestBill(db.datasets.LogonP, QStringLiteral("12"), 4);
    QCOMPARE(TestDatabases::Rows(db.datasets.LogonP,
                                 QStringLiteral("select id, mesa, quant from mesa where cozinha = '7'")),
             QStringList{QString::number(id) + QStringLiteral("|12|4")});
    // The bill row is numbered after the Pudim row placed before it.
    QVERIFY(id > 1);
}

QTEST_GUILESS_MAIN(TestWaiterOrders)
#include "test_waiter_orders.moc"
