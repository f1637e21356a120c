/*
 * Checks how each item and bill written during a soak run came out. The anonymous helpers read
 * each source once into a map keyed by item mark or table: the main database, the kitchen monitor
 * table, the handheld database, and the lines of the printed kitchen tickets and receipts. Count
 * then compares every write against those maps and fills a Tally with lost, doubled and reprint
 * counts. Books raises a counter and records the fault text as evidence. Unconfirmed writes that
 * left no trace in any source are skipped.
 */
#include "testkit/soak/tally.h"

#include "db/query.h"
#include "relay/print_queue.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace vantro::soak {

namespace {

// Caps the evidence list only; faults past this many are still counted, just not described.
constexpr int kEvidenceLines = 20;

// Copies of one mark (or one table's receipt) found on paper.
struct Copies {
    // Copies from jobs without the reprint line.
    int plain = 0;
    // Copies from jobs that contain the reprint line.
    int reprinted = 0;
    int Total() const { return plain + reprinted; }
};

// Compiled once as a function-local static. match() finds the first mark anywhere in the text,
// such as "#12-34567", so a second mark on the same line is not counted.
const QRegularExpression &ItemMark()
{
    static const QRegularExpression mark(QStringLiteral("#\\d{2}-\\d{5}"));
    return mark;
}

// A single exact ReprintLine anywhere in the job marks every line of that job as reprinted.
bool IsReprint(const test::EscPosPrinter::Job &job)
{
    return job.lines.contains(ReprintLine);
}

// Each matching line adds one copy, so a job that shows the same mark on two lines counts as two
// copies.
QHash<QString, Copies> MarksOnTickets(const QList<test::EscPosPrinter::Job> &jobs)
{
    QHash<QString, Copies> copies;
    for (const test::EscPosPrinter::Job &job : jobs) {
        const bool reprint = IsReprint(job);
        for (const QString &line : job.lines) {
            const QRegularExpressionMatch match = ItemMark().match(line);
            if (match.hasMatch())
                ++(reprint ? copies[match.captured()].reprinted : copies[match.captured()].plain);
        }
    }
    return copies;
}

QHash<QString, Copies> TablesOnReceipts(const QList<test::EscPosPrinter::Job> &jobs)
{
    // The text after this label, with spaces trimmed, is the table key that WrittenBill::table
    // must equal.
    static const QString label = QStringLiteral("Com/Mesa: ");
    QHash<QString, Copies> copies;
    for (const test::EscPosPrinter::Job &job : jobs) {
        const bool reprint = IsReprint(job);
        for (const QString &line : job.lines)
            if (line.startsWith(label))
                ++(reprint ? copies[line.mid(label.size()).trimmed()].reprinted
                           : copies[line.mid(label.size()).trimmed()].plain);
    }
    return copies;
}

// How often each mark occurs in one column.
QHash<QString, int> MarksInColumn(Connection &connection, const QString &sql)
{
    // The query must return a column named T, as the callers' "as t" aliases do; rows without a
    // mark are ignored.
    QHash<QString, int> counts;
    Query query(connection, Autocommit, QStringLiteral("Tally"));
    query.Reopen(sql);
    for (; !query.Eof(); query.Next()) {
        const QRegularExpressionMatch match = ItemMark().match(query.FieldByName(QStringLiteral("T")).AsText());
        if (match.hasMatch())
            ++counts[match.captured()];
    }
    return counts;
}

QSet<QString> Column(Connection &connection, const QString &sql)
{
    // A set, so duplicate values collapse; callers only test membership.
    QSet<QString> values;
    Query query(connection, Autocommit, QStringLiteral("Tally"));
    query.Reopen(sql);
    for (; !query.Eof(); query.Next())
        values.insert(query.FieldByName(QStringLiteral("T")).AsText().trimmed());
    return values;
}

// Ties a fault counter to the shared evidence list so that each fault is counted and described in
// one call.
class Books {
public:
    explicit Books(Tally &tally) : tally_(tally) {}
    void Lost(int &counter, const QString &what)
    {
        ++counter;
        Note(QStringLiteral("lost: ") + what);
    }
    void Doubled(int &counter, const QString &what)
    {
        ++counter;
        Note(QStringLiteral("doubled: ") + what);
    }

private:
    void Note(const QString &line)
    {
        if (tally_.evidence.size() < kEvidenceLines)
            tally_.evidence << line;
    }
    Tally &tally_;
};

} // namespace

// An item is lost when it has no row in the main database or no copy at its own slot. It is
// doubled when it has more than one row, more than one unmarked copy, or any copy at the other
// printer.
Tally Count(const std::vector<WrittenItem> &items, const std::vector<WrittenBill> &bills, const Printouts &printouts,
            Connection &main, Connection &handheld)
{
    Tally tally;
    Books books(tally);
    const QHash<QString, int> inMain = MarksInColumn(main, QStringLiteral("select texto as t from mesa"));
    const QHash<QString, int> onMonitor = MarksInColumn(main, QStringLiteral("select compl as t from cozinha2"));
    const QHash<QString, int> pending = MarksInColumn(handheld, QStringLiteral(
                                                                    "select texto as t from mesa where cozinha = '9'"));
    // Index 0 holds kitchen printer 1 (slot 1) and index 1 holds printer 2, matching the slot - 1
    // lookup below.
    const QHash<QString, Copies> onTickets[] = {MarksOnTickets(printouts.kitchen1), MarksOnTickets(printouts.kitchen2)};

    for (const WrittenItem &item : items) {
        const int copies = inMain.value(item.mark);
        Copies paper;
        int misrouted = 0;
        // Monitor rows count as unmarked copies only for slot 3; for slots 1 and 2 they are
        // ignored.
        if (item.slot == 3)
            paper.plain = onMonitor.value(item.mark);
        // The printer matching the slot replaces paper, and the other printer adds to misrouted.
        // For slot 3 both printers count as misrouted.
        for (int slot = 1; slot <= 2; ++slot) {
            const Copies found = onTickets[slot - 1].value(item.mark);
            if (slot == item.slot)
                paper = found;
            else
                misrouted += found.Total();
        }
        if (!item.certain) {
            ++tally.unconfirmed;
            // A write that might have failed is dropped only if it appears nowhere: no row, no
            // ticket at either printer, and not pending on the handheld.
            if (copies == 0 && paper.Total() == 0 && misrouted == 0 && !pending.contains(item.mark))
                continue; // never committed: the phone's write failed
        }
        ++tally.items;
        const QString what = QStringLiteral("item %1 (slot %2): %3 in the main database, %4 + %5 reprinted where "
                                            "its slot sends it, %6 elsewhere%7")
                                 .arg(item.mark)
                                 .arg(item.slot)
                                 .arg(copies)
                                 .arg(paper.plain)
                                 .arg(paper.reprinted)
                                 .arg(misrouted)
                                 .arg(pending.contains(item.mark) ? QStringLiteral(", still pending") : QString());
        // Example: 1 row, 1 plain copy and 1 reprinted copy at its slot, nothing elsewhere gives
        // neither lost nor doubled, and reprints rises by 1.
        if (copies == 0 || paper.Total() == 0)
            books.Lost(tally.itemsLost, what);
        else if (copies > 1 || paper.plain > 1 || misrouted > 0)
            books.Doubled(tally.itemsDoubled, what);
        // Copies beyond the first, marked or not; 0 plain + 2 reprinted adds 1.
        tally.reprints += std::max(0, paper.Total() - 1);
    }

    const QHash<QString, Copies> receipts = TablesOnReceipts(printouts.receipts);
    const QSet<QString> requested = Column(handheld, QStringLiteral("select mesa as t from mesa where cozinha = '7'"));
    for (const WrittenBill &bill : bills) {
        const Copies paper = receipts.value(bill.table);
        // As with items, an unconfirmed bill is skipped only when it has no receipt and is not
        // still requested.
        if (!bill.certain) {
            ++tally.unconfirmed;
            if (paper.Total() == 0 && !requested.contains(bill.table))
                continue;
        }
        ++tally.bills;
        const QString what = QStringLiteral("bill of table %1: %2 + %3 reprinted receipt(s)%4")
                                 .arg(bill.table)
                                 .arg(paper.plain)
                                 .arg(paper.reprinted)
                                 .arg(requested.contains(bill.table) ? QStringLiteral(", still requested") : QString());
        // Only unmarked duplicates make a bill doubled; receipts are not checked against the main
        // database.
        if (paper.Total() == 0)
            books.Lost(tally.billsLost, what);
        else if (paper.plain > 1)
            books.Doubled(tally.billsDoubled, what);
        tally.reprints += std::max(0, paper.Total() - 1);
    }
    return tally;
}

} // namespace vantro::soak
