// The display's server against clients that misbehave: each malformed
// request and socket message of the tables gets its status or close code,
// changes nothing, and a paired screen is still served its new cards
// afterwards. Connection counts, per address and in all, come back.
#include "display/server/kitchen_display.h"
#include "testkit/fakes.h"
#include "testkit/free_port.h"
#include "testkit/screen_client.h"
#include "testkit/test_databases.h"

#include <QSignalSpy>
#include <QTcpSocket>

using namespace vantro;
using namespace vantro::test;

namespace {

// The pairing cookie for raw requests, built from the shared code. Well-formed rows end with it,
// so each request is paired and differs only in the fault under test.
const QByteArray kCookieHeader = "Cookie: vantro_monitor=" + kCode.toLatin1() + "\r\n";

// The status of the answer to `request`, 0 when the connection closed
// without one; the connection must close in `within` ms.
int Exchange(int port, const QByteArray &request, int within = 3000, const QString &from = {})
{
    // A raw socket writes the bytes exactly as given, so malformed heads reach the server
    // unchanged.
    QTcpSocket socket;
    // Binding first sets the source address the server sees; socketsPerAddressAndInAll relies on
    // this to fill one address's share.
    if (!from.isEmpty())
        socket.bind(QHostAddress(from));
    socket.connectToHost(QHostAddress::LocalHost, quint16(port));
    // -1 (never connected), -2 (still open) and 0 (closed with no answer) stay distinct from any
    // status, so a failed comparison shows which case happened.
    if (!socket.waitForConnected(3000))
        return -1;
    socket.write(request);
    QByteArray answer;
    // Collects bytes as they arrive, since the server may close right after answering.
    QObject::connect(&socket, &QTcpSocket::readyRead, [&] { answer += socket.readAll(); });
    // The server must close within `within` ms; a correct status on a connection left open still
    // yields -2. This is why page rows send Connection: close.
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, within))
        return -2; // still open
    // Picks up anything still buffered when the socket reached the unconnected state.
    answer += socket.readAll();
    // The status is the three characters after the nine of "HTTP/1.1 ": for "HTTP/1.1 431 …",
    // mid(9, 3) is "431". An empty or other answer gives 0.
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

// All tests share one display and database, started once in initTestCase, so each test also shows
// that earlier abuse left the server serving.
class TestDisplayLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    FixedClock clock{QDateTime(QDate(2026, 12, 13), QTime(20, 0))};
    std::unique_ptr<KitchenDisplay> display;
    int port = 0;
    // The last card id handed out, counted across tests because they all share one database.
    int cards = 0;

    // A card of the station as the relay writes it, announced.
    int NewCard(int station)
    {
        // Pre-increment, so the first card is 1. The same id also fills the order number in the
        // insert.
        const int id = ++cards;
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO) "
                                           "values (%1, '%1', '000012', 'ANA', %2, '2026-12-13 19:58:00')")
                                .arg(id)
                                .arg(station));
        TestDatabases::Exec(db->datasets.Logon, QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, "
                                                               "PRODUTO) values (%1, 1, '1', 'Pizza')")
                                                    .arg(id));
        // Announced only after both the card and its item exist, so the screen gets the card with
        // its item.
        display->AnnounceNewCards();
        return id;
    }

    // A paired screen opened now gets its cards, and a new one at once.
    void StillServesScreens()
    {
        // A station-0 screen sees all stations; its first message is the initial state.
        Client screen(port, QStringLiteral("estacao=0"));
        QVERIFY(screen.WaitFor(1));
        // Station 1 is routed to a kitchen monitor, so its new card reaches this screen as the
        // second message.
        const int card = NewCard(1);
        QVERIFY(screen.WaitFor(2));
        // The second message holds only the new card, as "<id> novo".
        QCOMPARE(screen.Cards(1), QStringList{QStringLiteral("%1 novo").arg(card)});
    }

    // Returns an empty string when no row matches, because value(0) on an empty list gives a
    // default QString.
    QString CardState(int id)
    {
        return TestDatabases::Rows(db->datasets.Logon,
                                   QStringLiteral("select ESTADO from MONITOR_CARTAO where ID = %1").arg(id))
            .value(0);
    }

private slots:
    void initTestCase()
    {
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        port = FreeLoopbackPort();
        DisplaySetup setup;
        // Four sockets per address and eight in all, as socketsPerAddressAndInAll expects. The 16
        // KB (16,384 bytes) message size lies between the 15,995-byte message that is read and the
        // 17 KB one that is closed. The 500 ms value is well under the 3000 ms these tests wait
        // for an idle connection to close.
        setup.server = {8, 4, std::chrono::milliseconds(500), 16 * 1024};
        display = std::make_unique<KitchenDisplay>(MonitorSettings{port, 5, 10, 120, 20}, kCode, db->datasets.Logon,
                                                   clock, setup);
        Routing routing;
        // Only stations 1 and 3 get kitchen monitors, so /cozinha/3 answers 200 while /cozinha/2
        // and /cozinha/9 answer 404.
        for (const int station : {1, 3})
            routing.destinations[std::size_t(station)].kind = DestinationKind::KitchenMonitor;
        // A display that fails to start aborts the whole test case, because this runs once for all
        // tests.
        QVERIFY(display->Start());
        display->SetRouting(routing);
    }
    void cleanupTestCase()
    {
        // The display goes first, because it was given a dataset that belongs to db.
        display.reset();
        db.reset();
    }

    void requests_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("status");
        // A Host header, the pairing cookie and the blank line that ends the head.
        const QByteArray end = "Host: x\r\n" + kCookieHeader + "\r\n";
        // An oversized request line, too many headers and one huge header all expect 431.
        QTest::addRow("request line of 100 KB")
            << "GET /cozinha?" + QByteArray(100 * 1024, 'a') + " HTTP/1.1\r\n" + end << 431;
        QByteArray headers;
        for (int i = 0; i < 10000; ++i)
            headers += "X-" + QByteArray::number(i) + ": 1\r\n";
        QTest::addRow("10,000 headers") << "GET /cozinha HTTP/1.1\r\n" + headers + end << 431;
        QTest::addRow("a header of 1 MB with the cookie")
            << "GET /cozinha HTTP/1.1\r\nX-Big: " + QByteArray(1024 * 1024, 'b') + "\r\n" + end << 431;
        // 52428800 is 50 × 1024 × 1024. Only the length is sent, with no body, so the refusal must
        // come from the header alone.
        QTest::addRow("a body of 50 MB announced")
            << "GET /cozinha HTTP/1.1\r\nContent-Length: 52428800\r\n" + end << 413;
        // No chunk follows, so the Transfer-Encoding header alone must bring 413.
        QTest::addRow("a chunked body") << "GET /cozinha HTTP/1.1\r\nTransfer-Encoding: chunked\r\n" + end << 413;
        // Even with a method other than GET, a body gets 413 rather than 405.
        QTest::addRow("a body with POST") << "POST /saude HTTP/1.1\r\nContent-Length: 5\r\n" + end + "hello" << 413;
        QTest::addRow("another method") << "DELETE /cozinha HTTP/1.1\r\n" + end << 405;
        // -1 is a header the server can read but not a valid length, so it gets 400, not 413.
        QTest::addRow("a length that is no number") << "GET /cozinha HTTP/1.1\r\nContent-Length: -1\r\n" + end << 400;
        QTest::addRow("no request line") << QByteArray("HELLO\r\n\r\n") << 400;
        QTest::addRow("another version") << "GET /cozinha HTTP/2.0\r\n" + end << 400;
        // The line that starts with spaces continues the header above it; such folding is refused
        // with 400.
        QTest::addRow("a folded header") << "GET /cozinha HTTP/1.1\r\nX-A: 1\r\n  2\r\n" + end << 400;
        QTest::addRow("an absolute target") << "GET http://x/cozinha HTTP/1.1\r\n" + end << 400;
        // Rows expecting an answer on a well-formed head send Connection: close, because Exchange
        // needs the server to close.
        QTest::addRow("an unknown page") << "GET /admin HTTP/1.1\r\nConnection: close\r\n" + end << 404;
        QTest::addRow("a station without screens") << "GET /cozinha/2 HTTP/1.1\r\nConnection: close\r\n" + end << 404;
        QTest::addRow("no such station") << "GET /cozinha/9 HTTP/1.1\r\nConnection: close\r\n" + end << 404;
        QTest::addRow("times up to the calendar's end")
            << "GET /tempos?de=2026-12-01&ate=9999-12-31 HTTP/1.1\r\nConnection: close\r\n" + end << 400;
        // No blank line ends the head, so the server must time out, answer 408 and close within
        // Exchange's 3000 ms.
        QTest::addRow("a request never finished") << QByteArray("GET /cozinha HTTP/1.1\r\nHost: x\r\n") << 408;
        // A normal paired page comes last, so the table also checks that an ordinary request still
        // gets 200.
        QTest::addRow("a page") << "GET /cozinha/3 HTTP/1.1\r\nConnection: close\r\n" + end << 200;
    }
    void requests()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, status);
        QCOMPARE(Exchange(port, request), status);
        // Runs after every row, so no malformed request may leave the server unable to pair and
        // serve.
        StillServesScreens();
    }

    void socketMessages_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<int>("closeCode"); // 0: answered with an error, left open
        QTest::addColumn<QString>("fault");
        // The 17 KB of padding pushes the text past the 16 KB message size, so the socket closes
        // with 1009.
        QTest::addRow("a message of 17 KB")
            << "estacao=0"
            << "{\"acao\":\"baixar\",\"id\":1,\"x\":\"" + QByteArray(17 * 1024, 'x') + "\"}" << 1009 << "";
        // With its 35 bytes of JSON around the padding, this message is 15,995 bytes, just under
        // 16,384. It is read in full and refused only because the card is unknown.
        QTest::addRow("a message of 16,000 bytes, read")
            << "estacao=0"
            << "{\"acao\":\"baixar\",\"id\":99999,\"x\":\"" + QByteArray(15960, 'x') + "\"}" << 0
            << "cartão 99999 não existe";
        // An empty message in this table stands for a binary frame: socketMessages sends two
        // binary bytes instead, and expects a close with 1003.
        QTest::addRow("a binary message") << "estacao=0" << QByteArray() << 1003 << "";
        QTest::addRow("not JSON") << "estacao=0" << QByteArray("{acao: baixar") << 0 << "não é um objeto JSON";
        QTest::addRow("an unknown action")
            << "estacao=0" << QByteArray(R"({"acao":"apagar","id":1})") << 0 << "ação desconhecida: \"apagar\"";
        // 1099511627776 is 2^40, far above 2147483647, so the id is refused although it is a valid
        // JSON number.
        QTest::addRow("an id out of range")
            << "estacao=0" << QByteArray(R"({"acao":"baixar","id":1099511627776})") << 0 << "fora de 1 a 2147483647";
        QTest::addRow("an id that is not whole")
            << "estacao=0" << QByteArray(R"({"acao":"baixar","id":1.5})") << 0 << "fora de 1 a";
        QTest::addRow("a card that does not exist")
            << "estacao=0" << QByteArray(R"({"acao":"baixar","id":99999})") << 0 << "cartão 99999 não existe";
        // CARD becomes the id of the station-3 card made for this row, so a station-1 screen acts
        // on a card of another station.
        QTest::addRow("another station's card")
            << "estacao=1" << QByteArray(R"({"acao":"baixar","id":CARD})") << 0 << "é da Cozinha 3";
        QTest::addRow("another station's card seen")
            << "estacao=1" << QByteArray(R"({"acao":"visto","cartoes":[CARD]})") << 0 << "é da Cozinha 3";
        // "entregar" belongs to the pass board, so a kitchen screen is refused.
        QTest::addRow("a board's action on a kitchen screen")
            << "estacao=0" << QByteArray(R"({"acao":"entregar","cartoes":[CARD]})") << 0
            << "ação não aceita nesta tela";
    }
    void socketMessages()
    {
        QFETCH(QString, screen);
        QFETCH(QByteArray, message);
        QFETCH(int, closeCode);
        QFETCH(QString, fault);
        // A fresh card for each row, so CARD and the final state check both refer to a card that
        // no earlier row touched.
        const int card = NewCard(3);
        Client client(port, screen);
        QVERIFY(client.WaitFor(1));
        // The spy is attached before sending, so a close that comes quickly is still counted.
        QSignalSpy closed(&client.socket, &QWebSocket::disconnected);
        if (message.isEmpty())
            client.socket.sendBinaryMessage("\x01\x02");
        else
            client.socket.sendTextMessage(QString::fromUtf8(message.replace("CARD", QByteArray::number(card))));
        if (closeCode != 0) {
            QVERIFY(closed.wait(5000));
            QCOMPARE(int(client.socket.closeCode()), closeCode);
        } else {
            // The second message must be the error answer to this row's message.
            QVERIFY(client.WaitFor(2));
            const QJsonObject answer = client.messages.last();
            QCOMPARE(answer[QStringLiteral("tipo")].toString(), QStringLiteral("erro"));
            QCOMPARE(answer[QStringLiteral("texto")].toString(), QStringLiteral("Não gravado, toque de novo"));
            QVERIFY2(answer[QStringLiteral("motivo")].toString().contains(fault),
                     qPrintable(answer[QStringLiteral("motivo")].toString()));
            QCOMPARE(client.socket.state(), QAbstractSocket::ConnectedState);
        }
        // Whether the socket was closed or answered with an error, the card stays "novo".
        QCOMPARE(CardState(card), QStringLiteral("novo"));
        StillServesScreens();
    }

    // A card its own station's screen saw, so known without the database,
    // is still refused to another station's screen, and stored seen once.
    void anotherStationsCardSeenAfterItsOwnScreen()
    {
        const int card = NewCard(3);
        Client own(port, QStringLiteral("estacao=3"));
        Client other(port, QStringLiteral("estacao=1"));
        QVERIFY(own.WaitFor(1) && other.WaitFor(1));
        const QString seen = QStringLiteral(R"({"acao":"visto","cartoes":[%1]})").arg(card);
        const QString seenAt = QStringLiteral("select VISTO from MONITOR_CARTAO where ID = %1 and VISTO is not null");
        own.socket.sendTextMessage(seen);
        // Waits until the own screen's word is stored, with VISTO set.
        QVERIFY(QTest::qWaitFor([&] { return !TestDatabases::Rows(db->datasets.Logon, seenAt.arg(card)).isEmpty(); },
                                5000));
        // Keeps the stored time, to show later that repeating the word does not rewrite it.
        const QStringList first = TestDatabases::Rows(db->datasets.Logon, seenAt.arg(card));
        other.socket.sendTextMessage(seen);
        QVERIFY(other.WaitFor(2));
        QVERIFY2(other.messages.last()[QStringLiteral("motivo")].toString().contains(QStringLiteral("é da Cozinha 3")),
                 qPrintable(other.messages.last()[QStringLiteral("motivo")].toString()));
        own.socket.sendTextMessage(seen);
        // The unknown card's refusal is awaited next. After it, the own screen must have got no
        // message and the stored time must be unchanged.
        other.socket.sendTextMessage(QStringLiteral(R"({"acao":"visto","cartoes":[99999]})"));
        QVERIFY(other.WaitFor(3));
        QVERIFY(other.messages.last()[QStringLiteral("motivo")].toString().contains(QStringLiteral("não existe")));
        // Only its first message: neither of its "visto" words brought an answer.
        QCOMPARE(own.messages.size(), 1); // its second word taken without a fault
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon, seenAt.arg(card)), first);
    }

    // A screen sending as fast as it can is closed after its second's worth;
    // another screen's new card meanwhile arrives at once.
    void aFloodIsClosed()
    {
        Client flood(port, QStringLiteral("estacao=0"));
        // A second screen on the same station, to show that the flood does not hold up others.
        Client other(port, QStringLiteral("estacao=0"));
        QVERIFY(flood.WaitFor(1) && other.WaitFor(1));
        QSignalSpy closed(&flood.socket, &QWebSocket::disconnected);
        // Sent back to back without waiting for answers.
        for (int i = 0; i < 10000; ++i)
            flood.socket.sendTextMessage(QStringLiteral(R"({"acao":"baixados"})"));
        QVERIFY(closed.wait(5000));
        // 1008 is the close code the test expects for the flood.
        QCOMPARE(int(flood.socket.closeCode()), 1008);
        // A second's worth and what came in while they were answered.
        QVERIFY2(flood.messages.size() < 200, qPrintable(QString::number(flood.messages.size())));
        // After the flood is closed, the other screen still gets a new card as its second message.
        const int card = NewCard(1);
        QVERIFY(other.WaitFor(2));
        QCOMPARE(other.Cards(1), QStringList{QStringLiteral("%1 novo").arg(card)});
    }

    // Four sockets per address and eight in all (this test's limits); the
    // counts come back as sockets close.
    void socketsPerAddressAndInAll()
    {
        // The sockets stay open until the test ends, so the counts stay full while the limits are
        // checked.
        std::vector<std::unique_ptr<QTcpSocket>> held;
        const auto hold = [&](const QString &from) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->bind(QHostAddress(from));
            socket->connectToHost(QHostAddress::LocalHost, quint16(port));
            QVERIFY(socket->waitForConnected(3000));
            held.push_back(std::move(socket));
        };
        // Four from one address fill its share, so a fifth from that address gets 503.
        for (int i = 0; i < 4; ++i)
            hold(QStringLiteral("127.0.0.2"));
        QCOMPARE(Exchange(port, "GET /saude HTTP/1.1\r\n\r\n", 3000, QStringLiteral("127.0.0.2")), 503);
        // Four more from a second address bring the total to eight. A request from a third, empty
        // address is then refused because of the total.
        for (int i = 0; i < 4; ++i)
            hold(QStringLiteral("127.0.0.3"));
        QCOMPARE(Exchange(port, "GET /saude HTTP/1.1\r\n\r\n", 3000, QStringLiteral("127.0.0.4")), 503);
        // Held connections that send nothing are closed at the deadline.
        for (const auto &socket : held)
            QVERIFY(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::UnconnectedState; }, 3000));
        // With the held sockets closed by the deadline, the first address gets through again. The
        // code in the query pairs the request.
        QCOMPARE(Exchange(port, "GET /saude?codigo=" + kCode.toLatin1() + " HTTP/1.1\r\nConnection: close\r\n\r\n",
                          3000, QStringLiteral("127.0.0.2")),
                 200);
    }
};

QTEST_GUILESS_MAIN(TestDisplayLimits)
#include "test_display_limits.moc"
