// The pending-items walk against the reference walk on generated rooms: both
// run on identical databases and installation folders, and must leave the
// same tickets, order counter, port files, copies, monitor rows, handheld
// rows, error text and groups left unread.
#include "config/regional.h"
#include "db/sql_text.h"
#include "relay/table_key.h"
#include "testkit/reference_walk.h"
#include "testkit/relay_fixture.h"
#include "testkit/temp_files.h"

#include <QTest>
#include <random>

using namespace vantro;
using namespace vantro::test;

namespace {

// Groups whose query cannot run on their values are left pending and logged.
QStringList skippedGroups;
// Only warnings from the "vantro.relay" category that say a group cannot be read are collected.
// Side::Run clears the list before each cycle and installs this handler only around the cycle.
void RecordSkippedGroup(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && QLatin1String(context.category) == QLatin1String("vantro.relay")
        && message.contains(QStringLiteral("não pode ser lido")))
        skippedGroups << message;
}

// A generated room; an empty optional is SQL NULL.
struct Room {
    // Each field maps to a column of the handheld mesa table, and an empty optional is written as
    // null.
    struct Item {
        int id;
        std::optional<QString> mesa, vend, imp;
        QString cozinha, nomep, quant, texto;
    };
    QStringList tables;                         // CabMesa.mesa, database order
    QList<std::pair<QString, QString>> waiters; // codigo as text, nome
    QList<Item> items;
    // Each entry is an item id and its text, for the handheld complemento table.
    QList<std::pair<int, QString>> complements;
    // Destinations for selectors 0 to 4.
    std::array<QString, 5> destinations;
    QString feedLines;
    QString orderCounter; // empty: no pedido.INI
    // The start value of the MESA generator, 0 or 100, so that both sides' new ids start from the
    // same point.
    int itemGenerator = 0;

    // Builds the failure message. Brackets show leading and trailing blanks in keys and codes, and
    // NULL marks empty optionals.
    QString Describe() const
    {
        QStringList lines{"tables [" + tables.join("] [") + "]"};
        for (const auto &[code, name] : waiters)
            lines << "waiter [" + code + "] " + name;
        for (const Item &item : items)
            lines << QStringLiteral("item %1 mesa [%2] vend [%3] imp [%4] cozinha %5")
                         .arg(item.id)
                         .arg(item.mesa.value_or("NULL"), item.vend.value_or("NULL"), item.imp.value_or("NULL"),
                              item.cozinha);
        lines << "destinations " + QStringList(destinations.begin(), destinations.end()).join(" | ");
        return lines.join('\n');
    }
};

// Pools that put the awkward keys side by side: zero-padded and lettered
// keys, blanks on either side, long keys, the mark "EXCLUIR" as a table.
const QStringList TablePool{"12",
                            "012",
                            "12 ",
                            " 12",
                            "A12",
                            "a12",
                            "7",
                            "1234567",
                            "1234567   ",
                            " 123456",
                            "MESA DA VARANDA",
                            "EXCLUIR",
                            "1,5",
                            "",
                            "B 2",
                            "Mesa d'água",
                            "99"};
// Values the item's mesa column may hold: padded and unpadded, blank-edged, longer than a key, and
// keys of no open table.
const QStringList MesaPool{"000012",     "000012  ", "12",     " 12",     "A12",    "a12", "000007", "1234567",
                           "1234567   ", " 123456",  "123456", "EXCLUIR", "000002", "",    "B 2",    "000099"};
const QStringList NumericCodes{"1", "2", "3", "5", "0", "-1"};
// Codes as a text column may hold them: forms the server converts, rounds,
// or cannot convert at all.
const QStringList TextCodes{"1", "2", " 5", "05", "+2", "5 ", "0000000005", "4.6", "99999999999", "abc", ""};
// "COZINHA" is the one printer name each Side registers, so only that destination reaches the
// recording printers.
const QStringList DestinationPool{"Informar Porta", "Visualizar", "Monitor Cozinha", "Nao Imprimir", "COZINHA"};
const QStringList NamePool{"Pizza##Calabresa##", "Refrigerante lata", "Cafe", "Pão d'água", "A##B##C##D##E##"};

class Generator {
public:
    // A fresh Generator per seed always yields the same room, so a failing seed names a case that
    // can be reproduced.
    Generator(unsigned seed, bool textCodes) : random_(seed), textCodes_(textCodes) {}

    Room Next()
    {
        Room room;
        // Zero to six tables are drawn from the pool, and the same key may be drawn twice.
        for (int n = Below(7); n > 0; --n)
            room.tables << Pick(TablePool);
        for (int n = Below(5); n > 0; --n) {
            // Most rooms keep to codes the server converts, so that most cycles run to their end.
            const QStringList &codes = textCodes_ && Below(5) == 0 ? TextCodes : NumericCodes;
            room.waiters.append({Pick(codes), QStringLiteral("GARCOM %1").arg(room.waiters.size() + 1)});
        }
        // Zero to twelve items with ids from 1. A braced initialiser evaluates its elements left
        // to right, so the random draws below always come in the same order.
        for (int id = 1, count = Below(13); id <= count; ++id) {
            Room::Item item{id,
                            Maybe(MesaFor(room)),
                            Maybe(VendFor(room)),
                            Maybe(QString::number(Below(7))),
                            Below(8) == 0 ? QStringLiteral("7") : QStringLiteral("9"),
                            Pick(NamePool),
                            Below(2) ? QStringLiteral("1") : QStringLiteral("1.5"),
                            Below(3) ? QStringLiteral("** Sem complemento **") : QStringLiteral("sem cebola")};
            room.items << item;
            // About one item in four gets a complement row.
            if (Below(4) == 0)
                room.complements.append({id, QStringLiteral("Complemento %1").arg(id)});
        }
        // Selector 0 always says not to print, while selectors 1 to 4 are drawn.
        room.destinations[0] = QStringLiteral("Nao Imprimir");
        for (int selector = 1; selector <= 4; ++selector)
            room.destinations[selector] = Pick(DestinationPool);
        // The pool includes a negative value and one that is not a number.
        room.feedLines = Pick({"0", "1", "-1", "x"});
        // An empty value leaves no pedido.INI, and "abc" gives one that cannot be read as a
        // number.
        room.orderCounter = Pick({"", "41", "abc"});
        room.itemGenerator = Below(2) * 100;
        return room;
    }

private:
    // Mostly the key of one of the room's tables (cut to the column's ten
    // characters), so that many items are relayed.
    QString MesaFor(const Room &room)
    {
        // Two times in three, when the room has tables, this is the key of one of them. Otherwise
        // it is drawn from MesaPool.
        return room.tables.isEmpty() || Below(3) == 0 ? Pick(MesaPool) : TableKey(Pick(room.tables)).left(10);
    }
    // Mostly the code of one of the room's waiters, when it is a number.
    QString VendFor(const Room &room)
    {
        bool number = false;
        // toInt fails on codes such as "4.6" or "99999999999" (too large for an int), leaving
        // number false.
        const int code = room.waiters.isEmpty() ? 0
                                                : room.waiters[Below(int(room.waiters.size()))].first.toInt(&number);
        // The fallback is a number from -1 to 6, which may or may not match a waiter.
        return number && Below(4) != 0 ? QString::number(code) : QString::number(Below(8) - 1);
    }

    // The bound must be at least 1, since the range is 0 to bound - 1. Every pool is non-empty,
    // and the waiter pick is guarded by isEmpty.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
    QString Pick(const QStringList &pool) { return pool[Below(int(pool.size()))]; }
    // About one value in twelve becomes NULL.
    std::optional<QString> Maybe(const QString &value) { return Below(12) == 0 ? std::nullopt : std::optional(value); }

    std::mt19937 random_;
    bool textCodes_;
};

// Quotes a value for SQL, or gives null for an empty optional.
QString Literal(const std::optional<QString> &value)
{
    return value ? QuoteSql(*value) : QStringLiteral("null");
}

// Everything a cycle leaves behind, ids and times included (the generators
// start alike and the clock is fixed).
struct Outcome {
    // Statement counts are not compared, only summed in sameEffects, because the two walks are
    // expected to differ there.
    QStringList errors, skipped, timer, tickets, ports, counter, mainItems, monitor, handheld, generators;
    long long statements = 0;

    // Returns the first part that differs, with both sides' lines, or an empty string when all
    // parts match. It is called on the reference outcome.
    QString Difference(const Outcome &other) const
    {
        const std::pair<const char *, QStringList Outcome::*> parts[] = {{"errors", &Outcome::errors},
                                                                         {"skipped", &Outcome::skipped},
                                                                         {"timer", &Outcome::timer},
                                                                         {"tickets", &Outcome::tickets},
                                                                         {"ports", &Outcome::ports},
                                                                         {"counter", &Outcome::counter},
                                                                         {"main mesa", &Outcome::mainItems},
                                                                         {"cozinha2", &Outcome::monitor},
                                                                         {"handheld mesa", &Outcome::handheld},
                                                                         {"generators", &Outcome::generators}};
        for (const auto &[name, part] : parts) {
            if (this->*part != other.*part)
                return QStringLiteral("%1 differ:\nreference:\n%2\npending walk:\n%3")
                    .arg(name, (this->*part).join('\n'), (other.*part).join('\n'));
        }
        return {};
    }
};

// One installation folder with its two databases, walking one way.
class Side {
public:
    // Only the reference side replaces the kitchen walk with WalkTicketGroups; the other keeps the
    // fixture's pending-items walk.
    Side(bool referenceWalk, bool textCodes)
    {
        if (referenceWalk)
            relay.cycle.SetKitchenWalk(WalkTicketGroups);
        relay.printers.names = {QStringLiteral("COZINHA")};
        if (textCodes) {
            // Recreating vendedor with a varchar code lets the text forms in TextCodes be stored
            // as they are.
            relay.Main(QStringLiteral("drop table vendedor"));
            relay.Main(QStringLiteral("create table vendedor (codigo varchar(12), nome varchar(40))"));
        }
    }

    void Load(const Room &room)
    {
        // Clearing the tables and resetting COZINHA2 before each case keeps ids and generator
        // values equal on both sides.
        for (const char *sql : {"delete from cabmesa", "delete from vendedor", "delete from mesa",
                                "delete from cozinha2", "set generator COZINHA2 to 0"})
            relay.Main(QString::fromLatin1(sql));
        relay.Main(QStringLiteral("set generator MESA to %1").arg(room.itemGenerator));
        relay.Handheld(QStringLiteral("delete from mesa"));
        relay.Handheld(QStringLiteral("delete from complemento"));
        for (const QString &mesa : room.tables)
            relay.OpenTable(mesa);
        for (const auto &[code, name] : room.waiters)
            relay.Main("insert into vendedor (codigo, nome) values (" + QuoteSql(code) + "," + QuoteSql(name) + ")");
        for (const Room::Item &item : room.items) {
            relay.Handheld("insert into mesa (id,mesa,vend,imp,cozinha,nomep,quant,codigo,valor,texto) values ("
                           + QStringList{QString::number(item.id), Literal(item.mesa), Literal(item.vend),
                                         Literal(item.imp), QuoteSql(item.cozinha), QuoteSql(item.nomep),
                                         QuoteSql(item.quant), QuoteSql("X" + QString::number(item.id)),
                                         QuoteSql("12.5"), QuoteSql(item.texto)}
                                 .join(',')
                           + ")");
        }
        for (const auto &[id, text] : room.complements)
            relay.Handheld(QStringLiteral("insert into complemento (idmesa, complemento) values (%1, %2)")
                               .arg(id)
                               .arg(QuoteSql(text)));

        // The previous case's counter file is removed so that it cannot carry over.
        QFile::remove(CounterPath());
        if (!room.orderCounter.isEmpty())
            WriteBytes(CounterPath(), room.orderCounter.toLatin1() + "\r\n");
        relay.settings.destinations = room.destinations;
        relay.settings.feedLines = room.feedLines;
        // Each selector gets its own port file, removed first so that only this cycle's output is
        // read back.
        for (int selector = 1; selector <= 4; ++selector) {
            relay.settings.portPaths[selector] = PortPath(selector);
            QFile::remove(PortPath(selector));
        }
        // The recordings are reset so that each Outcome holds only its own cycle.
        relay.status.errors.clear();
        relay.timer.calls.clear();
        relay.viewer.shown.clear();
        relay.printers.jobs.clear();
    }

    Outcome Run()
    {
        Outcome outcome;
        // Statement counters run on across cases, so only the difference over this cycle is kept.
        const long long before = Statements();
        skippedGroups.clear();
        // The handler is installed only around the cycle, and the previous one is put back right
        // after.
        const QtMessageHandler previous = qInstallMessageHandler(RecordSkippedGroup);
        relay.cycle.Run();
        qInstallMessageHandler(previous);
        outcome.skipped = skippedGroups;
        outcome.statements = Statements() - before;
        outcome.errors = relay.status.errors;
        outcome.timer = relay.timer.calls;
        // Viewer tickets and printer jobs go into one list, each tagged with where it went and its
        // size.
        for (const PrintBuffer &shown : relay.viewer.shown)
            outcome.tickets << "viewer " + QString::number(shown.fontSize) + "\n" + shown.lines.join('\n');
        for (const RecordingPrinters::Job &job : relay.printers.jobs)
            outcome.tickets << job.printer + " " + QString::number(job.pointSize) + "\n" + job.lines.join('\n');
        for (int selector = 1; selector <= 4; ++selector)
            outcome.ports << QString::fromLatin1(ReadBytes(PortPath(selector)));
        outcome.counter << QString::fromLatin1(ReadBytes(CounterPath()));
        outcome.mainItems = relay.MainRows(QStringLiteral("select * from mesa order by id"));
        outcome.monitor = relay.MainRows(QStringLiteral("select * from cozinha2 order by id"));
        outcome.handheld = relay.HandheldRows(QStringLiteral("select * from mesa order by id"));
        // gen_id with an increment of 0 reads both generators without moving them, and
        // rdb$database gives exactly one row.
        outcome.generators = relay.MainRows(
            QStringLiteral("select gen_id(MESA, 0), gen_id(COZINHA2, 0) from rdb$database"));
        return outcome;
    }

private:
    long long Statements() const
    {
        // Both connections are counted, so the total covers work on the main and handheld
        // databases.
        return relay.datasets.Logon.StatementCount() + relay.datasets.LogonP.StatementCount();
    }
    QString CounterPath() const { return relay.root.Bares(QStringLiteral("pedido.INI")); }
    QString PortPath(int selector) const { return relay.root.Root() + QStringLiteral("/porta%1.txt").arg(selector); }

    RelayFixture relay;
};

} // namespace

class TestWalkEquivalence : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void sameEffects_data()
    {
        QTest::addColumn<bool>("textCodes");
        QTest::addColumn<unsigned>("firstSeed");
        QTest::addColumn<int>("cases");
        QTest::addRow("integer waiter codes") << false << 1000u << 170;
        QTest::addRow("text waiter codes") << true << 5000u << 170;
    }
    void sameEffects()
    {
        QFETCH(bool, textCodes);
        QFETCH(unsigned, firstSeed);
        QFETCH(int, cases);
        // Each side owns its own fixture, folder and databases, so running one cannot change what
        // the other reads.
        Side reference(true, textCodes);
        Side pending(false, textCodes);
        int withTickets = 0, withMonitorRows = 0, withErrors = 0;
        long long referenceStatements = 0, pendingStatements = 0;

        for (unsigned seed = firstSeed; seed < firstSeed + unsigned(cases); ++seed) {
            // Both sides load the same room, and the reference runs first.
            const Room room = Generator(seed, textCodes).Next();
            reference.Load(room);
            pending.Load(room);
            const Outcome expected = reference.Run();
            const Outcome actual = pending.Run();
            const QString difference = expected.Difference(actual);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(QStringLiteral("seed %1\n%2\n%3").arg(seed).arg(room.Describe(), difference)));

            // A case counts as having tickets when rows reached the main mesa table.
            withTickets += !expected.mainItems.isEmpty();
            withMonitorRows += !expected.monitor.isEmpty();
            withErrors += !expected.errors.isEmpty() || !expected.skipped.isEmpty();
            referenceStatements += expected.statements;
            pendingStatements += actual.statements;
        }
        qInfo("%d cases: %d with tickets, %d with monitor rows, %d with errors; %lld statements against %lld", cases,
              withTickets, withMonitorRows, withErrors, pendingStatements, referenceStatements);
        // The rooms must reach what the comparison is about.
        QVERIFY2(withTickets > cases / 3, qPrintable(QString::number(withTickets)));
        // At least a tenth of the cases must write monitor rows.
        QVERIFY2(withMonitorRows > cases / 10, qPrintable(QString::number(withMonitorRows)));
        // Only text codes are expected to make groups that cannot be read, so three such cases are
        // required there.
        if (textCodes)
            QVERIFY2(withErrors >= 3, qPrintable(QString::number(withErrors)));
        // Over all cases, the pending walk must use fewer than half the reference walk's
        // statements.
        QVERIFY2(pendingStatements * 2 < referenceStatements,
                 qPrintable(QStringLiteral("%1 against %2").arg(pendingStatements).arg(referenceStatements)));
    }
};

QTEST_GUILESS_MAIN(TestWalkEquivalence)
#include "test_walk_equivalence.moc"
