// The whole program on a fresh demo installation: the real vantro-interface
// relays what the waiter simulator writes into the handheld database to a
// CUPS queue, a port file and the kitchen monitor, copies the items into the
// main database and prints the bill check on the bill queue.
#include "config/text_codec.h"
#include "db/connection.h"
#include "tests/e2e/demo_installation.h"

#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <signal.h>

using vantro::Connection;
using namespace vantro::test;

namespace {

// A number as the database layer reads it out under pt_BR ("1,5").
double Number(QString text)
{
    return text.replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
}

// Amounts as receipts write them: two decimals, halves up, decimal comma.
QString Money(double value)
{
    return QString::number(std::floor(value * 100 + 0.5 + 1e-7) / 100, 'f', 2)
        .replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

class TestEndToEnd : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void startsTheWebServer();
    void relaysOrdersToKitchenAndBackOffice();
    void printsTheBillCheckAndMarksTheBill();
    void endsWhenTerminated();
    void cleanupTestCase();

private:
    QString Output(const QString &name) const { return root_.path() + QStringLiteral("/output/") + name; }
    QStringList Rows(Connection &connection, const QString &sql) { return TestDatabases::Rows(connection, sql); }
    // One round of the waiter simulator: what it says it did, empty when it failed.
    QString Waiter(const QStringList &arguments);

    QTemporaryDir root_;
    QTemporaryDir runtime_; // own lock folder: a running demo does not refuse this copy
    QString queues_;
    QProcess program_;
    Connection main_;
    Connection handheld_;
};

void TestEndToEnd::initTestCase()
{
    QVERIFY(root_.isValid() && runtime_.isValid());
    queues_ = QueueName(QStringLiteral("VANTRO_E2E")) + QLatin1Char('_');
    QVERIFY2(MakeDemoInstallation(root_.path(), queues_), "the demo installation could not be made");
    const QString server = TestDatabases::Server().Address();

    main_.SetDatabase(server + QLatin1Char(':') + root_.path() + QStringLiteral("/bares/QORVVANTRO26.FDB"));
    handheld_.SetDatabase(server + QLatin1Char(':') + root_.path() + QStringLiteral("/bares/QORVPALMS.FDB"));
    QCOMPARE(Rows(main_, QStringLiteral("select status from cabmesa where mesa = '123456'")),
             QStringList{QStringLiteral("0")});

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_.path());
    environment.insert(QStringLiteral("LANG"), QStringLiteral("pt_BR.UTF-8"));
    program_.setProcessEnvironment(environment);
    program_.setProcessChannelMode(QProcess::ForwardedChannels);
    program_.start(QStringLiteral(VANTRO_INTERFACE), {QStringLiteral("--root"), root_.path()});
    QVERIFY(program_.waitForStarted());
}

QString TestEndToEnd::Waiter(const QStringList &arguments)
{
    QByteArray said;
    if (Run(QStringLiteral(VANTRO_WAITER),
            QStringList{QStringLiteral("--root"), root_.path(), QStringLiteral("--once")} + arguments, &said)
        != 0)
        return {};
    return QString::fromUtf8(said);
}

void TestEndToEnd::startsTheWebServer()
{
    // The show handler launches iniciaphp.sh, which records its server's PID.
    QFile pidFile(root_.path() + QStringLiteral("/webserver/webserver.pid"));
    QVERIFY2(WaitFor([&] { return pidFile.exists() && pidFile.size() > 0; }), "the start script never ran");
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const int pid = pidFile.readAll().trimmed().toInt();
    QVERIFY(pid > 0);
    QVERIFY2(WaitFor([pid] { return kill(pid, 0) == 0; }), "the web server is not running");
}

void TestEndToEnd::relaysOrdersToKitchenAndBackOffice()
{
    // Kitchen 1 is a CUPS queue, kitchen 2 a port path, kitchen 3 the kitchen monitor.
    // The running program may relay them at once: what was written is what the simulator says.
    QVERIFY(Waiter({QStringLiteral("--table"), QStringLiteral("12"), QStringLiteral("--slot"), QStringLiteral("1"),
                    QStringLiteral("--waiter"), QStringLiteral("1"), QStringLiteral("--items"), QStringLiteral("2")})
                .startsWith(QStringLiteral("ordered 2 item(s)")));
    QVERIFY(Waiter({QStringLiteral("--table"), QStringLiteral("A12"), QStringLiteral("--slot"), QStringLiteral("2"),
                    QStringLiteral("--waiter"), QStringLiteral("3"), QStringLiteral("--items"), QStringLiteral("2")})
                .startsWith(QStringLiteral("ordered 2 item(s)")));
    QVERIFY(Waiter({QStringLiteral("--table"), QStringLiteral("123456"), QStringLiteral("--slot"), QStringLiteral("3"),
                    QStringLiteral("--waiter"), QStringLiteral("2"), QStringLiteral("--items"), QStringLiteral("3")})
                .startsWith(QStringLiteral("ordered 3 item(s)")));

    QVERIFY2(WaitFor([&] { return Rows(handheld_, QStringLiteral("select id from mesa")).isEmpty(); }),
             "the handheld items were not relayed");

    const QString kitchen = Output(queues_ + QStringLiteral("COZINHA.out"));
    QVERIFY2(WaitFor([&] { return PrintedText(kitchen).contains(QStringLiteral("COMANDA/MESA.:000012")); }),
             "no kitchen ticket for table 12 on the kitchen queue");
    const QString ticket = PrintedText(kitchen);
    for (const QString &line :
         {QStringLiteral("Garcom :JOAO"), QStringLiteral("1/2 CALABRESA"), QStringLiteral("1/2 MUSSARELA"),
          QStringLiteral("sem cebola"), QStringLiteral("REFRIGERANTE LATA"), QStringLiteral("QTD: 2 COD:205"),
          QStringLiteral("Gelo e limão")})
        QVERIFY2(ticket.contains(line), qPrintable(line + QStringLiteral(" missing from the ticket:\n") + ticket));
    QVERIFY(!ticket.contains(QStringLiteral("A12")));

    QFile port(Output(QStringLiteral("cozinha2-porta.txt")));
    QVERIFY(port.open(QIODevice::ReadOnly));
    const QByteArray bytes = port.readAll();
    QVERIFY2(bytes.contains("Gelo e lim\xe3o\r\n"), "port output is not Windows-1252 with CR LF");
    const QString portTicket = vantro::DecodeAnsi(bytes);
    QVERIFY(portTicket.contains(QStringLiteral("COMANDA/MESA.:A12\r\n")));
    QVERIFY(portTicket.contains(QStringLiteral("Garcom :BALCAO\r\n")));

    // Copies in the back office, keyed as the relay keys them, with their slot.
    QCOMPARE(Rows(main_, QStringLiteral("select mesa, impressora, count(*) from mesa where impressora is not null "
                                        "group by mesa, impressora order by impressora")),
             (QStringList{QStringLiteral("000012|1|2"), QStringLiteral("A12|2|2"), QStringLiteral("123456|3|3")}));
    QCOMPARE(Rows(main_,
                  QStringLiteral(
                      "select nomep, quant, valor, texto, vend from mesa where impressora = '3' and codigo = '310'")),
             QStringList{QStringLiteral("Picanha na chapa|1,5|89|Pão d'água à parte|2")});

    // Only kitchen 3's items reach the monitor, one row each, tied to their copy.
    QCOMPARE(Rows(main_, QStringLiteral("select c.mesa, c.garcom, c.produto, c.quant, c.compl from cozinha2 c "
                                        "join mesa m on m.id = c.idmesa where m.impressora = '3' order by c.produto")),
             (QStringList{QStringLiteral("123456|2|Calabresa##Mussarela##|1|sem cebola"),
                          QStringLiteral("123456|2|Picanha na chapa|1,5|Pao d.agua a parte"),
                          QStringLiteral("123456|2|Refrigerante lata|2|** Sem complemento **")}));
    QCOMPARE(Rows(main_, QStringLiteral("select count(*) from cozinha2")), QStringList{QStringLiteral("3")});
}

void TestEndToEnd::printsTheBillCheckAndMarksTheBill()
{
    // Items of card 123456: the back office's own and the three just relayed.
    double items = 0;
    for (const QString &row : Rows(main_, QStringLiteral("select quant, valor from mesa where mesa = '123456'"))) {
        const QStringList fields = row.split(QLatin1Char('|'));
        items += Number(fields[0]) * Number(fields[1]);
    }
    QVERIFY(items > 0);
    const QStringList header = Rows(main_, QStringLiteral("select delivery, valor from cabmesa where mesa = '123456'"))
                                   .constFirst()
                                   .split(QLatin1Char('|'));
    const double delivery = Number(header[0]);
    const double paid = Number(header[1]);
    const int persons = 2;
    // setup.INI of the demo: 10 % service on items and delivery, cover 5,00 per person.
    const double service = (items + delivery) * 0.10;
    const double total = items + delivery + service + 5.00 * persons;

    QVERIFY(Waiter({QStringLiteral("--items"), QStringLiteral("0"), QStringLiteral("--bill"), QStringLiteral("123456"),
                    QStringLiteral("--persons"), QString::number(persons)})
                .startsWith(QStringLiteral("asked for the bill of table 123456")));

    const QString bill = Output(queues_ + QStringLiteral("CAIXA.out"));
    QVERIFY2(WaitFor([&] { return PrintedText(bill).contains(QStringLiteral("SIMPLES CONFERENCIA DA CONTA")); }),
             "no bill check on the bill queue");
    const QString receipt = PrintedText(bill);
    for (const QString &line :
         {QStringLiteral("Cantina Bela Vista"), QStringLiteral("Com/Mesa: 123456"), QStringLiteral("Garcon....:MARIA"),
          QStringLiteral("Cerveja long neck 2 12,00 24,00"), // two rows merged
          QStringLiteral("Total ") + Money(items) + QLatin1Char('\n'),
          QStringLiteral("Tx de Entrega ") + Money(delivery), QStringLiteral("Taxa de Servico 10% ") + Money(service),
          QStringLiteral("Couvert Artistico ") + Money(5.00 * persons),
          QStringLiteral("Total ") + Money(total) + QLatin1Char('\n'),
          QStringLiteral("Antecipacao/Outros (-) ") + Money(paid),
          QStringLiteral("Desp p/Pessoas [2] ") + Money((total - paid) / persons),
          QStringLiteral("Obrigado pela preferência!")})
        QVERIFY2(receipt.contains(line), qPrintable(line + QStringLiteral(" missing from the receipt:\n") + receipt));

    QVERIFY2(WaitFor(
                 [&] { return Rows(handheld_, QStringLiteral("select id from mesa where cozinha = '7'")).isEmpty(); }),
             "the bill request was not removed");
    QCOMPARE(Rows(main_, QStringLiteral("select mesa, status from cabmesa order by mesa")),
             (QStringList{QStringLiteral("12|0"), QStringLiteral("123456|1"), QStringLiteral("15|0"),
                          QStringLiteral("A12|0")}));
}

void TestEndToEnd::endsWhenTerminated()
{
    QCOMPARE(program_.state(), QProcess::Running); // still polling after all of the above
    program_.terminate();
    QVERIFY2(program_.waitForFinished(30000), "the program did not end on SIGTERM");
    QCOMPARE(program_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program_.exitCode(), 0);
    // Ending closes the window, whose close handler runs the stop script.
    QVERIFY2(WaitFor([&] { return !QFile::exists(root_.path() + QStringLiteral("/webserver/webserver.pid")); }),
             "the web server's stop script did not run");
}

void TestEndToEnd::cleanupTestCase()
{
    if (program_.state() != QProcess::NotRunning) {
        program_.kill();
        program_.waitForFinished();
    }
    main_ = Connection();
    handheld_ = Connection();
    QProcess::execute(QStringLiteral("sh"), {root_.path() + QStringLiteral("/webserver/apache_stop.sh")});
}

QTEST_GUILESS_MAIN(TestEndToEnd)
#include "test_end_to_end.moc"
