// Screens that prove they are alive and cards they prove they saw: a socket
// that stops answering the heartbeat is dropped and its station is without
// a screen (in /saude and one log line per change); a hidden page watches
// nothing. A card no screen acknowledged in time is queued once on its
// station's backup printer, decided with the acknowledgement (a card
// acknowledged at 19.9 s is never printed), also across a restart and a
// second display on the same database. A card a cook prints from the
// screen goes to its station's backup, else the first kitchen printer.
#include "display/server/kitchen_display.h"
#include "testkit/fakes.h"
#include "testkit/free_port.h"
#include "testkit/log_lines.h"
#include "testkit/screen_client.h"
#include "testkit/test_databases.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using namespace vantro;
using namespace vantro::test;

namespace {

const QDateTime kStart(QDate(2026, 12, 13), QTime(20, 0));
const QByteArray kOwner = "vantro-relay test /opt/quorvel";

Routing StationsWithBackup(const QString &backupPath)
{
    Routing routing;
    routing.destinations[1].kind = DestinationKind::KitchenMonitor; // no backup printer
    routing.destinations[3].kind = DestinationKind::KitchenMonitor;
    routing.backups[3] = MakeDestination(QStringLiteral("Informar Porta"), backupPath);
    return routing;
}

} // namespace

class TestScreenWatch : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabases> db;
    FixedClock clock{kStart};
    int port = 0;

    std::unique_ptr<KitchenDisplay> NewDisplay(int on, DisplayTiming timing = {},
                                               std::optional<Routing> routing = std::nullopt)
    {
        DisplaySetup setup{kOwner, {}, timing};
        auto display = std::make_unique<KitchenDisplay>(MonitorSettings{on, 5, 10, 120, 20}, kCode, db->datasets.Logon,
                                                        clock, setup);
        if (!display->Start())
            return nullptr;
        display->SetRouting(routing.value_or(StationsWithBackup(db->Root() + QStringLiteral("/reserva.txt"))));
        return display;
    }

    void RelayCard(int id, int station)
    {
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO) "
                                           "values (%1, '%1', '000012', 'ANA', %2, '2026-12-13 19:59:58')")
                                .arg(id)
                                .arg(station));
        TestDatabases::Exec(db->datasets.Logon,
                            QStringLiteral("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, "
                                           "PRODUTO, NOTA) values (%1, 1, '2', 'Pizza', 'sem cebola')")
                                .arg(id));
    }

    QStringList Queued()
    {
        return TestDatabases::Rows(db->datasets.Logon,
                                   QStringLiteral("select ORIGEM || ':' || SELETOR || ':' || PORTA || ':' || PEDIDO "
                                                  "from FILA_IMPRESSAO order by ID"));
    }

    // The lines of the first job in the print queue.
    QStringList FirstJobLines()
    {
        return TestDatabases::Rows(db->datasets.Logon, QStringLiteral("select TEXTO from FILA_IMPRESSAO order by ID"))
            .value(0)
            .split(QLatin1Char('\n'));
    }

    QJsonArray Stations()
    {
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/saude?codigo=%2").arg(port).arg(kCode)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        finished.wait(5000);
        return QJsonDocument::fromJson(reply->readAll()).object().value(QStringLiteral("estacoes")).toArray();
    }

    // "station: watching/hidden" of every station, and whether it is without a screen.
    QStringList Watch()
    {
        QStringList states;
        for (const QJsonValue &station : Stations())
            states << QStringLiteral("%1: %2/%3%4")
                          .arg(station[QStringLiteral("estacao")].toInt())
                          .arg(station[QStringLiteral("telas")].toInt())
                          .arg(station[QStringLiteral("escondidas")].toInt())
                          .arg(station[QStringLiteral("semTelaDesde")].isNull() ? "" : " sem tela");
        return states;
    }

private slots:
    void init()
    {
        db = std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded);
        port = FreeLoopbackPort();
        clock.moment = kStart;
    }
    void cleanup() { db.reset(); }

    void silentScreenIsDroppedAndHiddenOneWatchesNothing()
    {
        const auto display = NewDisplay(port, {std::chrono::milliseconds(100), std::chrono::milliseconds(500), 50});
        QVERIFY(display);
        QSignalSpy stations(display.get(), &KitchenDisplay::StationsChanged);
        QCOMPARE(Watch(), (QStringList{"1: 0/0 sem tela", "3: 0/0 sem tela"}));
        Client one(port, QStringLiteral("estacao=1"));
        Client three(port, QStringLiteral("estacao=3"));
        QVERIFY(QTest::qWaitFor([&] { return one.beats >= 2 && three.beats >= 2; }, 5000));
        QCOMPARE(Watch(), (QStringList{"1: 1/0", "3: 1/0"}));

        LogLineCounter lost(QStringLiteral("monitor da cozinha: Cozinha 1: sem tela desde 20:00"));
        one.answers = false; // its network is gone: the heartbeats go unanswered
        QSignalSpy dropped(&one.socket, &QWebSocket::disconnected);
        QVERIFY(dropped.wait(3000));
        QCOMPARE(Watch(), (QStringList{"1: 0/0 sem tela", "3: 1/0"}));
        QCOMPARE(lost.Count(), 1);
        QVERIFY(!stations.isEmpty());

        three.socket.sendTextMessage(QStringLiteral(R"({"acao":"sinal","escondida":true})"));
        QVERIFY(QTest::qWaitFor([&] { return Watch() == QStringList{"1: 0/0 sem tela", "3: 0/1 sem tela"}; }, 3000));
        three.socket.sendTextMessage(QStringLiteral(R"({"acao":"sinal","escondida":false})"));
        QVERIFY(QTest::qWaitFor([&] { return Watch() == QStringList{"1: 0/0 sem tela", "3: 1/0"}; }, 3000));
        QCOMPARE(lost.Count(), 1); // one line per change
    }

    // A card acknowledged at 19.9 s is never printed; one nobody saw is
    // queued at 20 s on its station's backup, once; a station without a
    // backup printer gets none. A later acknowledgement is stored all the same.
    void unseenCardGoesOnPaperOnce()
    {
        const auto display = NewDisplay(port);
        QVERIFY(display);
        QSignalSpy queuedSignal(display.get(), &KitchenDisplay::PrintJobsQueued);
        Client screen(port, QStringLiteral("estacao=0"));
        QVERIFY(screen.WaitFor(1));
        RelayCard(1, 3);
        RelayCard(2, 3);
        RelayCard(3, 1);
        display->AnnounceNewCards(); // shown at 20:00:00
        QVERIFY(screen.WaitFor(2));

        clock.moment = kStart.addMSecs(19'900);
        screen.socket.sendTextMessage(QStringLiteral(R"({"acao":"visto","cartoes":[1]})"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return TestDatabases::Rows(db->datasets.Logon,
                                           QStringLiteral(
                                               "select cast(VISTO as varchar(30)) from MONITOR_CARTAO where ID = 1"))
                    .value(0)
                    .endsWith(QStringLiteral("19.9000"));
            },
            3000));
        display->QueueUnseenCards();
        QCOMPARE(Queued(), QStringList{});

        clock.moment = kStart.addSecs(20);
        display->QueueUnseenCards();
        display->QueueUnseenCards();
        QCOMPARE(Queued(), QStringList{kOwner + ":3:" + db->Root() + "/reserva.txt:2"});
        QCOMPARE(queuedSignal.size(), 1);
        const QStringList text = FirstJobLines();
        QCOMPARE(text.mid(0, 3), (QStringList{"*** TELA SEM RESPOSTA ***", "Cozinha 3", "PEDIDO       :2"}));
        QVERIFY2(text.contains(QStringLiteral("QTD: 2")) && text.contains(QStringLiteral("sem cebola")),
                 qPrintable(text.join(QLatin1Char('|'))));
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select ID, coalesce(cast(VISTO as varchar(30)), '-') as SEEN, "
                                                    "coalesce(cast(SEM_TELA as varchar(30)), '-') as PAPER from "
                                                    "MONITOR_CARTAO where ID > 1 order by ID")),
                 (QStringList{"2|-|2026-12-13 20:00:20.0000", "3|-|-"}));

        screen.socket.sendTextMessage(QStringLiteral(R"({"acao":"visto","cartoes":[2]})"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !TestDatabases::Rows(db->datasets.Logon,
                                            QStringLiteral("select ID from MONITOR_CARTAO where ID = 2 and VISTO is "
                                                           "not null"))
                            .isEmpty();
            },
            3000));
        display->QueueUnseenCards();
        QCOMPARE(Queued().size(), 1);
    }

    // Unseen cards of a display that stopped wait for the full time after the
    // next one starts (its screens come back meanwhile); one already on
    // paper is not printed again, however many displays watch the database.
    void restartAndSecondDisplayPrintNothingTwice()
    {
        RelayCard(1, 3);
        RelayCard(2, 3);
        {
            const auto first = NewDisplay(port);
            QVERIFY(first);
            first->AnnounceNewCards();
        }
        clock.moment = kStart.addSecs(60);
        const auto again = NewDisplay(port);
        const auto second = NewDisplay(FreeLoopbackPort());
        QVERIFY(again && second);
        again->QueueUnseenCards();
        QCOMPARE(Queued(), QStringList{}); // 20 s from this start
        clock.moment = kStart.addSecs(80);
        again->QueueUnseenCards();
        second->QueueUnseenCards();
        QCOMPARE(Queued().size(), 2);
        const auto third = NewDisplay(FreeLoopbackPort());
        QVERIFY(third);
        clock.moment = kStart.addSecs(200);
        third->QueueUnseenCards();
        QCOMPARE(Queued().size(), 2);
    }

    // Station 3 on the screens, kitchen 2 a printer: where "p" sends a card.
    void printFromScreen_data()
    {
        QTest::addColumn<QString>("backup");  // ImpReserva.INI's line of kitchen 3, a port path or a fixed text
        QTest::addColumn<QString>("printer"); // the kitchen 2 printer's port path; empty: kitchen 2 is on the screens
        QTest::addColumn<QString>("printed"); // the port the job went to, or the refusal
        QTest::addRow("the station's backup") << "reserva.txt"
                                              << "cozinha2.txt"
                                              << "reserva.txt";
        QTest::addRow("no backup: the first kitchen printer") << ""
                                                              << "cozinha2.txt"
                                                              << "cozinha2.txt";
        QTest::addRow("a backup that prints nothing") << "Nao Imprimir"
                                                      << "cozinha2.txt"
                                                      << "cozinha2.txt";
        QTest::addRow("no printer") << ""
                                    << ""
                                    << "nenhuma impressora da cozinha configurada";
    }
    void printFromScreen()
    {
        QFETCH(QString, backup);
        QFETCH(QString, printer);
        QFETCH(QString, printed);
        const QString root = db->Root() + QLatin1Char('/');
        const auto port_or = [&](const QString &text) {
            return text.endsWith(QStringLiteral(".txt"))
                       ? MakeDestination(QStringLiteral("Informar Porta"), root + text)
                       : MakeDestination(text, QString());
        };
        Routing routing;
        routing.destinations[2] = printer.isEmpty() ? MakeDestination(QStringLiteral("Monitor Cozinha"), QString())
                                                    : port_or(printer);
        routing.destinations[3].kind = DestinationKind::KitchenMonitor;
        if (!backup.isEmpty())
            routing.backups[3] = port_or(backup);
        const auto display = NewDisplay(port, {}, routing);
        QVERIFY(display);
        QSignalSpy queuedSignal(display.get(), &KitchenDisplay::PrintJobsQueued);
        Client screen(port, QStringLiteral("estacao=3"));
        QVERIFY(screen.WaitFor(1));
        RelayCard(4, 3);
        display->AnnounceNewCards();
        QVERIFY(screen.WaitFor(2));

        screen.socket.sendTextMessage(QStringLiteral(R"({"acao":"imprimir","id":4,"ref":9})"));
        QVERIFY(screen.WaitFor(3));
        const QJsonObject answer = screen.messages.last();
        if (!printed.endsWith(QStringLiteral(".txt"))) {
            QCOMPARE(answer[QStringLiteral("motivo")].toString(), printed);
            QCOMPARE(Queued(), QStringList{});
            return;
        }
        QCOMPARE(answer[QStringLiteral("tipo")].toString(), QStringLiteral("impresso"));
        QCOMPARE(answer[QStringLiteral("impressora")].toString(), root + printed);
        QCOMPARE(Queued(), QStringList{kOwner + ":3:" + root + printed + ":4"});
        QCOMPARE(queuedSignal.size(), 1);
        const QStringList text = FirstJobLines();
        QCOMPARE(text.mid(0, 3), (QStringList{"*** IMPRESSO DA TELA ***", "Cozinha 3", "PEDIDO       :4"}));
        QVERIFY2(text.contains(QStringLiteral("sem cebola")), qPrintable(text.join(QLatin1Char('|'))));
        QCOMPARE(TestDatabases::Rows(db->datasets.Logon,
                                     QStringLiteral("select ESTADO || coalesce(SEM_TELA, '-') from MONITOR_CARTAO")),
                 QStringList{"novo-"}); // still on the screens
    }
};

QTEST_GUILESS_MAIN(TestScreenWatch)
#include "test_screen_watch.moc"
