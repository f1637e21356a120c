// The print queue with real parts: ports that fail in the ways devices do,
// CUPS queues that are disabled or reject jobs, a printer that is gone. In
// every case the items are relayed, the ticket waits visibly and comes out
// once its destination works again, marked as a reprint when it may have come
// out before.
#include "config/config_files.h"
#include "config/line_file.h"
#include "config/regional.h"
#include "config/text_codec.h"
#include "print/qt_print_system.h"
#include "relay/print_queue.h"
#include "testkit/cups_queue.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vantro;
using namespace vantro::test;

namespace {

QString WaitingSummary(RelayFixture &relay)
{
    QStringList lines;
    for (const QueuedDestination &destination : PrintQueueSummary(relay.datasets.Logon, relay.relay.owner))
        lines << QStringLiteral("%1|%2|%3")
                     .arg(destination.destination)
                     .arg(destination.waiting)
                     .arg(destination.lastError);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestPrintQueue : public QObject {
    Q_OBJECT

    QTemporaryDir folder;

    static void OneItem(RelayFixture &relay)
    {
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Item({1, "000012", 1, 1, "Feijoada", "44"});
    }

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void portFaults_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addRow("missing folder") << folder.filePath(QStringLiteral("none/lpt1"));
        QTest::addRow("device that refuses the write") << QStringLiteral("/dev/full");
        const QString fifo = folder.filePath(QStringLiteral("fifo"));
        mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::addRow("named pipe with no reader") << fifo;
    }
    void portFaults()
    {
        QFETCH(QString, port);
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        OneItem(relay);

        relay.cycle.Run();
        relay.cycle.Run(); // tried again, still failing

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select codigo from mesa"), QStringList{"44"});
        QCOMPARE(relay.HandheldRows("select id from mesa"), QStringList{});
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.startsWith(QStringLiteral("Informar Porta|1|")) && summary.size() > 17, qPrintable(summary));

        // Corrected: the waiting ticket follows its selector and comes out once, marked.
        const QString good = folder.filePath(QStringLiteral("good-%1").arg(QTest::currentDataTag()));
        relay.settings.portPaths[1] = good;
        relay.cycle.Run();
        const QStringList printed = QString::fromLatin1(ReadBytes(good)).split(QStringLiteral("\r\n"));
        QCOMPARE(printed.mid(0, 2), (QStringList{ReprintLine, "PEDIDO       :1"}));
        QCOMPARE(relay.MainRows("select estado, porta from fila_impressao"), QStringList{"IMPRESSO|" + good});
    }

    // A disabled queue holds the job: not a failure, but shown as stopped;
    // a queue that rejects jobs is a failure. Both print once they work.
    void cupsFaults_data()
    {
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<bool>("reprint");
        QTest::addRow("disabled") << "cupsdisable"
                                  << "cupsenable" << false;
        QTest::addRow("rejecting") << "cupsreject"
                                   << "cupsaccept" << true;
    }
    void cupsFaults()
    {
        QFETCH(QString, stop);
        QFETCH(QString, resume);
        QFETCH(bool, reprint);
        CupsQueue queue(QStringLiteral("VANTRO_QUEUE_") + stop);
        QVERIFY(queue.Created());
        QCOMPARE(Run(stop, {queue.Name()}), 0);
        QtPrintSystem printers;
        RelayFixture relay(&printers);
        relay.settings.destinations[1] = queue.Name();
        OneItem(relay);

        relay.cycle.Run();
        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"1"});
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.startsWith(queue.Name() + QStringLiteral("|1|")), qPrintable(summary));
        QVERIFY2(summary.contains(reprint ? QStringLiteral("Falha") : QStringLiteral("parada")), qPrintable(summary));

        QCOMPARE(Run(resume, {queue.Name()}), 0);
        relay.cycle.Run();
        const QString text = queue.WaitForText();
        QVERIFY2(text.contains(QStringLiteral("FEIJOADA")), qPrintable(text));
        QCOMPARE(text.contains(ReprintLine), reprint);
        // The scheduler reports the job done in its own time: the cycle
        // follows it until then.
        const QDeadlineTimer deadline(30000);
        while (!relay.MainRows("select estado from fila_impressao").contains("IMPRESSO") && !deadline.hasExpired()) {
            QTest::qWait(100);
            relay.cycle.Run();
        }
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});
    }

    // A printer that is gone: the default one prints the ticket and the
    // queue says so; with no default printer the ticket waits.
    void missingPrinter()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("COZINHA REMOVIDA");
        relay.printers.names = {QStringLiteral("CAIXA")};
        OneItem(relay);
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 0);
        QVERIFY2(WaitingSummary(relay).contains(QStringLiteral("não há impressora padrão")),
                 qPrintable(WaitingSummary(relay)));

        relay.printers.defaultName = QStringLiteral("CAIXA");
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 1);
        QCOMPARE(relay.printers.jobs[0].printer, QStringLiteral("CAIXA"));
        QCOMPARE(relay.printers.jobs[0].lines.mid(0, 2), (QStringList{ReprintLine, "PEDIDO       :1"}));
        QVERIFY2(WaitingSummary(relay).contains(QStringLiteral("enviado para a impressora padrão \"CAIXA\"")),
                 qPrintable(WaitingSummary(relay)));
    }

    // A job the printer ends up cancelling is sent again, marked.
    void cancelledJobIsSentAgain()
    {
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("COZINHA");
        relay.printers.names = {QStringLiteral("COZINHA")};
        relay.printers.states[1] = {PrintSystem::JobState::Phase::Failed, false, QStringLiteral("cancelado")};
        OneItem(relay);
        relay.cycle.Run(); // sent as job 1
        relay.cycle.Run(); // job 1 cancelled: back in the queue, not tried again this cycle
        relay.cycle.Run(); // sent as job 2, which prints
        relay.cycle.Run();
        QCOMPARE(relay.printers.jobs.size(), 2);
        QCOMPARE(relay.printers.jobs[1].lines.first(), ReprintLine);
        QCOMPARE(relay.MainRows("select estado from fila_impressao"), QStringList{"IMPRESSO"});
    }

    // The window's actions: reprint the last ticket of a destination, discard
    // what waits for one that will not come back.
    void reprintAndDiscard()
    {
        RelayFixture relay;
        relay.settings.destinations = {"Nao Imprimir", "Visualizar", "Informar Porta", "Nao Imprimir", "Nao Imprimir"};
        relay.settings.portPaths[2] = QStringLiteral("/dev/full");
        OneItem(relay);
        relay.Item({2, "000012", 1, 2, "Pudim", "45"});
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 1);

        QVERIFY(ReprintLastJob(relay.datasets.Logon, relay.relay.owner, "Visualizar", QString()));
        relay.relay.printQueueMayHoldJobs = true;
        relay.cycle.Run();
        QCOMPARE(relay.viewer.shown.size(), 2);
        QCOMPARE(relay.viewer.shown[1].lines.mid(1), relay.viewer.shown[0].lines);
        QCOMPARE(relay.viewer.shown[1].lines.first(), ReprintLine);

        QCOMPARE(DiscardWaitingJobs(relay.datasets.Logon, relay.relay.owner, "Informar Porta", "/dev/full"), 1);
        QCOMPARE(relay.MainRows("select destino, estado from fila_impressao order by id"),
                 QStringList{"Visualizar|IMPRESSO"});
    }

    // One table, waiter and slot with 1,000 items: a ticket far beyond the
    // 64 KB a statement may hold. Relayed in one cycle, each item once, the
    // ticket printed whole and once.
    void thousandItemGroup()
    {
        RelayFixture relay;
        const QString port = folder.filePath(QStringLiteral("mil-itens.txt"));
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.OpenTable(QStringLiteral("12"));
        relay.Waiter(1, QStringLiteral("ANA"));
        relay.Handheld(QStringLiteral(
            "insert into mesa (id,mesa,cozinha,imp,vend,nomep,quant,codigo,valor,texto) "
            "with recursive n as (select 1 as i from rdb$database union all select i + 1 from n where i < 1000) "
            "select i, '000012', '9', 1, 1, 'FEIJÃO D''ÁGUA ' || i, 1, i, '4.50', 'sem sal, bem passado' from n"));

        relay.cycle.Run();
        relay.cycle.Run(); // nothing left to relay or print

        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*), count(distinct nomep) from mesa"), QStringList{"1000|1000"});
        QCOMPARE(relay.HandheldRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.MainRows("select estado, tentativas from fila_impressao"), QStringList{"IMPRESSO|1"});
        const QByteArray bytes = ReadBytes(port);
        QVERIFY2(bytes.size() > 65535, qPrintable(QString::number(bytes.size())));
        QStringList printed = DecodeAnsi(bytes).split(QStringLiteral("\r\n")).filter(QStringLiteral("FEIJÃO"));
        QStringList expected;
        for (int item = 1; item <= 1000; ++item)
            expected << QStringLiteral("FEIJÃO D'ÁGUA %1").arg(item);
        printed.sort();
        expected.sort();
        QCOMPARE(printed, expected);
    }

    // A damaged settings file: one 5 MB line. The destination it spoils is
    // refused, its ticket waits with the reason; the items are relayed and
    // the other destinations print. Corrected, the ticket goes out, never
    // marked as a reprint: it was never tried.
    void damagedSettingsFile_data()
    {
        const QByteArray huge(5 * 1024 * 1024, 'A');
        QList<QByteArray> lines(19);
        lines[4] = "Visualizar";
        QTest::addColumn<QByteArray>("file");
        lines[1] = huge;
        QTest::addRow("destination") << lines.join("\r\n");
        lines[1] = "Informar Porta";
        lines[15] = huge;
        QTest::addRow("port path") << lines.join("\r\n");
    }
    void damagedSettingsFile()
    {
        QFETCH(QByteArray, file);
        RelayFixture relay;
        relay.printers.names = {QStringLiteral("CAIXA")};
        relay.printers.defaultName = QStringLiteral("CAIXA");
        const QString settingsFile = relay.root.Bares(QStringLiteral("ImpPalm.INI"));
        WriteBytes(settingsFile, file);
        ApplyPrinterSettings(ReadLineFile(settingsFile).lines, relay.settings);
        OneItem(relay);
        relay.Item({2, "000012", 1, 2, "Pudim", "45"});

        relay.cycle.Run();
        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        QCOMPARE(relay.MainRows("select count(*) from mesa"), QStringList{"2"});
        QCOMPARE(relay.HandheldRows("select count(*) from mesa"), QStringList{"0"});
        QCOMPARE(relay.viewer.shown.size(), 1);
        QVERIFY(relay.printers.jobs.isEmpty()); // not the default printer either
        const QString summary = WaitingSummary(relay);
        QVERIFY2(summary.contains(QStringLiteral("|1|")) && summary.contains(QStringLiteral("recusado")),
                 qPrintable(summary));

        const QString port = folder.filePath(QStringLiteral("corrected-") + QTest::currentDataTag());
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        relay.cycle.Run();
        const QString printed = QString::fromLatin1(ReadBytes(port));
        QVERIFY2(printed.contains(QStringLiteral("FEIJOADA")), qPrintable(printed));
        QVERIFY(!printed.contains(ReprintLine));
        QCOMPARE(relay.MainRows("select count(*) from fila_impressao where estado <> 'IMPRESSO'"), QStringList{"0"});
    }

    // What the routing lets through fits the queue's columns.
    void routingFitsTheQueue()
    {
        RelayFixture relay;
        QCOMPARE(relay.MainRows("select trim(rf.rdb$field_name), f.rdb$character_length from rdb$relation_fields rf "
                                "join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                                "rf.rdb$relation_name = 'FILA_IMPRESSAO' and rf.rdb$field_name in ('DESTINO', 'PORTA') "
                                "order by 1"),
                 (QStringList{QStringLiteral("DESTINO|%1").arg(kQueuedDestinationWidth),
                              QStringLiteral("PORTA|%1").arg(kQueuedPortWidth)}));
    }
};

QTEST_MAIN(TestPrintQueue)
#include "test_print_queue.moc"
