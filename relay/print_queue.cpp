/*
 * Keeps tickets in FILA_IMPRESSAO until their destination takes them. Jobs are written in three
 * ways: in the caller's transaction, in a guarded statement of their own, or already claimed for
 * the delivery right after commit. DeliverPrintQueue checks failed-over primaries and gathers the
 * relay's jobs oldest first. It passes each job through QueueDelivery, which claims, sends or
 * follows it and batches the outcomes for one write at Finish. The relay flags
 * printQueueMayHoldJobs and printQueueChanged carry between calls whether the queue must be read
 * and whether it changed. The summary, discard and reprint functions act on one destination's rows
 * for the queue window.
 */
#include "relay/print_queue.h"

#include "config/fixed_choices.h"
#include "db/sql_text.h"
#include "print/print_log.h"
#include "print/printer_check.h"
#include "relay/queue_outcomes.h"

#include <QSet>

namespace vantro {

namespace {

// ESTADO as bound to a statement.
const QString Waiting = kQueueStates.Text(QueueState::Waiting);
const QString AtPrinter = kQueueStates.Text(QueueState::AtPrinter);
const QString Printed = kQueueStates.Text(QueueState::Printed);

// TIPO: who queued the job.
QString TypeText(Sender sender)
{
    // Every sender other than Bill, the kitchen included, is stored as C.
    return sender == Sender::Bill ? QStringLiteral("B") : QStringLiteral("C");
}

// A failed-over primary is asked whether it answers at most this long per cycle.
constexpr std::chrono::milliseconds kPrimaryCheckLimit{1000};

// ORIGEM is bound as text decoded from the owner's UTF-8 bytes.
QVariant Owner(const QByteArray &owner)
{
    return QString::fromUtf8(owner);
}

// One destination's rows: its two values follow those of the marks before.
const QString SameDestination = QStringLiteral(" and DESTINO = ? and PORTA = ?");

// How a send ended; a destination that failed keeps its later jobs waiting.
enum class Outcome { Taken, FailedNothingSent, FailedCopyMayExist, Skipped };

// Sends jobs and notes what became of them; the rows learn it in one
// statement once the sends are done (Finish). A claim, where a job needs
// one, is written on its own before its send.
class QueueDelivery {
public:
    // Claims, text reads and the final outcome write all run autocommit on the logon connection,
    // outside any transaction of the cycle.
    explicit QueueDelivery(CycleContext &context) : context_(context), main_(context.datasets.Logon) {}

    // Jobs a printer has and that are followed again next time.
    int AtPrinters() const { return atPrinters_; }

    // A job already at a printer is only followed. A refused target fails untried. A job whose row
    // vanished counts as taken. Any other job is claimed, sent, and its result noted for Finish.
    Outcome Send(QueuedJob &job)
    {
        // A printer job that failed returns FailedCopyMayExist, so the destination's later jobs
        // wait behind it this cycle.
        if (job.state == QueueState::AtPrinter)
            return Follow(job) ? Outcome::Taken : Outcome::FailedCopyMayExist;
        // Logged once when the relay took the settings; never tried, so never a reprint.
        if (job.target.Refused()) {
            job.error = job.target.refusal;
            outcomes_.Note(job);
            return Outcome::FailedNothingSent;
        }
        // Jobs read by ReadQueue carry no text and fetch it here, only when about to be sent;
        // claimed jobs already hold theirs.
        if (!job.buffer && !ReadText(job))
            return Outcome::Taken; // gone meanwhile: discarded from the window
        // Counting the attempt and recording that a copy may come out is
        // durable before the send: should the program stop while sending,
        // the next send is a reprint. A job queued in this cycle's
        // transaction holds that claim already, for the route it was queued
        // for; a failure that sent nothing takes it back.
        if (job.claimedRoute != job.RouteKey() && !Claim(job))
            return Outcome::Taken;
        // With the claim now used by this attempt, Unclaim has nothing to take back for this job.
        job.claimedRoute.reset();
        // Claim wrote attempts+1 to the row, so the count here matches it. For example, 2 becomes
        // TENTATIVAS 3 and rowAttempts 3.
        ++job.attempts;
        // Read before the send, since a successful send sets copyMayExist for any later attempt.
        const bool reprint = job.copyMayExist;
        PrintBuffer buffer = *job.buffer;
        if (reprint)
            buffer.lines.prepend(ReprintLine);
        // On a backup the ticket starts with BackupLine, then "Principal: " and the primary, then
        // the reprint line if any, then the text.
        if (!job.standsFor.isEmpty())
            buffer.lines = QStringList{BackupLine, QStringLiteral("Principal: ") + job.standsFor} + buffer.lines;
        Delivery sent;
        try {
            sent = SendToDestination(job.target, buffer, job.sender, context_.printers, context_.viewer);
        } catch (const PrintError &error) {
            // The flag only ever turns on: an earlier attempt that may have printed keeps the next
            // send marked even if this one printed nothing.
            job.copyMayExist = job.copyMayExist || error.MayHavePrinted();
            job.error = QString::fromUtf8(error.what());
            outcomes_.Note(job);
            qCWarning(lcPrint).noquote() << job.Describe() << "- falhou, fica na fila:" << job.error
                                         << (job.copyMayExist ? "(pode ter saído: reenvio marcado)"
                                                              : "(nada impresso)");
            // The result follows this attempt's error alone. A job marked from before can still
            // fail as NothingSent, which lets its selector fail over at once.
            return error.MayHavePrinted() ? Outcome::FailedCopyMayExist : Outcome::FailedNothingSent;
        }
        context_.relay.Step(RelayStep::TicketSent);
        job.copyMayExist = true; // it went out: a later send is a reprint
        if (!sent.warning.isEmpty())
            qCWarning(lcPrint).noquote() << job.Describe() << "-" << sent.warning;
        // An empty warning clears the error a previous failed attempt left.
        job.error = sent.warning;
        // A positive job id is a print system job to follow next cycle. Otherwise the destination
        // took the ticket outright and it is done.
        if (sent.job > 0) {
            job.state = QueueState::AtPrinter;
            job.printer = sent.printer;
            job.job = sent.job;
            outcomes_.Note(job);
            qCInfo(lcPrint).noquote() << job.Describe() << "- aceito pela impressora" << sent.printer << "trabalho"
                                      << sent.job << (reprint ? "(reimpressão)" : "");
            // Jobs at printers keep printQueueMayHoldJobs set after this delivery, so they are
            // followed again.
            ++atPrinters_;
            return Outcome::Taken;
        }
        MarkPrinted(job, reprint);
        return Outcome::Taken;
    }

    // A claim written with the job that no attempt used is taken back.
    void Unclaim(const QueuedJob &job)
    {
        // claimedRoute is still set only when no attempt used the claim: the job was skipped or
        // routed elsewhere than where it was claimed.
        if (job.claimedRoute)
            outcomes_.Note(job);
    }

    // Writes what the sends did; also when a send failed on the database,
    // so what went out is not sent again.
    void Finish()
    {
        // With nothing noted, no statement runs and printQueueChanged stays as it was.
        if (outcomes_.Empty())
            return;
        outcomes_.Write(main_, context_.relay.owner);
        context_.relay.printQueueChanged = true;
    }

private:
    // The text is split on '\n', undoing JobText's join: "A\nB" gives lines A and B, and an empty
    // text gives one empty line.
    bool ReadText(QueuedJob &job)
    {
        Query text(main_, Autocommit, QStringLiteral("FilaImpressao"));
        text.KeepPrepared();
        text.Reopen(QStringLiteral("select FONTE, TAMANHO, TEXTO from FILA_IMPRESSAO where ID = ?"), {job.id});
        if (text.Eof())
            return false;
        PrintBuffer buffer;
        buffer.fontFamily = text.FieldByName(QStringLiteral("FONTE")).AsText();
        buffer.fontSize = int(text.FieldByName(QStringLiteral("TAMANHO")).AsInteger());
        buffer.lines = text.FieldByName(QStringLiteral("TEXTO")).AsText().split(QLatin1Char('\n'));
        job.buffer = std::move(buffer);
        return true;
    }

    // False when another delivery took the job first.
    bool Claim(QueuedJob &job)
    {
        // The update takes the row only if it is still waiting with the attempt count this relay
        // read. A rival delivery that claimed first has raised TENTATIVAS, so this one changes no
        // row and gives up.
        Query claim(main_, Autocommit, QStringLiteral("FilaImpressao"));
        claim.KeepPrepared();
        claim.SetSql(
            QStringLiteral("update FILA_IMPRESSAO set TENTATIVAS = ?, COPIA_POSSIVEL = ?, RESERVA = ?, DESTINO = ?, "
                           "PORTA = ? where ID = ? and ESTADO = ? and TENTATIVAS = ?"));
        // COPIA_POSSIVEL is set before the send so a stop mid-send makes the next send a reprint.
        // RESERVA is null on the primary, and DESTINO and PORTA record the route chosen now.
        claim.Bind({job.attempts + 1, FlagText(true), job.standsFor.isEmpty() ? QVariant() : QVariant(job.standsFor),
                    job.destination, job.portPath, job.id, Waiting, job.rowAttempts});
        if (claim.ExecuteCountingRows() != 1)
            return false;
        job.rowAttempts = job.attempts + 1;
        context_.relay.printQueueChanged = true;
        return true;
    }

    bool Follow(QueuedJob &job)
    {
        // Printed ends the job. Failed puts it back to waiting with the reason, to be sent again
        // and blocking its destination. Waiting leaves it at the printer, showing the reason only
        // while the printer is stopped.
        const PrintSystem::JobState state = context_.printers.Follow(job.printer, job.job);
        switch (state.phase) {
        case PrintSystem::JobState::Phase::Printed:
            job.error.clear();
            MarkPrinted(job, false); // logged as a reprint when the printer took it
            return true;
        case PrintSystem::JobState::Phase::Failed:
            job.state = QueueState::Waiting;
            job.error = state.reason;
            outcomes_.Note(job);
            qCWarning(lcPrint).noquote() << job.Describe() << "- falhou na impressora:" << state.reason;
            return false;
        case PrintSystem::JobState::Phase::Waiting:
            job.error = state.printerStopped ? state.reason : QString();
            outcomes_.Note(job);
            ++atPrinters_;
            return true;
        }
        // Any phase outside the three handled counts as taken, leaving the job at the printer.
        return true;
    }

    void MarkPrinted(QueuedJob &job, bool reprint)
    {
        job.state = QueueState::Printed;
        job.printed = true;
        outcomes_.Note(job);
        qCInfo(lcPrint).noquote() << job.Describe() << "- entregue" << (reprint ? "(reimpressão)" : "");
    }

    CycleContext &context_;
    Connection &main_;
    QueueOutcomes outcomes_;
    int atPrinters_ = 0;
};

// Lines are stored joined by '\n'; ReadText splits them back.
QString JobText(const PrintJob &job)
{
    return job.buffer.lines.join(QLatin1Char('\n'));
}

} // namespace

// Only when Sends accepts the destination and sender. The row goes in waiting, with attempts and
// the copy flag left to the table's defaults.
void EnqueuePrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job)
{
    if (!Sends(job.destination, job.sender))
        return;
    inTransaction.Run(QStringLiteral("insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, "
                                     "MESA, FONTE, TAMANHO, TEXTO, ESTADO) values (?,?,?,?,?,?,?,?,?,?,?)"),
                      {Owner(context.relay.owner), TypeText(job.sender), job.selector, job.destination.text,
                       job.destination.portText, job.orderNumber, job.table, job.buffer.fontFamily, job.buffer.fontSize,
                       JobText(job), Waiting});
    // Set before the transaction commits. If it rolls back, the next delivery reads the queue,
    // finds nothing and clears the flag again.
    context.relay.printQueueMayHoldJobs = true;
    context.relay.printQueueChanged = true;
}

// Runs as one execute block. The guard's update runs first and sets QUEUED to its row count, and
// the insert runs only when that count is 1. Without a guard QUEUED stays 1 and the insert always
// runs.
bool EnqueuePrintJobFor(Connection &main, const QByteArray &owner, const PrintJob &job,
                        const std::optional<PrintQueueGuard> &guard)
{
    if (!Sends(job.destination, job.sender))
        return false;
    QStringList parameters;
    QVariantList values;
    if (guard) {
        for (const PrintQueueGuard::Value &value : guard->values) {
            // The guard's declarations come first, and their values are appended in the same
            // order, so each mark meets its value. For example, a value named X of type integer
            // declares "X integer = ?".
            parameters << value.name + QLatin1Char(' ') + value.type + QStringLiteral(" = ?");
            values << value.value;
        }
    }
    parameters << QStringLiteral("ORIGEM type of column FILA_IMPRESSAO.ORIGEM = ?, TIPO type of column "
                                 "FILA_IMPRESSAO.TIPO = ?, SELETOR integer = ?, DESTINO type of column "
                                 "FILA_IMPRESSAO.DESTINO = ?, PORTA type of column FILA_IMPRESSAO.PORTA = ?, PEDIDO "
                                 "type of column FILA_IMPRESSAO.PEDIDO = ?, MESA type of column FILA_IMPRESSAO.MESA = "
                                 "?, FONTE type of column FILA_IMPRESSAO.FONTE = ?, TAMANHO integer = ?, TEXTO blob "
                                 "sub_type text = ?, ESTADO type of column FILA_IMPRESSAO.ESTADO = ?");
    values << Owner(owner) << TypeText(job.sender) << job.selector << job.destination.text << job.destination.portText
           << job.orderNumber << job.table << job.buffer.fontFamily << job.buffer.fontSize << JobText(job) << Waiting;
    Query insert(main, Autocommit, QStringLiteral("FilaImpressao"));
    insert.KeepPrepared();
    // %2 is empty without a guard, leaving only the assignment QUEUED = 1 before the insert.
    insert.Reopen(QStringLiteral("execute block (%1) returns (QUEUED integer) as begin QUEUED = 1; %2"
                                 "if (QUEUED = 1) then insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, "
                                 "PORTA, PEDIDO, MESA, FONTE, TAMANHO, TEXTO, ESTADO) values (:ORIGEM, :TIPO, "
                                 ":SELETOR, :DESTINO, :PORTA, :PEDIDO, :MESA, :FONTE, :TAMANHO, :TEXTO, :ESTADO); "
                                 "suspend; end")
                      .arg(parameters.join(QStringLiteral(", ")),
                           guard ? guard->update + QStringLiteral("; QUEUED = row_count; ") : QString()),
                  values);
    // The suspend returns one row holding QUEUED; the job was queued only when it is 1.
    const bool queued = insert.FieldByName(QStringLiteral("QUEUED")).AsInteger() == 1;
    insert.Close();
    return queued;
}

std::optional<ClaimedPrintJob> EnqueueClaimedPrintJob(CycleContext &context, Query &inTransaction, const PrintJob &job)
{
    if (!Sends(job.destination, job.sender))
        return std::nullopt;
    // A refused destination gets a plain waiting row, never claimed, so no attempt is counted for
    // it.
    if (job.destination.Refused()) {
        EnqueuePrintJob(context, inTransaction, job); // waits, never tried, until the selector is corrected
        return std::nullopt;
    }
    ClaimedPrintJob claimed{0, job, job.destination, {}};
    // Routing goes through QueuedJob::Route with the current failover state, as delivery does, so
    // the target claimed is the one the send uses.
    QueuedJob routed(claimed);
    routed.Route(context.routing, context.relay.printFailover);
    claimed.target = routed.target;
    claimed.standsFor = routed.standsFor;
    // The claim travels with the job: its transaction commits it, and only
    // the delivery right after that commit sends it. So a stop anywhere
    // after the commit, the send included, leaves a job that is sent again
    // marked, as a claim of its own before the send would; without the
    // statement that claim costs before every ticket.
    inTransaction.Reopen(
        QStringLiteral(
            "execute block (ORIGEM type of column FILA_IMPRESSAO.ORIGEM = ?, "
            "TIPO type of column FILA_IMPRESSAO.TIPO = ?, SELETOR integer = ?, "
            "DESTINO type of column FILA_IMPRESSAO.DESTINO = ?, PORTA type of column FILA_IMPRESSAO.PORTA = ?, "
            "RESERVA type of column FILA_IMPRESSAO.RESERVA = ?, PEDIDO type of column FILA_IMPRESSAO.PEDIDO = ?, "
            "MESA type of column FILA_IMPRESSAO.MESA = ?, FONTE type of column FILA_IMPRESSAO.FONTE = ?, "
            "TAMANHO integer = ?, TEXTO blob sub_type text = ?, ESTADO type of column FILA_IMPRESSAO.ESTADO = ?, "
            "COPIA type of column FILA_IMPRESSAO.COPIA_POSSIVEL = ?) returns (ID integer) as begin "
            "insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, RESERVA, PEDIDO, MESA, FONTE, "
            "TAMANHO, TEXTO, ESTADO, TENTATIVAS, COPIA_POSSIVEL) values (:ORIGEM, :TIPO, :SELETOR, :DESTINO, "
            ":PORTA, :RESERVA, :PEDIDO, :MESA, :FONTE, :TAMANHO, :TEXTO, :ESTADO, 1, :COPIA) returning ID "
            "into :ID; suspend; end"),
        {Owner(context.relay.owner), TypeText(job.sender), job.selector, claimed.target.text, claimed.target.portText,
         claimed.standsFor.isEmpty() ? QVariant() : QVariant(claimed.standsFor), job.orderNumber, job.table,
         job.buffer.fontFamily, job.buffer.fontSize, JobText(job), Waiting, FlagText(true)});
    // The id comes from the insert's returning clause and lets ReadQueue match this row to the
    // claimed values.
    claimed.id = int(inTransaction.FieldByName(QStringLiteral("ID")).AsInteger());
    inTransaction.Close();
    // printQueueMayHoldJobs is not set: the caller hands this job to DeliverPrintQueue directly.
    context.relay.printQueueChanged = true;
    return claimed;
}

namespace {

// A failed-over selector goes back to its primary once the primary answers.
void CheckFailedPrimaries(const Routing &routing, PrintFailover &failover)
{
    // Only selectors on their backup are checked; OnBackup is false outside 0 to 4.
    for (int selector = 0; selector < int(routing.destinations.size()); ++selector) {
        if (!failover.OnBackup(selector))
            continue;
        const Destination &primary = routing.destinations[std::size_t(selector)];
        if (!CheckDestination(primary, kPrimaryCheckLimit).answers)
            continue;
        // Only the state resets. Jobs already sent to the backup stay done, and waiting ones take
        // the primary when routed at their send.
        failover.BackToPrimary(selector);
        qCInfo(lcPrint).noquote() << QStringLiteral("destino \"%1\" responde de novo: novos cupons voltam para ele")
                                         .arg(primary.port ? primary.port->Display() : primary.text);
    }
}

// This relay's waiting jobs and those at printers, oldest first, without
// their texts: only those sent need them. Jobs just queued come with theirs.
std::vector<QueuedJob> ReadQueue(CycleContext &context, const std::vector<ClaimedPrintJob> &claimed)
{
    // Only rows of this owner that wait or sit at a printer, in ascending ID order. A row matching
    // a claimed id is built from the claimed values, text and route included.
    Query waiting(context.datasets.Logon, Autocommit, QStringLiteral("FilaImpressao"));
    waiting.KeepPrepared();
    waiting.Reopen(QStringLiteral("select ID, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, MESA, ESTADO, IMPRESSORA, "
                                  "TRABALHO, TENTATIVAS, COPIA_POSSIVEL, RESERVA, ERRO from FILA_IMPRESSAO where "
                                  "ORIGEM = ? and ESTADO in (?, ?) order by ID"),
                   {Owner(context.relay.owner), Waiting, AtPrinter});
    std::vector<QueuedJob> jobs;
    for (; !waiting.Eof(); waiting.Next()) {
        const int id = int(waiting.FieldByName(QStringLiteral("ID")).AsInteger());
        // A linear search per row, over the claimed jobs of this cycle.
        const auto held = std::find_if(claimed.begin(), claimed.end(),
                                       [id](const ClaimedPrintJob &c) { return c.id == id; });
        if (held != claimed.end())
            jobs.emplace_back(*held);
        else
            jobs.emplace_back(waiting);
    }
    return jobs;
}

} // namespace

void DeliverPrintQueue(CycleContext &context, const std::vector<ClaimedPrintJob> &claimed)
{
    context.relay.WatchPrinters(context.routing);
    // Only jobs left from before need the queue read.
    const bool readQueue = context.relay.printQueueMayHoldJobs;
    // With nothing from before and nothing claimed, the function returns before checking
    // primaries, so a failed-over selector returns to its primary only in a cycle that has work.
    if (!readQueue && claimed.empty())
        return;
    PrintFailover &failover = context.relay.printFailover;
    CheckFailedPrimaries(context.routing, failover);
    std::vector<QueuedJob> jobs;
    // Without a read, only the claimed jobs are sent, in the order given.
    if (readQueue)
        jobs = ReadQueue(context, claimed);
    else
        for (const ClaimedPrintJob &job : claimed)
            jobs.emplace_back(job);

    QueueDelivery delivery(context);
    // Keys of the routes that failed this cycle; later jobs with the same key are skipped so they
    // keep their order.
    QSet<QString> failed;
    int left = 0;
    // Waiting jobs are routed at every send, so a second send after PrimaryFailed picks the
    // backup. Jobs at a printer keep their printer.
    const auto send = [&](QueuedJob &job) {
        if (job.state == QueueState::Waiting)
            job.Route(context.routing, failover);
        // Checked after Route, on the key the job has once routed.
        if (failed.contains(job.Key()))
            return Outcome::Skipped;
        const Outcome outcome = delivery.Send(job);
        if (outcome != Outcome::Taken)
            failed.insert(job.Key());
        return outcome;
    };
    try {
        for (QueuedJob &job : jobs) {
            // Taken before the send, which may move the job to AtPrinter or Printed.
            const bool waited = job.state == QueueState::Waiting;
            Outcome outcome = send(job);
            // Only a job that waited and was routed to its primary, with no standsFor, counts
            // toward the selector's streak.
            const bool onPrimary = waited && job.standsFor.isEmpty();
            if (onPrimary && outcome == Outcome::Taken)
                failover.PrimaryTook(job.selector);
            // The primary failing now sends this job, and those after it, to the backup.
            if (onPrimary && (outcome == Outcome::FailedNothingSent || outcome == Outcome::FailedCopyMayExist)
                && job.HasBackup(context.routing)
                && failover.PrimaryFailed(job.selector, outcome == Outcome::FailedNothingSent,
                                          context.routing.failoverAfter, PrintFailover::Clock::now())) {
                // Captured before the resend, which routes the job to the backup.
                const QString primary = job.Where();
                outcome = send(job);
                qCWarning(lcPrint).noquote()
                    << QStringLiteral("destino \"%1\" falhou: cupons vão para a reserva \"%2\"")
                           .arg(primary, job.Where());
            }
            // Skipped jobs count too, so the queue is read again next delivery.
            if (outcome != Outcome::Taken)
                ++left;
            // Runs after every job, whatever its outcome.
            delivery.Unclaim(job);
        }
    } catch (...) {
        try {
            delivery.Finish();
        } catch (const std::exception &error) {
            qCWarning(lcPrint).noquote() << "fila de impressão não pôde registrar os envios:"
                                         << QString::fromUtf8(error.what()).simplified();
        }
        throw;
    }
    delivery.Finish();
    // Jobs at printers count as left, since they are followed next time.
    const bool jobsLeft = left + delivery.AtPrinters() > 0;
    // With the queue unread and every claimed job taken, the flag keeps its value. For example,
    // two claimed jobs with one failing set it, and the next delivery reads the queue.
    if (readQueue || jobsLeft)
        context.relay.printQueueMayHoldJobs = jobsLeft;
}

namespace {

// Finds the entry for a destination and port or appends one, keeping first-seen order. The
// reference is valid only until the next append.
QueuedDestination &EntryFor(std::vector<QueuedDestination> &summary, const QString &destination,
                            const QString &portPath)
{
    auto it = std::find_if(summary.begin(), summary.end(), [&](const QueuedDestination &d) {
        return d.destination == destination && d.portPath == portPath;
    });
    if (it != summary.end())
        return *it;
    QueuedDestination &entry = summary.emplace_back();
    entry.destination = destination;
    entry.portPath = portPath;
    return entry;
}

} // namespace

// One entry per destination and port, in ID order. Printed rows set hasLast, and every other row,
// at a printer or waiting, counts as waiting.
std::vector<QueuedDestination> PrintQueueSummary(Connection &main, const QByteArray &owner,
                                                 const PrinterMonitor *monitor)
{
    Query rows(main, Autocommit, QStringLiteral("FilaImpressao"));
    rows.SetSql(QStringLiteral(
        "select DESTINO, PORTA, ESTADO, ERRO, RESERVA from FILA_IMPRESSAO where ORIGEM = ? order by ID"));
    rows.Bind({Owner(owner)});
    rows.Open();
    std::vector<QueuedDestination> summary;
    for (; !rows.Eof(); rows.Next()) {
        const QString destination = rows.FieldByName(QStringLiteral("DESTINO")).AsText();
        const QString portPath = rows.FieldByName(QStringLiteral("PORTA")).AsText();
        QueuedDestination &entry = EntryFor(summary, destination, portPath);
        const bool printed = kQueueStates.Find(rows.FieldByName(QStringLiteral("ESTADO")).AsText())
                             == QueueState::Printed;
        if (printed) {
            entry.hasLast = true;
        } else {
            ++entry.waiting;
        }
        const QString error = rows.FieldByName(QStringLiteral("ERRO")).AsText();
        // A printed row replaces lastError even when its error is empty. So a row waiting with
        // error "x" followed by a printed row with none leaves lastError empty.
        if (!error.isEmpty() || printed)
            entry.lastError = error;
        // The last row of the destination decides standsFor.
        entry.standsFor = rows.FieldByName(QStringLiteral("RESERVA")).AsText();
    }
    // With no monitor the summary holds queue rows only.
    if (monitor)
        ApplyPrinterStates(summary, monitor->States());
    return summary;
}

void ApplyPrinterStates(std::vector<QueuedDestination> &queue, const PrinterStates &states)
{
    // A monitored destination with no rows gets an entry only when its state is not empty.
    for (auto state = states.begin(); state != states.end(); ++state) {
        const std::pair<QString, QString> parts = PrinterMonitor::KeyParts(state.key());
        const QString &destination = parts.first, &portPath = parts.second;
        const bool listed = std::any_of(queue.begin(), queue.end(), [&](const QueuedDestination &d) {
            return d.destination == destination && d.portPath == portPath;
        });
        if (!listed && state->state.isEmpty())
            continue;
        QueuedDestination &entry = EntryFor(queue, destination, portPath);
        entry.printerState = state->state;
        entry.confirmation = state->confirmation;
    }
}

// Deletes this owner's rows for the destination and port in any state but printed, jobs at a
// printer included. The count is logged even when zero.
int DiscardWaitingJobs(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query discard(main, Autocommit, QStringLiteral("FilaImpressao"));
    discard.SetSql(QStringLiteral("delete from FILA_IMPRESSAO where ORIGEM = ? and ESTADO <> ?") + SameDestination);
    discard.Bind({Owner(owner), Printed, destination, portPath});
    const int discarded = int(discard.ExecuteCountingRows());
    qCWarning(lcPrint).noquote() << QStringLiteral("%1 cupom(ns) descartado(s) do destino \"%2\"%3")
                                        .arg(discarded)
                                        .arg(destination,
                                             portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
    return discarded;
}

// Copies the newest printed row of the destination and port as a new waiting row with TENTATIVAS 1
// and the copy flag set, so it prints with the reprint line. Without a printed row nothing is
// inserted and the result is false.
bool ReprintLastJob(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query copy(main, Autocommit, QStringLiteral("FilaImpressao"));
    copy.SetSql(
        QStringLiteral(
            "insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, MESA, FONTE, "
            "TAMANHO, TEXTO, ESTADO, TENTATIVAS, COPIA_POSSIVEL) select first 1 ORIGEM, TIPO, SELETOR, DESTINO, "
            "PORTA, PEDIDO, MESA, FONTE, TAMANHO, TEXTO, %1, 1, %2 from FILA_IMPRESSAO where ORIGEM = ? "
            "and ESTADO = ?%3 order by ID desc")
            .arg(QuoteSql(Waiting), QuoteSql(FlagText(true)),
                 SameDestination)); // a mark in the select list would have no type
    copy.Bind({Owner(owner), Printed, destination, portPath});
    const bool queued = copy.ExecuteCountingRows() == 1;
    if (queued)
        qCInfo(lcPrint).noquote()
            << QStringLiteral("reimpressão do último cupom do destino \"%1\" pedida").arg(destination);
    return queued;
}

} // namespace vantro
