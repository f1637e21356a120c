// Kitchen tickets to a simulated ESC/POS network printer: code pages, feed
// and cut, status before sending, printers that refuse, stall or never answer,
// and senders that must not interleave.
#include "print/dispatch.h"
#include "print/printer_check.h"
#include "print/test_page.h"
#include "testkit/escpos_printer.h"
#include "testkit/log_lines.h"
#include "testkit/temp_files.h"
#include "tests/print/device_bridge.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace vantro;
using namespace vantro::test;

namespace {

// As the printer monitor asks a printer whose port times out after 1 s.
constexpr std::chrono::milliseconds kCheckLimit{500};

const QStringList kAccented{QStringLiteral("Feijão, maçã, pão de açúcar, café, açaí"),
                            QStringLiteral("ÁÂÃÀÇÉÊÍÓÔÕÚÜ áâãàçéêíóôõúü")};

// What WriteToPort threw, or empty when it returned.
QString FailureOf(const QString &path, const QStringList &lines, PortReport *report = nullptr)
{
    try {
        const PortReport done = WriteToPort(path, lines);
        if (report)
            *report = done;
    } catch (const PrintError &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

QStringList LongTicket(int lineCount)
{
    QStringList lines;
    for (int i = 0; i < lineCount; ++i)
        lines << QStringLiteral("%1 X-BURGER COM BACON E OVO").arg(i, 4);
    return lines;
}

} // namespace

class TestThermalPort : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void accentsRoundTrip_data()
    {
        QTest::addColumn<int>("codePage");
        QTest::addColumn<int>("table");
        QTest::addColumn<QString>("euro");
        QTest::addRow("Windows-1252") << 1252 << 16 << "€ 12,50";
        QTest::addRow("PC860 Portuguese") << 860 << 3 << "? 12,50";
        QTest::addRow("PC850") << 850 << 2 << "? 12,50";
        QTest::addRow("PC858") << 858 << 19 << "€ 12,50";
    }
    void accentsRoundTrip()
    {
        QFETCH(int, codePage);
        QFETCH(int, table);
        QFETCH(QString, euro);
        EscPosPrinter printer;
        const QStringList lines = kAccented + QStringList{QStringLiteral("€ 12,50"), QString()};
        QCOMPARE(FailureOf(printer.Uri(QStringLiteral("codepage=%1").arg(codePage)), lines), QString());
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        QCOMPARE(job.initialisations, 1);
        QCOMPARE(job.codePages, QList<int>{table});
        QCOMPARE(job.lines, kAccented + QStringList({euro, QString()}));
    }

    // The test page prints every accented letter right and a ruler as wide as the paper.
    void testPage_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QString>("mode");
        QTest::addRow("PC858, 58 mm paper")
            << "codepage=858&cols=32" << 32 << "ESC/POS, codepage 858 (tabela 19), corte total, sem bipe";
        QTest::addRow("Windows-1252, 80 mm paper, two beeps")
            << "codepage=1252&cut=partial&beep=2" << 48
            << "ESC/POS, codepage 1252 (tabela 16), corte parcial, 2 bipe(s)";
    }
    void testPage()
    {
        QFETCH(QString, options);
        QFETCH(int, columns);
        QFETCH(QString, mode);
        EscPosPrinter printer;
        const QStringList page = TestPageLines(printer.Uri(options));
        QCOMPARE(FailureOf(printer.Uri(options), page), QString());
        QVERIFY(printer.WaitForJobs(1));
        QCOMPARE(printer.Jobs().constFirst().lines, page);
        QVERIFY(page.contains(QStringLiteral("Porta: socket://127.0.0.1:%1").arg(printer.Port())));
        QVERIFY2(page.contains(mode), qPrintable(page.join('\n')));
        QVERIFY(page.contains(QStringLiteral("á à â ã é ê í ó ô õ ú ü ç")));
        const QStringList rulers = page.filter(QRegularExpression(QStringLiteral("^-{4}\\+")));
        QCOMPARE(rulers.size(), 1);
        QCOMPARE(rulers[0].size(), columns);
    }

    // Control characters in a line must not reach the printer as commands.
    void feedAndCut_data()
    {
        QTest::addColumn<QString>("options");
        QTest::addColumn<QList<int>>("feeds");
        QTest::addColumn<QStringList>("cuts");
        QTest::addColumn<QList<int>>("beeps");
        QTest::addRow("defaults") << "escpos" << QList<int>{4} << QStringList{"full"} << QList<int>{};
        QTest::addRow("partial cut, more feed")
            << "cut=partial&feed=6" << QList<int>{6} << QStringList{"partial"} << QList<int>{};
        QTest::addRow("no cutter, no feed, three beeps")
            << "cut=none&feed=0&beep=3" << QList<int>{0} << QStringList() << QList<int>{3};
    }
    void feedAndCut()
    {
        QFETCH(QString, options);
        QFETCH(QList<int>, feeds);
        QFETCH(QStringList, cuts);
        QFETCH(QList<int>, beeps);
        EscPosPrinter printer;
        const QStringList lines{QStringLiteral("MESA 12"), QStringLiteral("BATATA\x1bi\x1dV\x01\x1b"
                                                                          "d\x09")};
        QCOMPARE(FailureOf(printer.Uri(options), lines), QString());
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        QCOMPARE(job.feeds, feeds);
        QCOMPARE(job.cuts, cuts);
        QCOMPARE(job.beeps, beeps);
        QCOMPARE(job.lines, QStringList({"MESA 12", "BATATA i V  d "}));
    }

    // Without options a network printer gets exactly what a file gets.
    void plainPathSameBytesEverywhere()
    {
        EscPosPrinter printer;
        const QStringList lines = kAccented + QStringList{QString(), QStringLiteral("€")};
        const QString file = dir.filePath(QStringLiteral("plain.txt"));
        QCOMPARE(FailureOf(file, lines), QString());
        PortReport report;
        QCOMPARE(FailureOf(QStringLiteral("socket://localhost:%1").arg(printer.Port()), lines, &report), QString());
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        QCOMPARE(job.bytes, ReadBytes(file));
        QVERIFY(job.bytes.endsWith("\r\n\r\n\x80\r\n"));
        QCOMPARE(job.statusQueries, 0);
        QCOMPARE(report.bytes, job.bytes.size());
    }

    void statusBeforeSending_data()
    {
        QTest::addColumn<bool>("paperOut");
        QTest::addColumn<bool>("coverOpen");
        QTest::addColumn<bool>("nearEnd");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::addRow("ready") << false << false << false << true << ""
                               << "";
        QTest::addRow("paper out") << true << false << false << true << "Impressora sem papel"
                                   << "";
        QTest::addRow("cover open") << false << true << false << true << "Tampa da impressora aberta"
                                    << "";
        QTest::addRow("paper near end: printed, with a warning") << false << false << true << true << ""
                                                                 << "Pouco papel na impressora";
        QTest::addRow("no status answers: ready") << true << false << false << false << ""
                                                  << "";
    }
    void statusBeforeSending()
    {
        QFETCH(bool, paperOut);
        QFETCH(bool, coverOpen);
        QFETCH(bool, nearEnd);
        QFETCH(bool, answers);
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        EscPosPrinter printer;
        printer.SetCondition({paperOut, coverOpen, nearEnd, answers});
        PortReport report;
        const QString uri = printer.Uri(QStringLiteral("codepage=860"));
        const QString thrown = FailureOf(uri, kAccented, &report);
        QCOMPARE(thrown, failure.isEmpty()
                             ? QString()
                             : QStringLiteral("%1 (socket://127.0.0.1:%2)").arg(failure).arg(printer.Port()));
        QCOMPARE(report.warning, warning);
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        QVERIFY(job.statusQueries >= 1);
        QCOMPARE(job.lines, failure.isEmpty() ? kAccented : QStringList());
    }

    // Delivered only once the printer has the whole ticket: one that confirms
    // says it processed it (GS r 1), one that answers the status only answers
    // it again after the ticket. Either, known to answer and now reading
    // nothing, gets nothing of the ticket; one that stops reading after the
    // status, or drops the connection, has put a copy out maybe. A printer
    // that never answers the status is sent to as before: written is delivered.
    void deliveredOnlyWhenTaken_data()
    {
        QTest::addColumn<bool>("confirms");
        QTest::addColumn<bool>("answeredBefore"); // checked while it worked: what it answers is known
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("failure"); // %1: the port
        QTest::addColumn<bool>("mayHavePrinted");
        for (const bool confirms : {true, false}) {
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::addRow("%s, %s", confirms ? "confirms" : "status only", name) << confirms;
            };
            row("online") << false << "online"
                          << "" << false;
            row("known, online") << true << "online"
                                 << "" << false;
            row("stops reading after the status") << true << "stalled"
                                                  << (confirms ? "Impressora não confirmou o cupom (%1)"
                                                               : "Impressora não respondeu depois do cupom (%1)")
                                                  << true;
            row("stops reading after the status at first contact") << false << "stalled"
                                                                   << "Impressora não responde (%1)" << false;
            row("stalled after answering") << true << "stalled after answering"
                                           << "Impressora não responde (%1)" << false;
            row("dropped mid-ticket") << true << "dropped mid-ticket"
                                      << "Falha ao ler de %1: a impressora encerrou a conexão" << true;
        }
        QTest::addRow("never answers the status: written is delivered") << true << false << "no status"
                                                                        << "" << false;
    }
    void deliveredOnlyWhenTaken()
    {
        QFETCH(bool, confirms);
        QFETCH(bool, answeredBefore);
        QFETCH(QString, fault);
        QFETCH(QString, failure);
        QFETCH(bool, mayHavePrinted);
        EscPosPrinter printer(confirms ? EscPosPrinter::Kind::Confirms : EscPosPrinter::Kind::StatusOnly);
        const QString uri = printer.Uri(QStringLiteral("escpos&timeout=1"));
        if (answeredBefore)
            QVERIFY(CheckDestination(MakeDestination(QStringLiteral("Informar Porta"), uri), kCheckLimit).answers);
        if (fault == QLatin1String("no status"))
            printer.SetCondition({false, false, false, false});
        else
            printer.Inflict(fault);
        QString thrown;
        bool copyMayExist = false;
        try {
            WriteToPort(uri, kAccented);
        } catch (const PrintError &error) {
            thrown = QString::fromUtf8(error.what());
            copyMayExist = error.MayHavePrinted();
        }
        QCOMPARE(thrown, failure.isEmpty() ? QString() : failure.arg(printer.Uri()));
        QCOMPARE(copyMayExist, mayHavePrinted);
        printer.Inflict(QStringLiteral("online")); // what was held unread is dropped
        const auto withLines = [&printer] {
            QList<EscPosPrinter::Job> jobs = printer.Jobs();
            jobs.removeIf([](const EscPosPrinter::Job &job) { return job.lines.isEmpty(); });
            return jobs;
        };
        const bool cameOut = failure.isEmpty() || fault == QLatin1String("dropped mid-ticket");
        QTRY_COMPARE(withLines().size(), cameOut ? 1 : 0);
        const QList<EscPosPrinter::Job> printed = withLines();
        if (failure.isEmpty()) {
            QCOMPARE(printed[0].lines, kAccented);
            // GS r 1 once to learn what it answers, once after a ticket to one that confirms.
            const bool answers = fault != QLatin1String("no status");
            QCOMPARE(printed[0].processedQueries, answers ? int(!answeredBefore) + int(confirms) : 0);
        } else if (cameOut) {
            QCOMPARE(printed[0].lines, kAccented.mid(0, 1)); // the first line came out, no cut
            QVERIFY(printed[0].cuts.isEmpty());
        }
    }

    // A printer that confirmed and leaves two tickets in a row unconfirmed is
    // asked again what it answers before a third try: one that still reads
    // nothing after the status gets nothing more of it.
    void askedAgainAfterTwoUnconfirmed()
    {
        EscPosPrinter printer;
        const QString uri = printer.Uri(QStringLiteral("escpos&timeout=1"));
        QVERIFY(CheckDestination(MakeDestination(QStringLiteral("Informar Porta"), uri), kCheckLimit).answers);
        printer.Inflict(QStringLiteral("stalled"));
        const LogLineCounter askedAgain(printer.Uri() + QStringLiteral(": não confirmou dois cupons seguidos"));
        const QString unconfirmed = QStringLiteral("Impressora não confirmou o cupom (%1)").arg(printer.Uri());
        QCOMPARE(FailureOf(uri, kAccented), unconfirmed);
        QCOMPARE(askedAgain.Count(), 0);
        QCOMPARE(FailureOf(uri, kAccented), unconfirmed);
        QCOMPARE(askedAgain.Count(), 1);
        QCOMPARE(FailureOf(uri, kAccented), QStringLiteral("Impressora não responde (%1)").arg(printer.Uri()));
        printer.Inflict(QStringLiteral("online"));
        QCOMPARE(FailureOf(uri, kAccented), QString());
        QVERIFY(printer.WaitForJobs(2)); // the check's, the ticket's
        QCOMPARE(printer.Jobs().constLast().lines, kAccented);
    }

    // What a printer answers is learned once and kept; after it was off it
    // is asked again (another printer may stand there now), and shown.
    void askedAgainAfterOff()
    {
        EscPosPrinter printer(EscPosPrinter::Kind::StatusOnly);
        const QString uri = printer.Uri(QStringLiteral("escpos&timeout=1"));
        const Destination destination = MakeDestination(QStringLiteral("Informar Porta"), uri);
        const LogLineCounter learned(printer.Uri() + QStringLiteral(": não confirma impressão"));
        const auto asked = [&printer] {
            int processed = 0;
            for (const EscPosPrinter::Job &job : printer.Jobs())
                processed += job.processedQueries;
            return processed;
        };
        QCOMPARE(CheckDestination(destination, kCheckLimit),
                 (PrinterCheck{true, QString(), QStringLiteral("não confirma")}));
        QCOMPARE(FailureOf(uri, kAccented), QString());
        QCOMPARE(CheckDestination(destination, kCheckLimit).answers, true);
        QVERIFY(printer.WaitForJobs(3));
        QCOMPARE(asked(), 1);
        printer.Inflict(QStringLiteral("off"));
        QCOMPARE(CheckDestination(destination, kCheckLimit),
                 (PrinterCheck{false, QStringLiteral("desligada"), QStringLiteral("não confirma")}));
        printer.Inflict(QStringLiteral("online"));
        QCOMPARE(FailureOf(uri, kAccented), QString());
        QVERIFY(printer.WaitForJobs(4));
        QCOMPARE(asked(), 2);
        QCOMPARE(learned.Count(), 1); // the same answer is not logged again
    }

    // A two-way device file (as a USB printer's) is asked for status too.
    void deviceStatusBeforeSending_data()
    {
        QTest::addColumn<bool>("paperOut");
        QTest::addColumn<QString>("failure");
        QTest::addRow("ready") << false << "";
        QTest::addRow("paper out") << true << "Impressora sem papel";
    }
    void deviceStatusBeforeSending()
    {
        QFETCH(bool, paperOut);
        QFETCH(QString, failure);
        EscPosPrinter printer;
        printer.SetCondition({paperOut, false, false, true});
        QString thrown, device;
        {
            DeviceBridge bridge(printer.Port());
            device = bridge.Path();
            thrown = FailureOf(device + QStringLiteral("?codepage=860"), kAccented);
        }
        QCOMPARE(thrown, failure.isEmpty() ? QString() : QStringLiteral("%1 (%2)").arg(failure, device));
        QVERIFY(printer.WaitForJobs(1));
        const EscPosPrinter::Job job = printer.Jobs().constFirst();
        QVERIFY(job.statusQueries >= 1);
        QCOMPARE(job.lines, failure.isEmpty() ? kAccented : QStringList());
    }

    // A busy printer refuses; the ticket is not half-sent, and once the
    // printer frees up it prints exactly once.
    void refusedUntilFree()
    {
        EscPosPrinter printer;
        const QString uri = printer.Uri(QStringLiteral("codepage=860&timeout=1"));
        printer.SetMode(EscPosPrinter::Mode::Refusing);
        QCOMPARE(FailureOf(uri, kAccented),
                 QStringLiteral("Impressora ocupada ou recusando conexões (socket://127.0.0.1:%1)")
                     .arg(printer.Port()));
        printer.SetMode(EscPosPrinter::Mode::Ready);
        QCOMPARE(FailureOf(uri, kAccented), QString());
        // A ticket sent after it comes next: nothing of the first was sent twice.
        const QStringList next{QStringLiteral("PEDIDO :42")};
        QCOMPARE(FailureOf(uri, next), QString());
        QVERIFY(printer.WaitForJobs(2));
        const QList<EscPosPrinter::Job> jobs = printer.Jobs();
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs[0].lines, kAccented);
        QCOMPARE(jobs[1].lines, next);
    }

    // A printer that accepts and never reads holds the sender only until the
    // time-outs (status wait, then writing), and the ticket counts as not
    // delivered.
    void stalledPrinterTimesOut()
    {
        EscPosPrinter printer;
        const QString uri = printer.Uri(QStringLiteral("codepage=860&timeout=1"));
        printer.SetMode(EscPosPrinter::Mode::Stalled);
        QCOMPARE(FailureOf(uri, LongTicket(2000)),
                 QStringLiteral("Tempo esgotado ao enviar para socket://127.0.0.1:%1").arg(printer.Port()));
        printer.SetMode(EscPosPrinter::Mode::Ready);
        QCOMPARE(FailureOf(uri, kAccented), QString());
        QVERIFY(printer.WaitForJobs(1));
        QCOMPARE(printer.Jobs().constFirst().lines, kAccented);
    }

    // A listener that never accepts (its backlog full) leaves the connection
    // unanswered, as a printer switched off does.
    void unansweredConnectTimesOut()
    {
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr *>(&address), size) == 0 && ::listen(listener, 0) == 0);
        getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size);
        std::vector<int> fillers;
        for (int i = 0; i < 3; ++i) {
            fillers.push_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
            ::connect(fillers.back(), reinterpret_cast<sockaddr *>(&address), size);
        }
        const QString uri = QStringLiteral("socket://127.0.0.1:%1?timeout=1").arg(ntohs(address.sin_port));
        QCOMPARE(FailureOf(uri, kAccented),
                 QStringLiteral("Impressora desligada ou fora da rede (%1)").arg(uri.section('?', 0, 0)));
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    }

    // Tickets from several threads to one printer go one connection at a
    // time, each whole.
    void sendersNeverInterleave()
    {
        EscPosPrinter printer;
        const QString uri = printer.Uri(QStringLiteral("codepage=1252"));
        constexpr int kSenders = 4;
        QStringList failures(kSenders);
        std::vector<std::thread> senders;
        for (int s = 0; s < kSenders; ++s) {
            senders.emplace_back([&, s] {
                QStringList lines;
                for (int i = 0; i < 200; ++i)
                    lines << QStringLiteral("Garçom %1 linha %2").arg(s).arg(i);
                failures[s] = FailureOf(uri, lines);
            });
        }
        for (std::thread &sender : senders)
            sender.join();
        QCOMPARE(failures, QStringList(kSenders));
        QVERIFY(printer.WaitForJobs(kSenders));
        QCOMPARE(printer.PeakConnections(), 1);
        for (const EscPosPrinter::Job &job : printer.Jobs()) {
            QCOMPARE(job.lines.size(), 200);
            const QString sender = job.lines.constFirst().section(' ', 1, 1);
            QCOMPARE(job.lines.filter(QStringLiteral("Garçom %1 ").arg(sender)).size(), 200);
        }
    }

    // A named pipe is opened without waiting for a reader; one whose reader
    // never reads times out like a stalled printer.
    void namedPipes()
    {
        const QString pipe = dir.filePath(QStringLiteral("porta.fifo"));
        QVERIFY(mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
        QVERIFY(FailureOf(pipe, kAccented).startsWith(QStringLiteral("Falha ao abrir ") + pipe));
        const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        QCOMPARE(FailureOf(pipe + QStringLiteral("?timeout=1"), LongTicket(4000)),
                 QStringLiteral("Tempo esgotado ao enviar para ") + pipe);
        ::close(reader);
    }
};

QTEST_GUILESS_MAIN(TestThermalPort)
#include "test_thermal_port.moc"
