// The kitchen display's server on a real database: pairing on every page and
// socket, cards announced once the relay committed them, actions pushed to
// every screen, catch-up from a sequence number without loss or doubles.
#include "display/server/kitchen_display.h"
#include "testkit/fakes.h"
#include "testkit/free_port.h"
#include "testkit/own_network.h"
#include "testkit/screen_client.h"
#include "testkit/test_databases.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace vantro;
using namespace vantro::test;

// init gives each test a fresh database and display, with card 1 (station 3, Pizza) and card 2
// (station 1, Suco) already relayed.
class TestKitchenDisplayServer : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(20, 0))};
    std::unique_ptr<KitchenDisplay> display;
    int port = 0;

    // A card as the relay writes it, not yet announced.
    void RelayCard(int id, int station, const QString &product)
    {
        // The order number is the id written again; each card gets one item at position 1 with
        // quantity '2'.
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO) "
                                           "values (%1, '%1', '000012', 'ANA', %2, '2026-12-13 19:58:00')")
                                .arg(id)
                                .arg(station));
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO) "
                                           "values (%1, 1, '2', '%2')")
                                .arg(id)
                                .arg(product));
    }

    // A new manager per call with manual redirects, so the 302 from /parear is seen rather than
    // followed. `host` lets a test reach the server through a non-loopback address.
    int Get(const QString &path, const QByteArray &cookie, QByteArray *body = nullptr, QByteArray *setCookie = nullptr,
            const QString &host = QStringLiteral("127.0.0.1"))
    {
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(QStringLiteral("http://%1:%2%3").arg(host).arg(port).arg(path)));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (!cookie.isEmpty())
            request.setRawHeader("Cookie", cookie);
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        // The wait's result is ignored: a reply that never finishes has no status attribute and
        // yields 0.
        finished.wait(5000);
        if (body)
            *body = reply->readAll();
        if (setCookie)
            *setCookie = reply->rawHeader("Set-Cookie");
        return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        port = FreeLoopbackPort();
        // These two cards are why liveAndCatchUp starts with "1 novo", "2 novo" and why
        // restartKeepsNumbers finds a first seq of 2.
        RelayCard(1, 3, QStringLiteral("Pizza"));
        RelayCard(2, 1, QStringLiteral("Suco"));
        // No setup is passed, unlike in test_display_limits.
        display = std::make_unique<KitchenDisplay>(MonitorSettings{port, 5, 10, 120}, kCode, db->datasets.Logon, clock);
        QVERIFY(display->Start());
    }
    void cleanup()
    {
        display.reset();
        db.reset();
    }

    void pagesNeedThePairingCookie_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<int>("status");
        const QByteArray paired = "vantro_monitor=" + kCode.toLatin1();
        // Every page and script gets three rows: no cookie and a wrong code give 403, and the
        // right cookie gives 200.
        for (const char *path : {"/cozinha", "/cozinha/3", "/cozinha.js", "/cozinha.css", "/pronto", "/pronto.js",
                                 "/comum.js", "/protocol.js"}) {
            QTest::addRow("%s without cookie", path) << path << QByteArray() << 403;
            QTest::addRow("%s with another code", path) << path << QByteArray("vantro_monitor=outro") << 403;
            QTest::addRow("%s paired", path) << path << paired << 200;
        }
        // Monitoring on this machine; from other machines see healthFromTheNetworkNeedsPairing.
        QTest::addRow("/saude from this machine without cookie") << "/saude" << QByteArray() << 200;
        QTest::addRow("wrong pairing code") << "/parear?codigo=outro" << QByteArray() << 403;
        // The right code answers 302 and sets the cookie.
        QTest::addRow("pairing") << "/parear?codigo=" + kCode << QByteArray() << 302;
    }
    void pagesNeedThePairingCookie()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, cookie);
        QFETCH(int, status);
        QByteArray body, setCookie;
        QCOMPARE(Get(path, cookie, &body, &setCookie), status);
        // A refusal page carries the pairing path, so a screen can be paired from it.
        if (status == 403)
            QVERIFY(body.contains("/parear?codigo="));
        // A Set-Cookie that starts with the code appears on the 302 and on no other answer.
        QCOMPARE(setCookie.startsWith("vantro_monitor=" + kCode.toLatin1() + ";"), status == 302);
    }

    // The display's own machine on an address of a network of the test's
    // own: a request from there is not from loopback.
    void healthFromTheNetworkNeedsPairing()
    {
        // Outside a network of its own, the test hands its setup commands and its own name to
        // RunInOwnNetwork, checks that result and returns. The checks below run only when
        // InOwnNetwork is true.
        if (!InOwnNetwork()) {
            if (!CanMakeOwnNetwork())
                QSKIP("this machine lets no test make a network of its own (needs root and unshare)");
            QVERIFY(
                RunInOwnNetwork(QStringLiteral("ip link add v0 type veth peer name v1; ip addr add 10.9.0.5/24 dev v0; "
                                               "ip link set v0 up; ip link set v1 up"),
                                QStringLiteral("healthFromTheNetworkNeedsPairing")));
            return;
        }
        const QString lan = QStringLiteral("10.9.0.5");
        // From a non-loopback address /saude needs pairing: without anything it gets 403, and with
        // the cookie or with the code in the query it gets 200.
        QCOMPARE(Get(QStringLiteral("/saude"), {}, nullptr, nullptr, lan), 403);
        QCOMPARE(Get(QStringLiteral("/saude"), "vantro_monitor=" + kCode.toLatin1(), nullptr, nullptr, lan), 200);
        QCOMPARE(Get(QStringLiteral("/saude?codigo=") + kCode, {}, nullptr, nullptr, lan), 200);
    }

    // Without the cookie, or opened by another site's page holding it.
    void socketOfStrangerIsClosed_data()
    {
        QTest::addColumn<QString>("cookie");
        QTest::addColumn<QByteArray>("origin");
        const QString paired = QStringLiteral("vantro_monitor=") + kCode;
        QTest::addRow("another code") << QStringLiteral("vantro_monitor=outro") << QByteArray();
        QTest::addRow("no cookie") << QString() << QByteArray();
        // The cookie is correct here; only the foreign Origin header leads to the refusal.
        QTest::addRow("another site's page") << paired << QByteArray("http://example.invalid");
    }
    void socketOfStrangerIsClosed()
    {
        QFETCH(QString, cookie);
        QFETCH(QByteArray, origin);
        Client stranger(port, QStringLiteral("estacao=0"), cookie, origin);
        QSignalSpy closed(&stranger.socket, &QWebSocket::disconnected);
        QVERIFY(closed.wait(5000));
        // The socket is closed with 4403 before the server sends any message.
        QCOMPARE(int(stranger.socket.closeCode()), 4403);
        QCOMPARE(stranger.messages.size(), 0);
    }

    // The database server restarted under the display: once it answers, the
    // display attaches afresh and the cards relayed meanwhile reach the screens.
    void cardsGoOnAfterTheServerRestarted()
    {
        Client three(port, QStringLiteral("estacao=3&desde=0"));
        QVERIFY(three.WaitFor(1));
        // The server is killed while a screen is connected; announcing then must log the "cartões
        // novos não lidos" warning, which ignoreMessage requires.
        TestDatabases::Server().Kill();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cartões novos não lidos")));
        display->AnnounceNewCards();
        TestDatabases::Server().Start();
        // Reconnects the test's own dataset, so that it can write card 3.
        db->datasets.Logon.Reconnect();
        RelayCard(3, 3, QStringLiteral("Salada"));
        // No announcement follows; the test expects the display, attached again, to deliver card 3
        // by itself.
        QVERIFY(three.WaitFor(2));
        QCOMPARE(three.Cards(1), QStringList{"3 novo"});
    }

    // Two screens: all stations and station 3. A new card reaches the screens
    // that show its station; a bump reaches both; a screen that comes back
    // with its last number gets only what changed since.
    void liveAndCatchUp()
    {
        Client all(port, QStringLiteral("estacao=0&desde=0"));
        Client three(port, QStringLiteral("estacao=3&desde=0"));
        QVERIFY(all.WaitFor(1) && three.WaitFor(1));
        // The first message is a full snapshot from 0: the all-stations screen gets both cards,
        // and the station-3 screen gets only card 1.
        QCOMPARE(all.Cards(0), (QStringList{"1 novo", "2 novo"}));
        QCOMPARE(three.Cards(0), QStringList{"1 novo"});
        QVERIFY(all.messages[0][QStringLiteral("completo")].toBool());

        // A product holding markup must arrive unchanged in the JSON.
        RelayCard(3, 3, QStringLiteral("<script>x</script>"));
        display->AnnounceNewCards();
        // If this call sent anything, the later indexes would shift: all.Cards(3) being card 4
        // shows that nothing was sent.
        display->AnnounceNewCards(); // nothing new: nothing sent
        QVERIFY(all.WaitFor(2) && three.WaitFor(2));
        QCOMPARE(all.Cards(1), QStringList{"3 novo"});
        QCOMPARE(three.Cards(1), QStringList{"3 novo"});
        QCOMPARE(all.messages[1][QStringLiteral("cartoes")][0][QStringLiteral("itens")][0][QStringLiteral("produto")]
                     .toString(),
                 QStringLiteral("<script>x</script>"));
        // The station-3 screen's last number, kept to resume from after it closes.
        const long long seen = three.messages[1][QStringLiteral("seq")].toInteger();
        three.socket.close();

        all.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":1})"));
        QVERIFY(all.WaitFor(3));
        QCOMPARE(all.Cards(2), QStringList{"1 baixado"});
        // Repeating the bump changes nothing, so all's next message, at index 3, is card 4's.
        all.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":1})")); // already bumped: no change
        RelayCard(4, 3, QStringLiteral("Salada"));
        display->AnnounceNewCards();
        QVERIFY(all.WaitFor(4));
        QCOMPARE(all.Cards(3), QStringList{"4 novo"});

        // Resuming from `seen` yields only the later changes: card 1 bumped and card 4 new.
        // "completo" is false because this is no full snapshot.
        Client back(port, QStringLiteral("estacao=3&desde=%1").arg(seen));
        QVERIFY(back.WaitFor(1));
        QVERIFY(!back.messages[0][QStringLiteral("completo")].toBool());
        QCOMPARE(back.Cards(0), (QStringList{"1 baixado", "4 novo"}));

        // An item marked done on one screen, on every screen, and undone.
        const long long item =
            all.messages[3][QStringLiteral("cartoes")][0][QStringLiteral("itens")][0][QStringLiteral("id")].toInteger();
        const QString done = QStringLiteral(R"({"acao":"pronto","id":%1})").arg(item);
        // "pronto" toggles: the first send marks the item done on both screens, and the second
        // sets it back to "novo".
        back.socket.sendTextMessage(done);
        QVERIFY(all.WaitFor(5) && back.WaitFor(2));
        for (const Client *screen : {&all, &back})
            QCOMPARE(screen->messages
                         .last()[QStringLiteral("cartoes")][0][QStringLiteral("itens")][0][QStringLiteral("estado")]
                         .toString(),
                     QStringLiteral("pronto"));
        back.socket.sendTextMessage(done);
        QVERIFY(all.WaitFor(6));
        QCOMPARE(all.messages[5][QStringLiteral("cartoes")][0][QStringLiteral("itens")][0][QStringLiteral("estado")]
                     .toString(),
                 QStringLiteral("novo"));

        // Undo brings the last bumped card back to every screen.
        back.socket.sendTextMessage(QStringLiteral(R"({"acao":"desfazer"})"));
        // For back, index 3: 0 is the catch-up, 1 and 2 the two "pronto" changes, and 3 the undo.
        QVERIFY(all.WaitFor(7) && back.WaitFor(4));
        QCOMPARE(all.Cards(6), QStringList{"1 recuperado"});
        QCOMPARE(back.Cards(3), QStringList{"1 recuperado"});
    }

    // Cards the relay hands over as it commits them go to the screens as
    // handed; their numbers are stored after, so they are not announced
    // again and a screen catching up from before gets them.
    void cardsHandedOverByTheRelay()
    {
        Client all(port, QStringLiteral("estacao=0&desde=0"));
        QVERIFY(all.WaitFor(1));
        // The sequence number before the handover; the handed card must take the next one.
        const long long before = all.messages[0][QStringLiteral("seq")].toInteger();
        RelayCard(3, 3, QStringLiteral("Sopa"));
        StoredCard card;
        card.id = 3;
        card.orderNumber = QStringLiteral("3");
        card.table = QStringLiteral("000012");
        card.waiter = QStringLiteral("ANA");
        card.station = 3;
        // Matches the CRIADO that RelayCard writes.
        card.relayedAt = QDateTime(QDate(2026, 12, 13), QTime(19, 58));
        card.items.push_back({});
        // The item id is generated by the database, so it is read back rather than chosen.
        card.items[0].id = TestDatabases::Rows(db->datasets.Logon,
                                               QStringLiteral("select ID from MONITOR_ITEM where CARTAO = 3"))
                               .value(0)
                               .toLongLong();
        card.items[0].quantity = QStringLiteral("2");
        card.items[0].product = QStringLiteral("Sopa");

        display->ShowCommittedCards({card});
        QVERIFY(all.WaitFor(2));
        QCOMPARE(all.Cards(1), QStringList{"3 novo"});
        QCOMPARE(all.messages[1][QStringLiteral("seq")].toInteger(), before + 1);
        // SEQ is before + 1 and MOSTRADO is the fixed clock's time, joined by "|" in
        // day/month/year form.
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select SEQ, MOSTRADO from MONITOR_CARTAO where ID = 3")),
                 QStringList{QStringLiteral("%1|13/12/2026 20:00:00").arg(before + 1)});
        // Announcing afterwards must not resend card 3: all still has two messages at the end.
        display->AnnounceNewCards();
        // Resuming from `before` finds card 3 through its stored number.
        Client back(port, QStringLiteral("estacao=3&desde=%1").arg(before));
        QVERIFY(back.WaitFor(1));
        QCOMPARE(back.Cards(0), QStringList{"3 novo"});
        QCOMPARE(all.messages.size(), 2);
    }

    // Pass boards: all orders, one waiter's, an unknown waiter's. An order on
    // two stations is ready when both its cards are; a recall takes it back;
    // delivered on one board, it leaves every board and the kitchen screens
    // hear of the change.
    void passBoards()
    {
        // Waiters 7 and 8; card 2 is moved to waiter 8, so only cards 1, 3 and 4 belong to waiter
        // 7's name.
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into VENDEDOR (CODIGO, NOME) values (7, 'ANA')"));
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into VENDEDOR (CODIGO, NOME) values (8, 'BIA')"));
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("update MONITOR_CARTAO set GARCOM = 'BIA' where ID = 2"));
        RelayCard(3, 1, QStringLiteral("Suco")); // order 3 on stations 1 and 3
        // Card 4 is written by hand so it shares order number '3' with card 3, on the other
        // station.
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO) "
                                           "values (4, '3', '000012', 'ANA', 3, '2026-12-13 19:58:00')"));
        display->AnnounceNewCards();
        Client kitchen(port, QStringLiteral("estacao=0"));
        Client board(port, QStringLiteral("painel=pronto"));
        Client anas(port, QStringLiteral("painel=pronto&garcom=7"));
        Client unknown(port, QStringLiteral("painel=pronto&garcom=99"));
        QVERIFY(kitchen.WaitFor(1) && board.WaitFor(1) && anas.WaitFor(1) && unknown.WaitFor(1));
        // No order is ready yet, so the board lists none.
        QCOMPARE(board.Orders(), QStringList{});
        QCOMPARE(anas.messages[0][QStringLiteral("garcom")].toString(), QStringLiteral("ANA"));
        // An unknown waiter code yields a null waiter name rather than a refusal.
        QVERIFY(unknown.messages[0][QStringLiteral("garcom")].isNull());

        const auto itemOf = [&](int card) {
            return TestDatabases::Rows(db->datasets.Logon,
                                       QStringLiteral("select ID from MONITOR_ITEM where CARTAO = %1").arg(card))
                .value(0);
        };
        // Card 1's single item marked done makes order 1 ready. Card 2 bumped makes order 2 ready.
        // Card 3 bumped leaves order 3 waiting for card 4.
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"pronto","id":%1})").arg(itemOf(1)));
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":2})"));
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":3})")); // order 3 half ready
        QVERIFY(board.WaitFor(3) && anas.WaitFor(2));
        QVERIFY(QTest::qWaitFor([&] { return kitchen.messages.size() >= 4; }, 5000));
        // Each entry reads order, table and, in brackets, its cards.
        QCOMPARE(board.Orders(), (QStringList{"1 000012 (1)", "2 000012 (2)"}));
        QCOMPARE(anas.Orders(), QStringList{"1 000012 (1)"});
        // Waiter 7's board got only the change for order 1.
        QCOMPARE(anas.messages.size(), 2); // order 2 is not Ana's: nothing new for her

        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":4})"));
        QVERIFY(board.WaitFor(4) && anas.WaitFor(3));
        // Bumping card 4 completes order 3, now listed with both cards.
        QCOMPARE(anas.Orders(), (QStringList{"1 000012 (1)", "3 000012 (3,4)"}));
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"recuperar","id":3})"));
        QVERIFY(anas.WaitFor(4));
        QCOMPARE(anas.Orders(), QStringList{"1 000012 (1)"});

        board.socket.sendTextMessage(QStringLiteral(R"({"acao":"entregar","cartoes":[1]})"));
        // The board's fifth message is the recall and its sixth the delivery.
        QVERIFY(board.WaitFor(6) && anas.WaitFor(5));
        QCOMPARE(board.Orders(), QStringList{"2 000012 (2)"});
        QCOMPARE(anas.Orders(), QStringList{});
        // The kitchen hears card 1 again, still "novo": its item was done but the card was never
        // bumped.
        QVERIFY(
            QTest::qWaitFor([&] { return kitchen.Cards(kitchen.messages.size() - 1) == QStringList{"1 novo"}; }, 5000));
        // The unknown waiter's board shows no orders and gets no message after its first.
        QCOMPARE(unknown.messages.size(), 1);
        QVERIFY(
            !TestDatabases::Rows(db->datasets.Logon, QStringLiteral("select ENTREGUE from MONITOR_CARTAO where ID = 1"))
                 .value(0)
                 .isEmpty());
    }

    // The kitchen's working states, as the store keeps them and the screens
    // and the expo hear them: an item's cycle forward and back with its
    // times, a card's items started at once, an allergy card bumped only
    // after "Ciente", a rushed card first on the expo.
    void workingStates()
    {
        // An allergy on card 1 makes its bump wait for "ciente".
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("update MONITOR_CARTAO set ALERGIAS = 'leite' where ID = 1"));
        Client kitchen(port, QStringLiteral("estacao=0"));
        Client expo(port, QStringLiteral("painel=expo"));
        QVERIFY(kitchen.WaitFor(1) && expo.WaitFor(1));
        const auto rows = [&](const QString &sql) { return TestDatabases::Rows(db->datasets.Logon, sql); };
        const auto act = [&](const QString &action, long long id) {
            kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"%1","id":%2})").arg(action).arg(id));
        };
        const auto until = [&](const QString &sql, const QStringList &expected) {
            return QTest::qWaitFor([&] { return rows(sql) == expected; }, 5000);
        };
        const long long item =
            rows(QStringLiteral("select ID from MONITOR_ITEM where CARTAO = 2")).value(0).toLongLong();
        const QString itemState = QStringLiteral(
                                      "select ESTADO, iif(INICIO is null, '-', 'I') as I, iif(PRONTO is null, "
                                      "'-', 'P') as P from MONITOR_ITEM where ID = %1")
                                      .arg(item);
        // "avancar" goes novo → preparo → pronto and then wraps to novo, clearing both times.
        // "voltar" steps back, and "iniciar" with card id 2 starts the card's items.
        for (const auto &[action, expected] : {std::pair{"avancar", "preparo|I|-"}, std::pair{"avancar", "pronto|I|P"},
                                               std::pair{"voltar", "preparo|I|-"}, std::pair{"voltar", "novo|-|-"},
                                               std::pair{"avancar", "preparo|I|-"}, std::pair{"avancar", "pronto|I|P"},
                                               std::pair{"avancar", "novo|-|-"}, std::pair{"iniciar", "preparo|I|-"}}) {
            act(QString::fromLatin1(action), action == std::string_view("iniciar") ? 2 : item);
            QVERIFY2(until(itemState, {QString::fromLatin1(expected)}),
                     qPrintable(rows(itemState).join(QLatin1Char(' '))));
        }
        QVERIFY(QTest::qWaitFor( // heard by the screen too
            [&] {
                const QJsonValue card = kitchen.messages.last()[QStringLiteral("cartoes")][0];
                return card[QStringLiteral("itens")][0][QStringLiteral("estado")] == QStringLiteral("preparo");
            },
            5000));

        // Bumping card 1 before "ciente" is refused with a reason naming it, and the card stays
        // "novo".
        act(QStringLiteral("baixar"), 1);
        QVERIFY(
            QTest::qWaitFor([&] { return kitchen.messages.last()[QStringLiteral("tipo")] == QStringLiteral("erro"); },
                            5000));
        QVERIFY(kitchen.messages.last()[QStringLiteral("motivo")].toString().contains(QStringLiteral("Ciente")));
        QCOMPARE(rows(QStringLiteral("select ESTADO from MONITOR_CARTAO where ID = 1")), QStringList{"novo"});
        act(QStringLiteral("ciente"), 1);
        act(QStringLiteral("baixar"), 1);
        // After "ciente", the bump is stored together with the CIENTE time.
        QVERIFY(
            until(QStringLiteral("select ESTADO, iif(CIENTE is null, '-', 'C') as C from MONITOR_CARTAO where ID = 1"),
                  {"baixado|C"}));

        // "urgente" toggles: the first send puts order 2 first on the expo with a nonzero flag,
        // and the second clears URGENTE.
        act(QStringLiteral("urgente"), 2);
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QJsonArray orders = expo.messages.last()[QStringLiteral("pedidos")].toArray();
                return !orders.isEmpty() && orders[0][QStringLiteral("pedido")] == QStringLiteral("2")
                       && orders[0][QStringLiteral("urgente")].toInteger() != 0;
            },
            5000));
        act(QStringLiteral("urgente"), 2);
        QVERIFY(until(QStringLiteral("select iif(URGENTE is null, '-', 'U') from MONITOR_CARTAO where ID = 2"), {"-"}));
    }

    // A message that names no action the screen takes is answered with an
    // error and changes nothing; the screen goes on.
    void unknownActionsAreRefused()
    {
        Client kitchen(port, QStringLiteral("estacao=0"));
        Client board(port, QStringLiteral("painel=pronto"));
        QVERIFY(kitchen.WaitFor(1) && board.WaitFor(1));
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"voar","id":1})"));
        kitchen.socket.sendTextMessage(QStringLiteral("nada"));
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"entregar","cartoes":[1]})"));
        board.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":1})"));
        QVERIFY(kitchen.WaitFor(4) && board.WaitFor(2));
        QStringList answers;
        // mid(1) skips each screen's initial snapshot, leaving only the answers, in the order they
        // were sent.
        for (const QJsonObject &message : kitchen.messages.mid(1) + board.messages.mid(1))
            answers << message[QStringLiteral("tipo")].toString() + QLatin1Char(' ')
                           + message[QStringLiteral("motivo")].toString();
        QCOMPARE(answers,
                 (QStringList{"erro ação desconhecida: \"voar\"", "erro mensagem não é um objeto JSON",
                              "erro ação não aceita nesta tela: entregar", "erro ação não aceita nesta tela: baixar"}));
        // "novo-": card 1 is neither bumped nor delivered.
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select ESTADO || coalesce(ENTREGUE, '-') from MONITOR_CARTAO "
                                                    "where ID = 1")),
                 QStringList{"novo-"});
        // A valid bump still works afterwards; the kitchen's fifth message shows it.
        kitchen.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixar","id":1})"));
        QVERIFY(kitchen.WaitFor(5));
        QCOMPARE(kitchen.Cards(4), QStringList{"1 baixado"});
    }

    // Numbers survive a restart of the display: a screen's last number still
    // means the same changes.
    void restartKeepsNumbers()
    {
        Client first(port, QStringLiteral("estacao=0"));
        QVERIFY(first.WaitFor(1));
        const long long seen = first.messages[0][QStringLiteral("seq")].toInteger();
        // 2 comes from the two cards written in init.
        QCOMPARE(seen, 2);
        first.socket.close();
        display.reset();
        RelayCard(5, 1, QStringLiteral("Bolo")); // committed while the display was down
        // The new display reuses the same port and database.
        display = std::make_unique<KitchenDisplay>(MonitorSettings{port, 5, 10, 120}, kCode, db->datasets.Logon, clock);
        QVERIFY(display->Start());
        Client again(port, QStringLiteral("estacao=0&desde=%1").arg(seen));
        QVERIFY(again.WaitFor(1));
        QCOMPARE(again.Cards(0), QStringList{"5 novo"});
        // Card 5 takes the next number, 3, so numbering goes on from what was stored.
        QCOMPARE(again.messages[0][QStringLiteral("seq")].toInteger(), 3);
    }
};

QTEST_GUILESS_MAIN(TestKitchenDisplayServer)
#include "test_kitchen_display_server.moc"
