// Port paths with their options, and printer status answers in plain words.
#include "config/port_path.h"
#include "print/dispatch.h"
#include "print/printer_status.h"

#include <QTest>

using namespace vantro;

class TestPortParsing : public QObject {
    Q_OBJECT

private slots:
    // "what" sums up the parse: display | ESC/POS table, cut, feed (and bN
    // for N beeps) or "plain" | cols | timeout ms.
    void parse_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("what");
        // A path without options stays plain, with 48 columns and a 5000 ms timeout. ?escpos alone
        // gives table 3, a full cut and 4 feed lines.
        QTest::addRow("plain file") << "/var/spool/cozinha.txt"
                                    << "/var/spool/cozinha.txt|plain|48|5000";
        QTest::addRow("windows device name") << "LPT1"
                                             << "LPT1|plain|48|5000";
        QTest::addRow("usb device, ESC/POS defaults") << "/dev/usb/lp0?escpos"
                                                      << "/dev/usb/lp0|3,full,4|48|5000";
        // A network path with no port gets 9100, and Display shows it.
        QTest::addRow("network, default port") << "socket://10.0.0.50"
                                               << "socket://10.0.0.50:9100|plain|48|5000";
        QTest::addRow("network, all options") << "socket://10.0.0.50?codepage=860&cut=partial&cols=48"
                                              << "socket://10.0.0.50:9100|3,partial,4|48|5000";
        // The scheme and host are lowercased for display. The timeout is given in seconds, so 2
        // becomes 2000 ms. Code pages 860, 1252, 850 and 858 map to tables 3, 16, 2 and 19.
        QTest::addRow("host name and port, scheme in capitals")
            << "SOCKET://Cozinha.local:9101?codepage=1252&feed=0&cut=none&timeout=2"
            << "socket://cozinha.local:9101|16,none,0|48|2000";
        QTest::addRow("IPv6") << "socket://[::1]:9100?codepage=850"
                              << "socket://[::1]:9100|2,full,4|48|5000";
        QTest::addRow("codepage 858, narrow paper") << "socket://127.0.0.1?codepage=858&cols=32"
                                                    << "socket://127.0.0.1:9100|19,full,4|32|5000";
        // A timeout alone leaves the port plain, while beep=3 turns ESC/POS on with its defaults
        // and appends b3.
        QTest::addRow("timeout alone stays plain") << "socket://127.0.0.1?timeout=3"
                                                   << "socket://127.0.0.1:9100|plain|48|3000";
        // A CUPS queue name keeps its case, unlike a host name.
        QTest::addRow("cups queue") << "cups://COZINHA?escpos"
                                    << "cups://COZINHA|3,full,4|48|5000";
        QTest::addRow("beeps turn ESC/POS on") << "/dev/usb/lp0?beep=3"
                                               << "/dev/usb/lp0|3,full,4,b3|48|5000";
        // A trailing "?" with nothing after it counts as no options.
        QTest::addRow("empty options") << "/tmp/porta?"
                                       << "/tmp/porta|plain|48|5000";
    }
    void parse()
    {
        QFETCH(QString, path);
        QFETCH(QString, what);
        const PortPath port = ParsePortPath(path);
        // The cut name is looked up by the enum's integer value, so the labels match only while
        // the cut values run full, partial, none from 0.
        const QString mode = port.escPos ? QStringLiteral("%1,%2,%3")
                                                   .arg(port.escPos->codePage.escPosTable)
                                                   .arg(QStringList{"full", "partial", "none"}[int(port.escPos->cut)])
                                                   .arg(port.escPos->feedLines)
                                               + (port.escPos->beeps ? QStringLiteral(",b%1").arg(port.escPos->beeps)
                                                                     : QString())
                                         : QStringLiteral("plain");
        QCOMPARE(QStringLiteral("%1|%2|%3|%4").arg(port.Display(), mode).arg(port.columns).arg(port.timeout.count()),
                 what);
    }

    void rejected_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addRow("empty") << "";
        // "/tmp/" plus 255 characters makes 260, one past the 259 that portPathLimits shows being
        // written.
        QTest::addRow("260 characters") << "/tmp/" + QString(255, QLatin1Char('a'));
        QTest::addRow("options only") << "?escpos";
        QTest::addRow("no host") << "socket://:9100";
        QTest::addRow("port 0") << "socket://10.0.0.50:0";
        QTest::addRow("port too large") << "socket://10.0.0.50:65536";
        QTest::addRow("a path after the host") << "socket://10.0.0.50/fila";
        QTest::addRow("empty queue") << "cups://?escpos";
        // Unknown option names, code page 437, a valued escpos, timeout=0 and ten beeps are
        // refused, not ignored. feed=256 fails, while feed=0 is accepted.
        QTest::addRow("unknown option") << "/dev/usb/lp0?codpage=860";
        QTest::addRow("unsupported code page") << "/dev/usb/lp0?codepage=437";
        QTest::addRow("cut misspelt") << "socket://10.0.0.50?cut=parcial";
        QTest::addRow("feed beyond one command") << "socket://10.0.0.50?feed=256";
        QTest::addRow("zero timeout") << "socket://10.0.0.50?timeout=0";
        QTest::addRow("escpos with a value") << "socket://10.0.0.50?escpos=1";
        QTest::addRow("ten beeps") << "socket://10.0.0.50?beep=10";
    }
    void rejected()
    {
        QFETCH(QString, path);
        QVERIFY_THROWS_EXCEPTION(InvalidPortPath, ParsePortPath(path));
    }

    // answers: the bytes the printer gave to DLE EOT 1, 2, 3 and 4, in order.
    void status_data()
    {
        QTest::addColumn<QByteArray>("answers");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<QString>("state"); // as the print list shows it
        QTest::addRow("ready") << QByteArray("\x12\x12\x12\x12") << ""
                               << ""
                               << "";
        // With no bytes back, nothing is reported and answered is false.
        QTest::addRow("no answer") << QByteArray() << ""
                                   << ""
                                   << "";
        QTest::addRow("paper near end") << QByteArray("\x12\x12\x12\x1e") << ""
                                        << "Pouco papel na impressora"
                                        << "pouco papel";
        QTest::addRow("paper out") << QByteArray("\x1a\x32\x12\x7e") << "Impressora sem papel"
                                   << "Pouco papel na impressora"
                                   << "sem papel";
        // With only three answers, paper out is still read, but no near-end warning appears, since
        // that warning needs the fourth answer.
        QTest::addRow("paper out, stopped, roll sensor unanswered")
            << QByteArray("\x1a\x32\x12") << "Impressora sem papel"
            << ""
            << "sem papel";
        // With the cover open and the paper out at once, the cover is what gets reported.
        QTest::addRow("cover open before paper out") << QByteArray("\x1a\x36\x12\x72") << "Tampa da impressora aberta"
                                                     << ""
                                                     << "tampa aberta";
        // A cutter jam and an unrecoverable error both show as "parada" in the list, but with
        // different failure texts.
        QTest::addRow("cutter jammed") << QByteArray("\x1a\x52\x1a\x12") << "Guilhotina da impressora travada"
                                       << ""
                                       << "parada";
        QTest::addRow("unrecoverable error")
            << QByteArray("\x1a\x52\x32\x12") << "Impressora com erro: desligue e ligue de novo"
            << ""
            << "parada";
        QTest::addRow("off line, no cause given") << QByteArray("\x1a") << "Impressora fora de linha"
                                                  << ""
                                                  << "parada";
    }
    void status()
    {
        QFETCH(QByteArray, answers);
        QFETCH(QString, failure);
        QFETCH(QString, warning);
        QFETCH(QString, state);
        // Every byte in a row must itself pass IsStatusAnswer, so the table holds only bytes the
        // status reader accepts.
        for (char answer : answers)
            QVERIFY(IsStatusAnswer(answer));
        const PrinterStatus status = InterpretStatus(answers);
        QCOMPARE(status.failure, failure);
        QCOMPARE(status.warning, warning);
        QCOMPARE(status.state, state);
        // answered depends only on whether any byte came back.
        QCOMPARE(status.answered, !answers.isEmpty());
    }

    void notStatusAnswers()
    {
        // The explicit length of 5 keeps the leading zero byte, which the char-pointer constructor
        // alone would treat as the end of the string.
        for (char byte : QByteArray("\x00\x13\x92\x06\xff", 5))
            QVERIFY2(!IsStatusAnswer(byte), QByteArray::number(uchar(byte), 16).constData());
    }
};

QTEST_GUILESS_MAIN(TestPortParsing)
#include "test_port_parsing.moc"
