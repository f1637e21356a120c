// An idle printer's trouble reaches the window's print list, the log and the
// kitchen display's /saude within one check interval plus the check, with no
// ticket sent: the state travels from the printer monitor's thread, not with
// the relay's next report.
#include "config/install_root.h"
#include "config/regional.h"
#include "display/settings/monitor_pairing.h"
#include "display/settings/monitor_settings.h"
#include "main_window_start.h"
#include "testkit/escpos_printer.h"
#include "testkit/log_lines.h"
#include "testkit/temp_files.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>

using namespace vantro;
using namespace vantro::test;

namespace {

// The kitchen display's /saude, as a screen of the kitchen asks for it.
QJsonObject Health(const QString &root)
{
    const InstallRoot install(root);
    QNetworkAccessManager network;
    network.setProxy(QNetworkProxy::NoProxy);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/saude?codigo=%2")
                       .arg(ReadMonitorSettings(install).port)
                       .arg(LoadPairingCode(install)));
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    if (!reply->isFinished() && !finished.wait(5000))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
}

// What /saude says of the printer at port: "estado" or "confirmacao".
QString PrinterInHealth(const QString &root, const QString &port, const QString &what = QStringLiteral("estado"))
{
    for (const QJsonValue &printer : Health(root).value(QStringLiteral("impressoras")).toArray()) {
        if (printer[QStringLiteral("porta")].toString() == port)
            return printer[what].toString();
    }
    return {};
}

} // namespace

class PrinterStatesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    // Kitchen 1 on a simulated ESC/POS printer, the other selectors print
    // nowhere. The fault comes right after a check: the worst case, a whole
    // interval before the next one.
    void idleTroubleShown_data()
    {
        QTest::addColumn<QString>("checkSeconds"); // line 11 of ImpReserva.INI; empty: no file, the default 30
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("withinMs");
        QTest::addColumn<bool>("databaseFrozen"); // the relay's cycle waits meanwhile
        QTest::addRow("paper out, default settings") << ""
                                                     << "paper out"
                                                     << "sem papel" << 35000 << false;
        // One interval, plus the bound of the check that sees it.
        QTest::addRow("switched off, checks every 2 s") << "2"
                                                        << "off"
                                                        << "desligada" << 2000 + 2000 << false;
        QTest::addRow("cover open, checks every 2 s") << "2"
                                                      << "cover open"
                                                      << "tampa aberta" << 2000 + 2000 << false;
        QTest::addRow("paper out while the database does not answer") << "2"
                                                                      << "paper out"
                                                                      << "sem papel" << 2000 + 2000 << true;
    }
    void idleTroubleShown()
    {
        QFETCH(QString, checkSeconds);
        QFETCH(QString, fault);
        QFETCH(QString, state);
        QFETCH(int, withinMs);
        QFETCH(bool, databaseFrozen);
        EscPosPrinter printer;
        // Outlives the window and its printer monitor's thread.
        const LogLineCounter stateLines(QStringLiteral("impressora "), QStringLiteral(": pronta"));
        Start start;
        const QString port = printer.Uri(QStringLiteral("escpos"));
        // Up again whatever happens: the other rows share the server.
        const auto thaw = qScopeGuard([] { TestDatabases::Server().Thaw(); });
        QList<QByteArray> lines(19);
        lines[0] = lines[4] = lines[5] = lines[6] = "Nao Imprimir";
        lines[1] = "Informar Porta";
        lines[15] = port.toLatin1();
        WriteBytes(start.Bares("ImpPalm.INI"), lines.join("\r\n"));
        if (!checkSeconds.isEmpty()) {
            QList<QByteArray> backup(12);
            backup[11] = checkSeconds.toLatin1();
            WriteBytes(start.Bares("ImpReserva.INI"), backup.join("\r\n"));
        }
        // A poll as the program's own: a state must not wait for a cycle.
        start.timing = RelayTiming{};
        start.Run();
        QSignalSpy reports(&start.form->Relay()->Worker(), &RelayWorker::Reported);

        // The first check comes with the routing, not after an interval.
        const auto checks = [&printer] {
            int done = 0;
            for (const EscPosPrinter::Job &job : printer.Jobs())
                done += job.statusQueries;
            return done;
        };
        QTRY_VERIFY_WITH_TIMEOUT(checks() > 0, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(PrinterInHealth(start.db.Root(), port), QStringLiteral("pronta"), 5000);
        // Asked at that first check what it confirms.
        QCOMPARE(PrinterInHealth(start.db.Root(), port, QStringLiteral("confirmacao")),
                 QStringLiteral("confirma impressão"));

        if (databaseFrozen)
            TestDatabases::Server().Freeze();
        printer.Inflict(fault);
        QElapsedTimer elapsed;
        elapsed.start();
        auto *list = start.Find<QListWidget>("PrintQueueDestinations");
        const QString shown = QStringLiteral("Informar Porta (%1) [%2]").arg(port, state);
        const auto listed = [&] {
            for (int row = 0; row < list->count(); ++row) {
                if (list->item(row)->text().startsWith(shown))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(listed(), withinMs);
        const qint64 seenMs = elapsed.elapsed();
        qInfo("%s: shown after %lld ms (bound %d ms)", QTest::currentDataTag(), seenMs, withinMs);
        QVERIFY2(seenMs < withinMs, qPrintable(QString::number(seenMs)));
        TestDatabases::Server().Thaw();
        QTRY_COMPARE_WITH_TIMEOUT(PrinterInHealth(start.db.Root(), port), state, 5000);
        QCOMPARE(stateLines.Count(), 1);

        // Nothing was sent, nothing failed: the state came before any ticket.
        if (reports.isEmpty())
            QVERIFY(reports.wait(kCycleWaitMs)); // the queue's table is made at the first cycle
        QCOMPARE(TestDatabases::Rows(start.db.datasets.Logon, QStringLiteral("select count(*) from FILA_IMPRESSAO")),
                 QStringList{"0"});
        for (const EscPosPrinter::Job &job : printer.Jobs())
            QVERIFY(job.lines.isEmpty());
        QCOMPARE(start.prompts.errors, QStringList());
    }
};

QTEST_MAIN(PrinterStatesTest)
#include "test_printer_states.moc"
