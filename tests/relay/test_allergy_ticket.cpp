// An allergy in a note or complement reaches paper and screen: the kitchen
// ticket's "!! ALERGIA:" line white on black on an ESC/POS printer (bytes as
// the printer gets them), framed with '!' on a plain port, absent without a
// match; the display's card names the words.
#include "config/allergy_words.h"
#include "config/regional.h"
#include "testkit/escpos_printer.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

namespace {

const QByteArray kInverseOn("\x1D\x42\x01", 3);
const QByteArray kInverseOff("\x1D\x42\x00", 3);

// Table 000012, waiter ANA, one item on slot 5 (kitchen 1 and kitchen 2).
void Order(RelayFixture &relay, const QString &note, const QString &complement)
{
    relay.OpenTable(QStringLiteral("000012"));
    relay.Waiter(7, QStringLiteral("ANA"));
    relay.Item({1, "000012", 7, 5, "Moqueca", "31", "1", "80", note});
    if (!complement.isEmpty())
        relay.Handheld("insert into complemento (idmesa, complemento) values ('1', '" + complement + "')");
    relay.clock.moment = QDateTime(QDate(2026, 12, 13), QTime(20, 15, 30));
}

} // namespace

class TestAllergyTicket : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // The whole ticket as the printer receives it, from ESC @ to the cut.
    void escPosLineInverted_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("complement");
        QTest::addColumn<QByteArray>("itemLines"); // after "QTD: 1     COD:31\n", before the separator
        QTest::addRow("note and complement") << "sem leite por favor"
                                             << "camarão extra"
                                             << QByteArray("   camar\x84o extra\nsem leite por favor\n") + kInverseOn
                                                    + "!! ALERGIA: LEITE, CAMAR\x8EO" + kInverseOff + "\n";
        QTest::addRow("no match: no alert") << "bem passada"
                                            << "" << QByteArray("bem passada\n");
        QTest::addRow("no note, no complement") << "** Sem complemento **"
                                                << "" << QByteArray();
    }
    void escPosLineInverted()
    {
        QFETCH(QString, note);
        QFETCH(QString, complement);
        QFETCH(QByteArray, itemLines);
        EscPosPrinter printer;
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = printer.Uri(QStringLiteral("escpos"));
        relay.settings.destinations[2] = QStringLiteral("Monitor Cozinha");
        Order(relay, note, complement);

        relay.cycle.Run();
        QCOMPARE(relay.status.errors, QStringList{});
        // The printer is asked what it answers on connections of their own:
        // the ticket is the one that prints lines.
        QByteArray bytes;
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const EscPosPrinter::Job &job : printer.Jobs()) {
                    if (!job.lines.isEmpty())
                        bytes = job.bytes;
                }
                return !bytes.isEmpty();
            },
            10000));
        const QByteArray ticket = QByteArray("\x1B@\x1Bt\x03PEDIDO       :1\nCOMANDA/MESA.:000012\nGarcom :ANA\n"
                                             "13/12/2026 - 20:15:30\n============================\n\nMOQUECA\n"
                                             "QTD: 1     COD:31\n")
                                  + itemLines + "- - - - - - - - - - - - - - - - - - -\n\n.\n\x1B\x64\x04\x1DV"
                                  + char(0);
        QVERIFY2(bytes.contains(ticket), bytes.toHex(' ').constData());
        QCOMPARE(bytes.count(kInverseOn), itemLines.count(kInverseOn));

        // The card on kitchen 2 names the same words, for its red band.
        const QString words = itemLines.contains(kInverseOn) ? QStringLiteral("leite, camarão") : QString();
        QCOMPARE(relay.MainRows("select c.alergias, i.alergias, c.ciente from monitor_cartao c "
                                "join monitor_item i on i.cartao = c.id"),
                 QStringList{words + "|" + words + "|"});
    }

    // A plain port (and every printer that is not ESC/POS) gets the line in a box of '!'.
    void plainPortFramed()
    {
        QTemporaryDir folder;
        const QString port = folder.filePath(QStringLiteral("lpt1"));
        RelayFixture relay;
        relay.settings.destinations[1] = QStringLiteral("Informar Porta");
        relay.settings.portPaths[1] = port;
        WriteBytes(AllergyWordsPath(relay.root), "moluscos\r\nfrutos do mar\r\n");
        Order(relay, "alergia a FRUTOS-DO-MAR", "");

        relay.cycle.Run();
        const QStringList lines = QString::fromLatin1(ReadBytes(port)).split(QStringLiteral("\r\n"));
        const qsizetype note = lines.indexOf(QStringLiteral("alergia a FRUTOS-DO-MAR"));
        QVERIFY2(note > 0, qPrintable(lines.join('\n')));
        const QString row(29, QLatin1Char('!'));
        QCOMPARE(lines.mid(note + 1, 4),
                 QStringList({row, "! !! ALERGIA: FRUTOS DO MAR !", row, "- - - - - - - - - - - - - - - - - - -"}));
    }
};

QTEST_MAIN(TestAllergyTicket)
#include "test_allergy_ticket.moc"
