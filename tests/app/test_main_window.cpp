// The main window against real databases: start-up, the settings panel's
// rules, the save step and the close handler.
#include "app/radio_group.h"
#include "app/relay_status_panel.h"
#include "config/regional.h"
#include "main_window_start.h"
#include "testkit/temp_files.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <thread>

using namespace vantro;
using namespace vantro::test;

class MainWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void freshDatabasesWithoutPrinterSettings()
    {
        Start start;
        start.Run();
        QCOMPARE(start.prompts.errors, QStringList());

        QCOMPARE(start.Rows(
                     QStringLiteral("select trim(rdb$relation_name) from rdb$relations where rdb$relation_name in "
                                    "('FECHAR', 'CONFIG', 'PROMOCAO', 'GERAID') order by 1")),
                 QStringList({"CONFIG", "FECHAR", "GERAID", "PROMOCAO"}));
        QCOMPARE(start.Rows(QStringLiteral("select PROMOCAO from PROMOCAO")), QStringList({"N"}));
        QCOMPARE(start.Rows(QStringLiteral("select * from FECHAR")), QStringList());
        QCOMPARE(start.Find<RadioGroup>("RadioGroup1")->ItemText(), QStringLiteral("Nao fecha a conta"));
        QCOMPARE(start.Find<RadioGroup>("RadioGroup3")->ItemText(), QStringLiteral("Nao reabrir conta"));
        QCOMPARE(start.Find<RadioGroup>("RadioGroup2")->ItemText(), QStringLiteral("Desativada Promoção"));

        const QStringList printers = start.printers.names;
        for (int n = 1; n <= 5; ++n) {
            QComboBox *selector = start.Selector(n);
            QStringList items;
            for (int i = 0; i < selector->count(); ++i)
                items << selector->itemText(i);
            const QStringList specials = n == 1 ? QStringList({"Informar Porta", "Nao Imprimir", "Visualizar"})
                                                : QStringList({"Informar Porta", "Monitor Cozinha", "Nao Imprimir",
                                                               "Visualizar"});
            QCOMPARE(items, printers + specials);
            QCOMPARE(selector->currentText(), QString());
            QCOMPARE(start.form->Settings().destinations[n - 1], QString());
        }
        QCOMPARE(start.Find<QLineEdit>("Edit22")->text(), QStringLiteral("7"));
        QCOMPARE(start.Find<QLineEdit>("Edit28")->text(), QStringLiteral("8"));
        for (int n : {23, 24, 25, 26, 27, 29, 30, 31, 32, 33})
            QCOMPARE(start.Find<QLineEdit>(QStringLiteral("Edit%1").arg(n))->text(), QString());
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Interface Vantro Tablet"));
        QVERIFY(!start.form->Web().Online());
        // No phones' web server here: a warning, not an address nobody answers at.
        QCOMPARE(start.Find<QLabel>("Label45")->text(), QStringLiteral("Sem servidor web: falta iniciaphp.sh"));
        QVERIFY(start.Find<QLabel>("Image1")->pixmap().isNull());
        QVERIFY(start.form->Relay());
        QVERIFY(!start.Find<QTimer>("Timer1")->isActive());

        // Saving with nothing restored writes empty address and port lines.
        QTest::mouseClick(start.Find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(start.prompts.messages, QStringList({"   Configuração Gravada ....     "}));
        QCOMPARE(ReadBytes(start.Bares("ImpPalm.INI")),
                 QByteArray("\r\n\r\n7\r\n7\r\n\r\n\r\n\r\nN\r\n\r\n\r\n\r\n\r\n\r\n8\r\n"
                            "\r\n\r\n\r\n\r\n\r\n"));
    }

    void storedPermissions_data()
    {
        QTest::addColumn<QString>("fechar");
        QTest::addColumn<QString>("abrir");
        QTest::addColumn<QString>("promocao");
        QTest::addColumn<QStringList>("texts");
        QTest::addRow("close allowed, promotion on")
            << "S"
            << "N"
            << "S" << QStringList({"Fecha conta", "Nao reabrir conta", "Promoção ativada"});
        QTest::addRow("reopen allowed, promotion lower case")
            << "N"
            << "S"
            << "s" << QStringList({"Nao fecha a conta", "Reabrir conta", "Desativada Promoção"});
    }

    void storedPermissions()
    {
        QFETCH(QString, fechar);
        QFETCH(QString, abrir);
        QFETCH(QString, promocao);
        QFETCH(QStringList, texts);
        Start start(TestDatabases::Schema::Upgraded);
        TestDatabases::Exec(start.db.datasets.LogonP,
                            QStringLiteral("insert into FECHAR (FECHAR, ABRIR) values ('%1', '%2')")
                                .arg(fechar, abrir));
        TestDatabases::Exec(start.db.datasets.LogonP,
                            QStringLiteral("insert into PROMOCAO (PROMOCAO) values ('%1')").arg(promocao));
        start.Run();
        QCOMPARE(start.prompts.errors, QStringList());
        QCOMPARE(QStringList({start.Find<RadioGroup>("RadioGroup1")->ItemText(),
                              start.Find<RadioGroup>("RadioGroup3")->ItemText(),
                              start.Find<RadioGroup>("RadioGroup2")->ItemText()}),
                 texts);
        // Written back as read, but for a stored value other than "S", which becomes "N".
        QCOMPARE(start.Rows(QStringLiteral("select FECHAR, ABRIR from FECHAR")), QStringList({fechar + "|" + abrir}));
        QCOMPARE(start.Rows(QStringLiteral("select PROMOCAO from PROMOCAO")),
                 QStringList({promocao == "S" ? QStringLiteral("S") : QStringLiteral("N")}));

        // A click stores at once, without the save button.
        start.ClickRadio("RadioGroup2Item0");
        QTRY_COMPARE_WITH_TIMEOUT(start.Rows(QStringLiteral("select PROMOCAO from PROMOCAO")), QStringList({"S"}),
                                  kCycleWaitMs);
    }

    void companyOptionsFromFirstRow_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::addColumn<long long>("scc4");
        QTest::addColumn<long long>("scc5");
        QTest::addColumn<QString>("merge");
        QTest::addColumn<QString>("name");
        QTest::addRow("no row") << "" << 0LL << 0LL << "N"
                                << "";
        QTest::addRow("nulls") << "insert into EMPRESA (NOME) values ('Bar do Zé')" << 0LL << 0LL << "N"
                               << "Bar do Zé";
        QTest::addRow("merge bit") << "insert into EMPRESA (NOME, SCC4, SCC5) values ('Cantina', 64, 2049)" << 64LL
                                   << 2049LL << "S"
                                   << "Cantina";
        QTest::addRow("other bits") << "insert into EMPRESA (NOME, SCC4, SCC5) values ('Cantina', 0, 14335)" << 0LL
                                    << 14335LL << "N"
                                    << "Cantina"; // every option bit but 2048
    }

    void companyOptionsFromFirstRow()
    {
        QFETCH(QString, insert);
        QFETCH(long long, scc4);
        QFETCH(long long, scc5);
        QFETCH(QString, merge);
        QFETCH(QString, name);
        Start start;
        if (!insert.isEmpty())
            TestDatabases::Exec(start.db.datasets.Logon, insert);
        start.Run();
        QCOMPARE(start.prompts.errors, QStringList());
        QCOMPARE(start.form->Scc4(), scc4);
        QCOMPARE(start.form->Scc5(), scc5);
        QCOMPARE(start.form->Bill().mergeEqualItems, merge == QStringLiteral("S"));
        QCOMPARE(start.form->Bill().establishmentName, name);
    }

    void clickOnEmptyTableAppendsOneColumn()
    {
        Start start;
        start.Run();
        start.ClickRadio("RadioGroup3Item0");
        QTRY_COMPARE_WITH_TIMEOUT(start.Rows(QStringLiteral("select FECHAR, ABRIR from FECHAR")), QStringList({"|S"}),
                                  kCycleWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(start.Find<RadioGroup>("RadioGroup3")->isEnabled(), kCycleWaitMs);
        start.ClickRadio("RadioGroup1Item0");
        QTRY_COMPARE_WITH_TIMEOUT(start.Rows(QStringLiteral("select FECHAR, ABRIR from FECHAR")), QStringList({"S|S"}),
                                  kCycleWaitMs);
        QCOMPARE(start.prompts.errors, QStringList());
    }

    // The choice is written on the relay's thread: while the server is
    // frozen the window goes on turning its event loop, the group waits
    // disabled, and the choice is stored once the server answers again.
    void choiceWhileServerFrozenKeepsWindowAnswering()
    {
        Start start;
        start.Run();
        QSignalSpy reports(&start.form->Relay()->Worker(), &RelayWorker::Reported);
        QVERIFY(reports.wait(kCycleWaitMs)); // the relay's links are made
        auto *promotion = start.Find<RadioGroup>("RadioGroup2");

        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        QTimer tick;
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            longest = std::max(longest, clock.elapsed() - last);
            last = clock.elapsed();
        });
        // Thawed from a thread of its own: the window's may be the one held.
        TestDatabases::Server().Freeze();
        std::atomic<bool> thawed = false;
        std::thread thawer([&thawed] {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            TestDatabases::Server().Thaw();
            thawed = true;
        });
        const auto join = qScopeGuard([&thawer] { thawer.join(); });
        clock.start();
        tick.start();
        start.ClickRadio("RadioGroup2Item0");
        const bool waitedDisabled = !promotion->isEnabled();
        QTRY_VERIFY_WITH_TIMEOUT(thawed, 10000);
        tick.stop();
        longest = std::max(longest, clock.elapsed() - last);

        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("longest stall %1 ms").arg(longest)));
        QVERIFY(waitedDisabled);
        QCOMPARE(promotion->ItemIndex(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(promotion->isEnabled(), 20000);
        QCOMPARE(start.Rows(QStringLiteral("select PROMOCAO from PROMOCAO")), QStringList({"S"}));
        QCOMPARE(promotion->ItemIndex(), 0);
        QCOMPARE(start.prompts.errors, QStringList());
    }

    // A choice that could not be stored is not shown as if the phones
    // followed it: the error is shown and the group shows what the database
    // holds, or, when that cannot be read either, what it held before.
    void failedChoiceShowsWhatIsStored_data()
    {
        QTest::addColumn<QString>("storedMeanwhile");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<int>("shown");
        QTest::addRow("refused") << "" << false << 1;
        QTest::addRow("refused, another client stored it") << "S" << false << 0;
        QTest::addRow("server down") << "" << true << 1;
    }

    void failedChoiceShowsWhatIsStored()
    {
        QFETCH(QString, storedMeanwhile);
        QFETCH(bool, serverDown);
        QFETCH(int, shown);
        Start start;
        start.Run();
        QSignalSpy reports(&start.form->Relay()->Worker(), &RelayWorker::Reported);
        QVERIFY(reports.wait(kCycleWaitMs));
        Connection &handheld = start.db.datasets.LogonP;
        if (!storedMeanwhile.isEmpty())
            TestDatabases::Exec(handheld, QStringLiteral("update PROMOCAO set PROMOCAO = '%1'").arg(storedMeanwhile));
        TestDatabases::Exec(handheld, QStringLiteral("create exception REFUSED 'alteracao recusada'"));
        TestDatabases::Exec(handheld, QStringLiteral("create trigger REFUSE for PROMOCAO before update as "
                                                     "begin exception REFUSED; end"));
        // Up again whatever happens: the other tests share the server.
        const auto restart = qScopeGuard([] { TestDatabases::Server().Start(); });
        if (serverDown)
            TestDatabases::Server().Kill();

        auto *promotion = start.Find<RadioGroup>("RadioGroup2");
        QCOMPARE(promotion->ItemIndex(), 1);
        start.ClickRadio("RadioGroup2Item0");
        QTRY_COMPARE_WITH_TIMEOUT(start.prompts.errors.size(), 1, kCycleWaitMs);
        QVERIFY(promotion->isEnabled());
        QCOMPARE(promotion->ItemIndex(), shown);
        if (!serverDown) {
            QVERIFY2(start.prompts.errors.constFirst().contains(QStringLiteral("alteracao recusada")),
                     qPrintable(start.prompts.errors.constFirst()));
            QCOMPARE(start.Rows(QStringLiteral("select PROMOCAO from PROMOCAO")),
                     QStringList({storedMeanwhile.isEmpty() ? QStringLiteral("N") : storedMeanwhile}));
        }
    }

    void savedSettingsRestoreAndSaveIdentically()
    {
        Start start;
        // Windows-1252 with CR LF, as the save step writes it; "Pão" carries a byte above 127.
        const QByteArray file =
            "CAIXA 01\r\nPS-Cozinha P\xe3o\r\n3\r\n3\r\nInformar Porta\r\nMonitor Cozinha\r\nVisualizar\r\n"
            "S\r\n\r\n192.168.0.31\r\n\r\n\r\n\r\n10\r\n\r\n\r\n/dev/usb/lp0\r\n\r\n\r\n";
        WriteBytes(start.Bares("ImpPalm.INI"), file);
        start.Run();
        QCOMPARE(start.Selector(1)->currentText(), QStringLiteral("CAIXA 01"));
        QCOMPARE(start.Selector(2)->currentText(), QStringLiteral("PS-Cozinha Pão"));
        QCOMPARE(start.Selector(3)->currentText(), QStringLiteral("Informar Porta"));
        QCOMPARE(start.Find<QLineEdit>("Edit22")->text(), QStringLiteral("3"));
        QCOMPARE(start.Find<QLineEdit>("Edit24")->text(), QStringLiteral("192.168.0.31"));
        QCOMPARE(start.Find<QLineEdit>("Edit31")->text(), QStringLiteral("/dev/usb/lp0"));
        QCOMPARE(start.form->Settings().portPaths[2], QStringLiteral("/dev/usb/lp0"));

        auto *save = start.Find<QToolButton>("SpeedButton2");
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(ReadBytes(start.Bares("ImpPalm.INI")), file);
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(ReadBytes(start.Bares("ImpPalm.INI")), file);
        QCOMPARE(start.prompts.messages.size(), 2);

        // Letters in the feed-line count become "7", in the field and in lines 2 and 3.
        start.Find<QLineEdit>("Edit22")->setText(QStringLiteral("abc"));
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(start.Find<QLineEdit>("Edit22")->text(), QStringLiteral("7"));
        QCOMPARE(ReadBytes(start.Bares("ImpPalm.INI")).split('\n').mid(2, 2), QList<QByteArray>({"7\r", "7\r"}));
    }

    void saveFailureShowsErrorAndNoConfirmation()
    {
        Start start;
        start.Run();
        // A folder in the file's place cannot be replaced by the save.
        QVERIFY(QDir().mkpath(start.Bares("ImpPalm.INI")));
        QTest::mouseClick(start.Find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QCOMPARE(start.prompts.errors.size(), 1);
        QCOMPARE(start.prompts.messages, QStringList());
    }

    void addressBoxRule()
    {
        Start start;
        start.Run();
        start.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(start.form.get()));
        const QStringList texts = {"PS-BAR", "P", "ps-bar", " PS", "PS"};
        for (int n = 1; n <= 5; ++n)
            start.Selector(n)->setEditText(texts[n - 1]);
        auto boxShown = [&start](int n) {
            return start.Find<QGroupBox>(QStringLiteral("GroupBox%1").arg(n + 1))->isVisible();
        };
        QVERIFY(!boxShown(0));

        start.Selector(2)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(boxShown(0), kTimerWaitMs);
        QVERIFY(boxShown(4));
        QVERIFY(!boxShown(1) && !boxShown(2) && !boxShown(3));

        // The rule keeps running whatever has the focus, until a save.
        start.Find<QLineEdit>("Edit22")->setFocus();
        start.Selector(2)->setEditText(QStringLiteral("PSX"));
        QTRY_VERIFY_WITH_TIMEOUT(boxShown(1), kTimerWaitMs);
        QTest::mouseClick(start.Find<QToolButton>("SpeedButton2"), Qt::LeftButton);
        QVERIFY(!start.Find<QTimer>("Timer1")->isActive()); // nothing shows them again
        QVERIFY(!boxShown(0) && !boxShown(1) && !boxShown(4));
    }

    void portPanelRule_data()
    {
        QTest::addColumn<int>("selector");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("shown");
        QTest::addRow("kitchen 3") << 4 << "Informar Porta" << true;
        QTest::addRow("kitchen 4") << 5 << "Informar Porta" << true;
        QTest::addRow("bill receipt") << 1 << "Informar Porta" << true;
        QTest::addRow("leading blank") << 2 << " Informar Porta" << false;
        QTest::addRow("lower case") << 3 << "informar porta" << false;
    }

    void portPanelRule()
    {
        QFETCH(int, selector);
        QFETCH(QString, text);
        QFETCH(bool, shown);
        Start start;
        start.Run();
        start.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(start.form.get()));
        QWidget *panel = start.Find<QWidget>("Panel2");
        start.Selector(selector)->setFocus();
        QTest::keyClicks(start.Selector(selector), text);
        QVERIFY(!panel->isVisible());
        start.Find<QLineEdit>("Edit28")->setFocus();
        QCOMPARE(panel->isVisible(), shown);
        QCOMPARE(start.form->Settings().destinations[selector - 1], text);
    }

    void failedStartStillOpensAndPolls()
    {
        Start start;
        TestDatabases::Exec(start.db.datasets.Logon, QStringLiteral("drop table EMPRESA"));
        QList<QByteArray> saved(19);
        saved[1] = "CAIXA 01"; // kitchen 1 on a printer that is not the default
        WriteBytes(start.Bares("ImpPalm.INI"), saved.join("\r\n"));
        start.Run();
        // The creation handler stops at the company query, the show handler at its second reading.
        QCOMPARE(start.prompts.errors.size(), 2);
        for (const QString &error : start.prompts.errors)
            QVERIFY2(error.contains(QStringLiteral("EMPRESA"), Qt::CaseInsensitive), qPrintable(error));
        // Creation ended at the company query, the print settings restored
        // all the same; radio groups as created.
        QCOMPARE(start.Selector(1)->count(), 5);
        QCOMPARE(start.Selector(2)->currentText(), QStringLiteral("CAIXA 01"));
        QCOMPARE(start.Find<RadioGroup>("RadioGroup1")->ItemIndex(), 1);
        QCOMPARE(start.Find<RadioGroup>("RadioGroup2")->ItemIndex(), -1);
        QCOMPARE(QApplication::applicationDisplayName(), QStringLiteral("Interface Vantro 22 plus"));
        QSignalSpy reports(&start.form->Relay()->Worker(), &RelayWorker::Reported);
        QVERIFY(reports.wait(kCycleWaitMs));

        // The upgrade never ran: the relay makes its own objects when it
        // attaches and relays, to the saved destination, not the default printer.
        TestDatabases::Exec(start.db.datasets.Logon, QStringLiteral("insert into cabmesa (mesa) values ('12')"));
        TestDatabases::Exec(start.db.datasets.Logon,
                            QStringLiteral("insert into vendedor (codigo, nome) values (1, 'ANA')"));
        TestDatabases::Exec(start.db.datasets.LogonP,
                            QStringLiteral("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant) "
                                           "values (1, '000012', '9', 1, 1, 'Suco', 1)"));
        QTRY_COMPARE_WITH_TIMEOUT(start.Rows(QStringLiteral("select id from mesa")), QStringList(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(start.printers.jobs.size(), 1, 10000);
        QCOMPARE(start.printers.jobs[0].printer, QStringLiteral("CAIXA 01"));
        QVERIFY(start.printers.jobs[0].lines.contains(QStringLiteral("COMANDA/MESA.:000012")));
        QVERIFY(!start.Find<QLabel>("MissingObjectsLine")->isVisible());
    }

    // An item for a table with no open bill is listed within a cycle and
    // leaves the list once its table opens.
    void ordersThatCannotGoOutAreListed()
    {
        Start start;
        start.Run();
        auto *panel = start.Find<QWidget>("StrandedOrdersPanel");
        auto *list = start.Find<QListWidget>("StrandedOrders");
        QVERIFY(!panel->isVisible());
        TestDatabases::Exec(start.db.datasets.Logon,
                            QStringLiteral("insert into vendedor (codigo, nome) values (1, 'ANA')"));
        TestDatabases::Exec(start.db.datasets.LogonP,
                            QStringLiteral("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant) "
                                           "values (1, '000099', '9', 1, 1, 'Suco', 1)"));
        QTRY_COMPARE_WITH_TIMEOUT(list->count(), 1, 10000);
        QVERIFY(panel->isVisible());
        QCOMPARE(list->item(0)->text(),
                 QStringLiteral("Mesa 000099 - Garçom 1 - Suco - desde 10/12/2025 14:03:22: mesa sem conta aberta"));

        TestDatabases::Exec(start.db.datasets.Logon, QStringLiteral("insert into cabmesa (mesa) values ('99')"));
        QTRY_VERIFY_WITH_TIMEOUT(!panel->isVisible(), 10000);
        QCOMPARE(start.Rows(QStringLiteral("select id from mesa")), QStringList());
    }

    // An object of the program that cannot be made is named under the status line.
    void missingObjectIsShown()
    {
        Start start(TestDatabases::Schema::Upgraded);
        TestDatabases::Exec(start.db.datasets.Logon, QStringLiteral("drop table FILA_IMPRESSAO"));
        TestDatabases::Exec(start.db.datasets.Logon,
                            QStringLiteral("create procedure FILA_IMPRESSAO returns (x integer) as begin x = 1; "
                                           "suspend; end"));
        start.Run();
        auto *line = start.Find<QLabel>("MissingObjectsLine");
        QTRY_VERIFY_WITH_TIMEOUT(line->isVisible(), 10000);
        QVERIFY2(line->text().startsWith(QStringLiteral("Não foi possível criar no banco de dados: FILA_IMPRESSAO: ")),
                 qPrintable(line->text()));
    }

    // The handheld database cannot be opened: creation stops before the
    // company query's text would be set, yet the show handler still reads
    // the company; the errors shown are the real one, where each step meets it.
    void missingHandheldDatabaseIsTheOnlyError()
    {
        Start start;
        QVERIFY(QFile::rename(start.Bares("QORVPALMS.FDB"), start.Bares("QORVPALMS.old")));
        start.Run();
        QVERIFY(!start.prompts.errors.isEmpty());
        for (const QString &error : start.prompts.errors)
            QVERIFY2(error.contains(QStringLiteral("QORVPALMS.FDB")), qPrintable(error));
        QVERIFY(QFile::rename(start.Bares("QORVPALMS.old"), start.Bares("QORVPALMS.FDB")));
    }

    // The strip says whether orders flow and, while a sick server is left
    // alone, when the next try comes.
    void statusStripText_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<QDateTime>("nextTry");
        QTest::addColumn<QString>("text");
        const QDateTime since(QDate(2025, 12, 10), QTime(14, 3, 22));
        QTest::addRow("flowing") << false << QDateTime() << "Pedidos: enviando normalmente";
        QTest::addRow("tried every cycle")
            << true << QDateTime()
            << "Pedidos parados desde 10/12/2025 14:03:22 (3 tentativa(s)); tentando de novo a cada ciclo. Erro: "
               "sem rede";
        QTest::addRow("left alone until the next try")
            << true << since.addSecs(75)
            << "Pedidos parados desde 10/12/2025 14:03:22 (3 tentativa(s)); próxima tentativa às 14:04:37. Erro: "
               "sem rede";
    }
    void statusStripText()
    {
        QFETCH(bool, failing);
        QFETCH(QDateTime, nextTry);
        QFETCH(QString, text);
        RelayStatus status;
        if (failing)
            status = {true, QStringLiteral("sem\nrede"), QDateTime(QDate(2025, 12, 10), QTime(14, 3, 22)), 3, nextTry};
        QCOMPARE(RelayStatusText(status), text);
    }

    void pollsWhileMinimised()
    {
        Start start;
        start.Run();
        // Rows already marked as relayed are deleted by every poll cycle.
        TestDatabases::Exec(start.db.datasets.LogonP,
                            QStringLiteral("insert into MESA (ID, MESA, COZINHA) values (1, 'EXCLUIR', '9')"));
        QTest::mouseClick(start.Find<QToolButton>("SpeedButton3"), Qt::LeftButton);
        QVERIFY(start.form->isMinimized());
        QTRY_COMPARE_WITH_TIMEOUT(start.Rows(QStringLiteral("select ID from MESA")), QStringList(), 10000);
        QCOMPARE(start.prompts.errors, QStringList());
    }

    // The relay's cycle waits on a server that stopped answering; the window
    // goes on handling its events meanwhile.
    void answersWhileRelayWaitsOnFrozenServer()
    {
        Start start;
        start.timing.pollInterval = std::chrono::hours(1);
        start.Run();
        RelayThread &relay = *start.form->Relay();
        QSignalSpy reports(&relay.Worker(), &RelayWorker::Reported);
        QVERIFY(reports.wait(kCycleWaitMs)); // the first cycle
        auto sent = std::make_shared<std::atomic<bool>>(false);
        relay.Invoke([sent](RelayWorker &worker) {
            worker.Databases().LogonP.SetStatementObserver([sent](const QString &) { *sent = true; });
        });
        TestDatabases::Server().Freeze();
        relay.Invoke([](RelayWorker &worker) { worker.RunCycleSoon(); });
        QTRY_VERIFY_WITH_TIMEOUT(*sent, kCycleWaitMs); // the cycle's first statement went to the frozen server

        bool handled = false;
        QTimer::singleShot(0, start.form.get(), [&handled] { handled = true; });
        auto *feedLines = start.Find<QLineEdit>("Edit22");
        feedLines->selectAll();
        QTest::keyClicks(feedLines, QStringLiteral("3"));
        QTest::keyClick(feedLines, Qt::Key_Return);
        QTRY_VERIFY(handled);
        const qsizetype whileFrozen = reports.size();
        TestDatabases::Server().Thaw();
        QCOMPARE(whileFrozen, 1); // the cycle was still waiting
        QVERIFY(reports.wait(kCycleWaitMs));
        QCOMPARE(start.form->Settings().feedLines, QStringLiteral("3"));
    }

    // A port path or a selector's text typed one key at a time while orders
    // come in and cycles run: the relay only ever sees the finished text.
    // Every ticket ends at the finished path, none at a prefix of it, none on
    // a printer (the default printer would take a half-typed printer name).
    void typingReachesTheRelayOnlyWhenFinished_data()
    {
        QTest::addColumn<QString>("typed"); // the control typed into
        QTest::addRow("port path") << "Edit30";
        QTest::addRow("selector") << "ComboBox2";
    }
    void typingReachesTheRelayOnlyWhenFinished()
    {
        QFETCH(QString, typed);
        const bool typingPort = typed == QStringLiteral("Edit30");
        Start start;
        QTemporaryDir ports;
        const QString path = ports.filePath(QStringLiteral("cozinha.txt"));
        // Kitchen 1 on a port; typing the port, it starts empty: tickets wait.
        QList<QByteArray> lines(19);
        lines[1] = "Informar Porta";
        lines[15] = typingPort ? QByteArray() : QFile::encodeName(path);
        WriteBytes(start.Bares("ImpPalm.INI"), lines.join("\r\n"));
        TestDatabases::Exec(start.db.datasets.Logon, QStringLiteral("insert into cabmesa (mesa) values ('12')"));
        TestDatabases::Exec(start.db.datasets.Logon,
                            QStringLiteral("insert into vendedor (codigo, nome) values (1, 'ANA')"));
        start.Run();
        int items = 0;
        const auto order = [&start, &items] {
            ++items;
            TestDatabases::Exec(start.db.datasets.LogonP,
                                QStringLiteral("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, "
                                               "valor, texto) values (%1, '000012', '9', 1, 1, 'SUCO %1', 1, 1, 0, "
                                               "'** Sem complemento **')")
                                    .arg(items));
        };

        // The folder is pasted without finishing the edit, the name typed: every
        // prefix the old panel handed over stays inside the test's folder.
        QLineEdit *field = typingPort ? start.Find<QLineEdit>(typed) : start.Selector(2)->lineEdit();
        const QString text = typingPort ? path : QStringLiteral("Informar Porta");
        const qsizetype pasted = typingPort ? ports.path().size() + 1 : 0;
        field->setText(text.left(pasted));
        for (qsizetype n = pasted; n < text.size(); ++n) {
            if (n % 3 == 0)
                order();
            QTest::keyClick(field, text[n].toLatin1());
            QTest::qWait(60); // cycles run meanwhile: the poll is 200 ms, an order wakes the relay at once
        }
        // Until the edit is finished, tickets wait or go where the last finished text said.
        const QStringList files = QDir(ports.path()).entryList(QDir::Files);
        QVERIFY2(files.isEmpty() || (!typingPort && files == QStringList{"cozinha.txt"}), qPrintable(files.join(',')));
        QTest::keyClick(field, Qt::Key_Return);
        order();

        const QString waiting =
            QStringLiteral("select count(*) from fila_impressao where estado <> 'IMPRESSO' or porta <> '%1'").arg(path);
        QTRY_COMPARE_WITH_TIMEOUT(TestDatabases::Rows(start.db.datasets.Logon,
                                                      QStringLiteral("select count(*) from mesa")),
                                  QStringList{QString::number(items)}, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(TestDatabases::Rows(start.db.datasets.Logon, waiting), QStringList{"0"}, 20000);
        QCOMPARE(QDir(ports.path()).entryList(QDir::Files), QStringList{"cozinha.txt"});
        QVERIFY(ReadBytes(path).contains(QStringLiteral("SUCO %1").arg(items).toLatin1()));
        start.form.reset(); // the relay stopped: its printers can be read
        QCOMPARE(start.printers.jobs.size(), 0);
    }

    // Beside each selector, primary or backup: a mark when its destination
    // cannot be used (its port path included) or names no installed
    // printer, set once the edit is finished.
    void destinationMarks_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("mark"); // a word of the tooltip; empty: no mark
        const QString tooLong = QStringLiteral("/tmp/") + QString(300, QLatin1Char('x'));
        for (const char *selector : {"ComboBox3", "BackupSelector3"}) {
            QTest::addRow("%s installed, other case", selector) << selector << "caixa 01"
                                                                << ""
                                                                << "";
            QTest::addRow("%s not installed", selector) << selector << "CAIXA 02"
                                                        << ""
                                                        << "não instalada";
            QTest::addRow("%s port without a path", selector) << selector << "Informar Porta"
                                                              << ""
                                                              << "inválida";
            QTest::addRow("%s fixed destination", selector) << selector << "Nao Imprimir"
                                                            << ""
                                                            << "";
        }
        QTest::addRow("backup port too long") << "BackupSelector3"
                                              << "Informar Porta" << tooLong << "mais de 300";
        QTest::addRow("backup port with a control character") << "BackupSelector3"
                                                              << "Informar Porta"
                                                              << "/tmp/cozinha\x01.txt"
                                                              << "controle";
        QTest::addRow("backup port with an unknown option") << "BackupSelector3"
                                                            << "Informar Porta"
                                                            << "socket://127.0.0.1:9100?escpos&zumbido=2"
                                                            << "Opção inválida";
        QTest::addRow("backup port usable") << "BackupSelector3"
                                            << "Informar Porta"
                                            << "/tmp/cozinha.txt"
                                            << "";
    }
    void destinationMarks()
    {
        QFETCH(QString, selector);
        QFETCH(QString, text);
        QFETCH(QString, port);
        QFETCH(QString, mark);
        const bool backup = selector.startsWith(QStringLiteral("Backup"));
        Start start;
        start.Run();
        if (backup)
            QTest::mouseClick(start.Find<QToolButton>("BackupButton"), Qt::LeftButton);
        auto *chosen = start.Find<QComboBox>(selector);
        auto *shown = start.Find<QLabel>(backup ? QStringLiteral("BackupMark3") : QStringLiteral("DestinationMark3"));
        if (!port.isEmpty()) {
            auto *portField = start.Find<QLineEdit>(QStringLiteral("BackupPort3"));
            portField->setText(port);
            QTest::keyClick(portField, Qt::Key_Return);
        }
        QLineEdit *field = chosen->lineEdit();
        field->clear();
        QTest::keyClicks(field, text);
        QVERIFY(shown->isHidden()); // not while typing
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(chosen->currentText(), text);
        QCOMPARE(!shown->isHidden(), !mark.isEmpty());
        QVERIFY2(shown->toolTip().contains(mark), qPrintable(shown->toolTip()));
    }

    void closeRunsStopScriptOnce()
    {
        Start start;
        const QString webserver = start.db.Root() + QStringLiteral("/webserver");
        QVERIFY(QDir().mkpath(webserver));
        WriteBytes(webserver + QStringLiteral("/apache_stop.sh"), "#!/bin/sh\n");
        start.Run();
        QTest::mouseClick(start.Find<QToolButton>("SpeedButton4"), Qt::LeftButton);
        QVERIFY(!start.form->isVisible());
        QCOMPARE(start.shell.launched.size(), 1);
        QVERIFY(start.shell.launched.constFirst().endsWith(QStringLiteral("apache_stop.sh")));
    }

    void screenshot()
    {
        Start start;
        WriteBytes(start.Bares("ImpPalm.INI"),
                   "CAIXA 01\r\nCOZINHA QUENTE\r\n7\r\n7\r\nMonitor Cozinha\r\nNao Imprimir\r\n"
                   "Visualizar\r\nS\r\n\r\n\r\n\r\n\r\n\r\n8\r\n");
        start.Run();
        const QImage shot = start.form->grab().toImage();
        // The picture, the relay's status strip below it, the kitchen
        // display's panel beside: a 1366 x 768 screen with a taskbar holds it.
        QCOMPARE(shot.size(), QSize(695 + 440, 463 + 170));
        QVERIFY(shot.save(QStringLiteral("main-window.png")));
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
