// vantro-waiter: plays the waiters' phones. Writes order items and bill
// requests into the handheld database as the mobile web application does,
// so the relay has something to do, and shows what the back office holds.
#include "config/install_root.h"
#include "db/connections.h"
#include "db/datasets.h"
#include "demo/back_office.h"
#include "demo/handheld_orders.h"
#include "relay/table_key.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>
#include <QThread>
#include <csignal>
#include <exception>
#include <optional>

namespace {

using namespace vantro;
using namespace vantro::demo;

// What each round writes, taken from the command line. An empty or zero field lets PlayRound
// choose by round number instead.
struct Plan {
    QString table;  // CabMesa.mesa; empty: the open tables in turn
    int slot = 0;   // 0: slots 1 to 3 in turn
    QString waiter; // empty: the waiters in turn
    int items = 3;
    QString billTable;          // an explicit bill request
    std::optional<int> persons; // unset: 2 to 4 persons in turn
};

// Returns chosen when it was given. Otherwise it cycles through choices by round: round 5 among 3
// tables takes the third. With nothing to pick from, it throws and names what was missing.
QString Pick(const QStringList &choices, const QString &chosen, long long round, const char *what)
{
    if (!chosen.isEmpty())
        return chosen;
    if (choices.isEmpty())
        throw std::runtime_error(std::string("the main database has no ") + what);
    return choices[round % choices.size()];
}

// One round: an order of plan.items items, and a bill request when one was
// asked for or, running on its own, every fourth round for the round's table.
void PlayRound(Datasets &db, const Plan &plan, long long round, bool repeating, QTextStream &out)
{
    // The open tables are read again every round, so tables opened or closed while the simulator
    // runs are seen. A table is picked even with items 0, so an open table is always needed.
    const QString table = Pick(OpenTables(db.Logon), plan.table, round, "open table (CabMesa)");
    if (plan.items > 0) {
        Order order;
        // TableKey turns the CabMesa name into the key the relay uses.
        order.tableKey = TableKey(table);
        // Without --slot, the rounds go 1, 2, 3, 1, and so on.
        order.slot = plan.slot > 0 ? plan.slot : 1 + round % 3; // slot 4 opens the modal viewer
        order.waiter = Pick(WaiterCodes(db.Logon), plan.waiter, round, "waiter (vendedor)");
        // Each round starts at round * items in the menu, so consecutive rounds order different
        // dishes. With items 3, round 0 takes dishes 0 to 2, round 1 takes 3 to 5, and round 2
        // takes 6, 7 and 0.
        order.items = MenuSlice(round * plan.items, plan.items);
        const QList<long long> ids = PlaceOrder(db.LogonP, order);
        out << "ordered " << ids.size() << " item(s) for table " << order.tableKey << ", slot " << order.slot
            << ", waiter " << order.waiter << '\n';
    }
    QString billTable = plan.billTable;
    // Automatic bill requests happen only when repeating, at rounds 3, 7, 11 and so on, for that
    // round's table. An explicit --bill is asked for in every round.
    if (billTable.isEmpty() && repeating && round % 4 == 3)
        billTable = table;
    if (!billTable.isEmpty()) {
        // By default persons is 2 + round/4 mod 3: round 3 gives 2, round 7 gives 3, round 11
        // gives 4, and round 15 gives 2 again.
        const int persons = plan.persons.value_or(2 + round / 4 % 3);
        RequestBill(db.LogonP, billTable, persons);
        out << "asked for the bill of table " << billTable << " for " << persons << " person(s)\n";
    }
    // Flushed each round so the lines appear while --every loops without end.
    out.flush();
}

// The Firebird client takes SIGINT and SIGTERM to shut its connections down
// and leaves the process running; a simulator told to stop should just end.
void EndOnStopSignals()
{
    // main calls this after both Connect calls, so it replaces whatever handlers are installed by
    // then.
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

// Throws when the value isn't a whole number or is below minimum, such as --items abc or --slot
// -1. The message names the option by its first name.
int IntegerOption(const QCommandLineParser &parser, const QCommandLineOption &option, int minimum)
{
    bool ok = false;
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < minimum)
        throw std::runtime_error(QStringLiteral("--%1 needs a whole number of at least %2")
                                     .arg(option.names().constFirst())
                                     .arg(minimum)
                                     .toStdString());
    return value;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantro-waiter"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Writes order items and bill requests into the handheld database as the waiters' phones do."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Installation folder."), QStringLiteral("DIR"),
                                  InstallRoot::DefaultRoot());
    const QCommandLineOption once(QStringLiteral("once"), QStringLiteral("Play one round and end."));
    const QCommandLineOption every(QStringLiteral("every"), QStringLiteral("Play a round every SECONDS until stopped."),
                                   QStringLiteral("SECONDS"));
    const QCommandLineOption table(QStringLiteral("table"),
                                   QStringLiteral(
                                       "Order for this open table, as CabMesa names it (default: each in turn)."),
                                   QStringLiteral("TABLE"));
    const QCommandLineOption slot(QStringLiteral("slot"),
                                  QStringLiteral("Printer slot 0-5 (default: 1, 2, 3 in turn)."), QStringLiteral("N"),
                                  QStringLiteral("0"));
    const QCommandLineOption waiter(QStringLiteral("waiter"), QStringLiteral("Waiter code (default: each in turn)."),
                                    QStringLiteral("CODE"));
    const QCommandLineOption items(QStringLiteral("items"), QStringLiteral("Items per order; 0 for none."),
                                   QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption bill(QStringLiteral("bill"), QStringLiteral("Ask for the bill of this table."),
                                  QStringLiteral("TABLE"));
    const QCommandLineOption persons(QStringLiteral("persons"),
                                     QStringLiteral("Persons sharing the bill; 0 for no split (default: 2 to 4)."),
                                     QStringLiteral("N"));
    const QCommandLineOption show(QStringLiteral("show"),
                                  QStringLiteral("Print what the back office holds and what is still pending."));
    parser.addOptions({root, once, every, table, slot, waiter, items, bill, persons, show});
    parser.process(app);

    QTextStream out(stdout);
    QTextStream err(stderr);
    // At least one of the three modes is needed; with none, the help is printed and the exit code
    // is 2.
    if (!parser.isSet(once) && !parser.isSet(every) && !parser.isSet(show)) {
        err << "Give --once, --every SECONDS or --show.\n\n" << parser.helpText();
        return 2;
    }
    try {
        Plan plan;
        plan.table = parser.value(table);
        // All options are checked before any connection is made, so bad input fails without
        // touching the databases.
        plan.slot = IntegerOption(parser, slot, 0);
        if (plan.slot > 5)
            throw std::runtime_error("--slot must be 0 to 5");
        plan.waiter = parser.value(waiter);
        plan.items = IntegerOption(parser, items, 0);
        plan.billTable = parser.value(bill);
        if (parser.isSet(persons))
            plan.persons = IntegerOption(parser, persons, 0);

        // Reached like the program reaches them: through SetupRede.Ini's server, 127.0.0.1 by default.
        const InstallRoot installation(QFileInfo(parser.value(root)).absoluteFilePath());
        Datasets db;
        SetDatabaseLogin(db, LoadDatabaseLogin(installation));
        // Logon is used as the main database and LogonP as the handheld one, both here and in
        // PlayRound and PrintState.
        SetDatabaseStrings(db, installation, ServerAddress(installation));
        db.Logon.Connect();
        db.LogonP.Connect();
        EndOnStopSignals();

        // This loop never returns normally. It ends only on a signal or an exception (exit 1), so
        // --once or --show given alongside it never run.
        if (parser.isSet(every)) {
            const int seconds = IntegerOption(parser, every, 1);
            for (long long round = 0;; ++round) {
                PlayRound(db, plan, round, true, out);
                QThread::sleep(seconds);
            }
        }
        // --once plays round 0 without repeating, so it makes no automatic bill request. With
        // --show as well, the state is printed after the round.
        if (parser.isSet(once))
            PlayRound(db, plan, 0, false, out);
        if (parser.isSet(show))
            PrintState(db.Logon, db.LogonP, out);
    } catch (const std::exception &error) {
        err << "vantro-waiter: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
