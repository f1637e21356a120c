#include "relay/print_queue.h"

#include "config/fixed_choices.h"
#include "db/sql_text.h"
#include "print/print_log.h"
#include "print/printer_check.h"

#include <QSet>

namespace vantro {

namespace {

const QString Waiting = QStringLiteral("FILA");
const QString AtPrinter = QStringLiteral("CUPS"); // a printer's job, followed until it prints
const QString Printed = QStringLiteral("IMPRESSO");

// TIPO: who queued the job.
const QString BillType = QStringLiteral("B");
const QString KitchenType = QStringLiteral("C");

QString TypeText(Sender sender)
{
    return sender == Sender::Bill ? BillType : KitchenType;
}

// A failed-over primary is asked whether it answers at most this long per cycle.
constexpr std::chrono::milliseconds kPrimaryCheckLimit{1000};

QVariant Owner(const QByteArray &owner)
{
    return QString::fromUtf8(owner);
}

QString DestinationKey(const QString &destination, const QString &portPath)
{
    return PrinterMonitor::Key(destination, portPath);
}

// One destination's rows: its two values follow those of the marks before.
const QString SameDestination = QStringLiteral(" and DESTINO = ? and PORTA = ?");

void Run(Connection &main, const QString &sql, const QVariantList &values)
{
    Query(main, QStringLiteral("FilaImpressao")).Run(sql, values);
}

// One row of the queue as the delivery reads it.
struct QueuedJob {
    int id = 0;
    Sender sender = Sender::Kitchen;
    int selector = -1;
    QString destination, portPath, orderNumber, table, state, printer;
    Destination target; // where destination and portPath lead
    int job = 0;
    int attempts = 0;
    // An earlier attempt may have put a copy out: bytes reached the port, a
    // printer accepted the job, or the program stopped while sending. Rows
    // from before the column: any attempt.
    bool copyMayExist = false;
    // On the selector's backup: the primary it stands in for, as the ticket
    // names it; empty on the primary.
    QString standsFor;
    PrintBuffer buffer;

    explicit QueuedJob(const Query &row)
        : id(int(row.FieldByName(QStringLiteral("ID")).AsInteger())),
          sender(row.FieldByName(QStringLiteral("TIPO")).AsText() == BillType ? Sender::Bill : Sender::Kitchen),
          selector(row.FieldByName(QStringLiteral("SELETOR")).IsNull()
                       ? -1
                       : int(row.FieldByName(QStringLiteral("SELETOR")).AsInteger())),
          destination(row.FieldByName(QStringLiteral("DESTINO")).AsText()),
          portPath(row.FieldByName(QStringLiteral("PORTA")).AsText()),
          orderNumber(row.FieldByName(QStringLiteral("PEDIDO")).AsText()),
          table(row.FieldByName(QStringLiteral("MESA")).AsText()),
          state(row.FieldByName(QStringLiteral("ESTADO")).AsText()),
          printer(row.FieldByName(QStringLiteral("IMPRESSORA")).AsText()),
          job(int(row.FieldByName(QStringLiteral("TRABALHO")).AsInteger())),
          attempts(int(row.FieldByName(QStringLiteral("TENTATIVAS")).AsInteger()))
    {
        const Field copy = row.FieldByName(QStringLiteral("COPIA_POSSIVEL"));
        copyMayExist = copy.IsNull() ? attempts > 0 : FlagSet(copy.AsText());
        standsFor = row.FieldByName(QStringLiteral("RESERVA")).AsText();
        buffer.fontFamily = row.FieldByName(QStringLiteral("FONTE")).AsText();
        buffer.fontSize = int(row.FieldByName(QStringLiteral("TAMANHO")).AsInteger());
        buffer.lines = row.FieldByName(QStringLiteral("TEXTO")).AsText().split(QLatin1Char('\n'));
        target = MakeDestination(destination, portPath);
    }

    // Where it goes now: its selector's current destination when that one
    // prints, else where it was meant to go.
    void FollowSelector(const Routing &routing)
    {
        if (selector < 0 || selector >= int(routing.destinations.size()))
            return;
        if (Sends(routing.destinations[selector], sender)) {
            target = routing.destinations[selector];
            destination = target.text;
            portPath = target.portText;
        }
    }

    // Its selector's backup while the selector is failed over; a job that may
    // have come out of the backup stays there, so no ticket prints on both.
    void Route(const Routing &routing, const PrintFailover &failover)
    {
        if (!HasBackup(routing) || !(failover.OnBackup(selector) || (!standsFor.isEmpty() && copyMayExist))) {
            standsFor.clear();
            FollowSelector(routing);
            return;
        }
        const Destination &primary = routing.destinations[selector];
        standsFor = primary.port ? primary.port->Display() : primary.text;
        target = *routing.backups[selector];
        destination = target.text;
        portPath = target.portText;
    }

    QString Key() const { return DestinationKey(destination, portPath); }
    QString Where() const
    {
        return QStringLiteral("%1%2").arg(destination,
                                          portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
    }
    bool HasBackup(const Routing &routing) const
    {
        return selector >= 0 && selector < int(routing.backups.size()) && routing.backups[selector]
               && Sends(*routing.backups[selector], sender);
    }

    QString Describe() const
    {
        const QString what = sender == Sender::Bill ? QStringLiteral("conferência")
                                                    : QStringLiteral("cupom do pedido %1,").arg(orderNumber);
        return QStringLiteral("%1 mesa %2, destino \"%3\"%4")
            .arg(what, table, Where(), standsFor.isEmpty() ? QString() : QStringLiteral(" reserva de ") + standsFor);
    }
};

// How a send ended; a destination that failed keeps its later jobs waiting.
enum class Outcome { Taken, FailedNothingSent, FailedCopyMayExist, Skipped };

class QueueDelivery {
public:
    explicit QueueDelivery(CycleContext &context) : context_(context), main_(context.datasets.Logon) {}

    // Jobs a printer has and that are followed again next time.
    int AtPrinters() const { return atPrinters_; }

    // Keeps the job's attempts and copy flag as the row now holds them.
    Outcome Send(QueuedJob &job)
    {
        if (job.state == AtPrinter)
            return Follow(job) ? Outcome::Taken : Outcome::FailedCopyMayExist;
        // Logged once when the relay took the settings; never tried, so never a reprint.
        if (job.target.Refused()) {
            RecordError(job, job.target.refusal);
            return Outcome::FailedNothingSent;
        }
        // Claimed by counting the attempt and recording that a copy may come
        // out, before the send: should the program stop while sending, the
        // next send is a reprint. A failure that sent nothing takes it back.
        Query claim(main_, QStringLiteral("FilaImpressao"));
        claim.SetSql(
            QStringLiteral("update FILA_IMPRESSAO set TENTATIVAS = TENTATIVAS + 1, COPIA_POSSIVEL = ?, "
                           "RESERVA = ?, DESTINO = ?, PORTA = ? where ID = ? and ESTADO = ? and TENTATIVAS = ?"));
        claim.Bind(
            {FlagText(true), Nullable(job.standsFor), job.destination, job.portPath, job.id, Waiting, job.attempts});
        if (claim.ExecuteCountingRows() != 1)
            return Outcome::Taken;
        ++job.attempts;
        PrintBuffer buffer = job.buffer;
        if (job.copyMayExist)
            buffer.lines.prepend(ReprintLine);
        if (!job.standsFor.isEmpty())
            buffer.lines = QStringList{BackupLine, QStringLiteral("Principal: ") + job.standsFor} + buffer.lines;
        Delivery sent;
        try {
            sent = SendToDestination(job.target, buffer, job.sender, context_.printers, context_.viewer);
        } catch (const PrintError &error) {
            job.copyMayExist = job.copyMayExist || error.MayHavePrinted();
            Fail(job, QString::fromUtf8(error.what()), job.copyMayExist);
            return error.MayHavePrinted() ? Outcome::FailedCopyMayExist : Outcome::FailedNothingSent;
        }
        context_.relay.Step(RelayStep::TicketSent);
        if (!sent.warning.isEmpty())
            qCWarning(lcPrint).noquote() << job.Describe() << "-" << sent.warning;
        if (sent.job > 0) {
            Run(main_,
                QStringLiteral("update FILA_IMPRESSAO set ESTADO = ?, IMPRESSORA = ?, TRABALHO = ?, ERRO = ? "
                               "where ID = ?"),
                {AtPrinter, sent.printer, sent.job, Nullable(sent.warning), job.id});
            qCInfo(lcPrint).noquote() << job.Describe() << "- aceito pela impressora" << sent.printer << "trabalho"
                                      << sent.job << (job.copyMayExist ? "(reimpressão)" : "");
            ++atPrinters_;
            return Outcome::Taken;
        }
        MarkPrinted(job, sent.warning, job.copyMayExist);
        return Outcome::Taken;
    }

private:
    static QVariant Nullable(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text.left(1000)); }

    bool Follow(const QueuedJob &job)
    {
        const PrintSystem::JobState state = context_.printers.Follow(job.printer, job.job);
        switch (state.phase) {
        case PrintSystem::JobState::Phase::Printed:
            MarkPrinted(job, {}, false); // logged as a reprint when the printer took it
            return true;
        case PrintSystem::JobState::Phase::Failed:
            Run(main_, QStringLiteral("update FILA_IMPRESSAO set ESTADO = ?, ERRO = ? where ID = ?"),
                {Waiting, Nullable(state.reason), job.id});
            qCWarning(lcPrint).noquote() << job.Describe() << "- falhou na impressora:" << state.reason;
            return false;
        case PrintSystem::JobState::Phase::Waiting:
            Run(main_, QStringLiteral("update FILA_IMPRESSAO set ERRO = ? where ID = ?"),
                {Nullable(state.printerStopped ? state.reason : QString()), job.id});
            ++atPrinters_;
            return true;
        }
        return true;
    }

    void Fail(const QueuedJob &job, const QString &error, bool copyMayExist)
    {
        Run(main_, QStringLiteral("update FILA_IMPRESSAO set ERRO = ?, COPIA_POSSIVEL = ? where ID = ?"),
            {Nullable(error), FlagText(copyMayExist), job.id});
        qCWarning(lcPrint).noquote() << job.Describe() << "- falhou, fica na fila:" << error
                                     << (copyMayExist ? "(pode ter saído: reenvio marcado)" : "(nada impresso)");
    }

    void RecordError(const QueuedJob &job, const QString &error)
    {
        Run(main_, QStringLiteral("update FILA_IMPRESSAO set ERRO = ? where ID = ?"), {Nullable(error), job.id});
    }

    // The last job of each destination stays for a reprint.
    void MarkPrinted(const QueuedJob &job, const QString &warning, bool reprint)
    {
        Run(main_, QStringLiteral("update FILA_IMPRESSAO set ESTADO = ?, ERRO = ? where ID = ?"),
            {Printed, Nullable(warning), job.id});
        Run(main_,
            QStringLiteral("delete from FILA_IMPRESSAO where ORIGEM = ? and ESTADO = ?%1 and ID < ?")
                .arg(SameDestination),
            {Owner(context_.relay.owner), Printed, job.destination, job.portPath, job.id});
        qCInfo(lcPrint).noquote() << job.Describe() << "- entregue" << (reprint ? "(reimpressão)" : "");
    }

    CycleContext &context_;
    Connection &main_;
    int atPrinters_ = 0;
};

} // namespace

void EnqueuePrintJob(CycleContext &context, const PrintJob &job)
{
    if (!Sends(job.destination, job.sender))
        return;
    Run(context.datasets.Logon,
        QStringLiteral("insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, "
                       "MESA, FONTE, TAMANHO, TEXTO, ESTADO) values (?,?,?,?,?,?,?,?,?,?,?)"),
        {Owner(context.relay.owner), TypeText(job.sender), job.selector, job.destination.text, job.destination.portText,
         job.orderNumber, job.table, job.buffer.fontFamily, job.buffer.fontSize,
         job.buffer.lines.join(QLatin1Char('\n')), Waiting});
    context.relay.printQueueMayHoldJobs = true;
}

namespace {

// A failed-over selector goes back to its primary once the primary answers.
void CheckFailedPrimaries(const Routing &routing, PrintFailover &failover)
{
    for (int selector = 0; selector < int(routing.destinations.size()); ++selector) {
        if (!failover.OnBackup(selector))
            continue;
        const Destination &primary = routing.destinations[std::size_t(selector)];
        if (!CheckDestination(primary, kPrimaryCheckLimit).answers)
            continue;
        failover.BackToPrimary(selector);
        qCInfo(lcPrint).noquote() << QStringLiteral("destino \"%1\" responde de novo: novos cupons voltam para ele")
                                         .arg(primary.port ? primary.port->Display() : primary.text);
    }
}

} // namespace

void DeliverPrintQueue(CycleContext &context)
{
    context.relay.WatchPrinters(context.routing);
    if (!context.relay.printQueueMayHoldJobs)
        return;
    PrintFailover &failover = context.relay.printFailover;
    CheckFailedPrimaries(context.routing, failover);
    Query waiting(context.datasets.Logon, QStringLiteral("FilaImpressao"));
    waiting.SetSql(QStringLiteral("select * from FILA_IMPRESSAO where ORIGEM = ? and ESTADO in (?, ?) order by ID"));
    waiting.Bind({Owner(context.relay.owner), Waiting, AtPrinter});
    waiting.Open();
    std::vector<QueuedJob> jobs;
    for (; !waiting.Eof(); waiting.Next())
        jobs.emplace_back(waiting);

    QueueDelivery delivery(context);
    QSet<QString> failed;
    int left = 0;
    const auto send = [&](QueuedJob &job) {
        if (job.state == Waiting)
            job.Route(context.routing, failover);
        if (failed.contains(job.Key()))
            return Outcome::Skipped;
        const Outcome outcome = delivery.Send(job);
        if (outcome != Outcome::Taken)
            failed.insert(job.Key());
        return outcome;
    };
    for (QueuedJob &job : jobs) {
        const bool waited = job.state == Waiting;
        Outcome outcome = send(job);
        const bool onPrimary = waited && job.standsFor.isEmpty();
        if (onPrimary && outcome == Outcome::Taken)
            failover.PrimaryTook(job.selector);
        // The primary failing now sends this job, and those after it, to the backup.
        if (onPrimary && (outcome == Outcome::FailedNothingSent || outcome == Outcome::FailedCopyMayExist)
            && job.HasBackup(context.routing)
            && failover.PrimaryFailed(job.selector, outcome == Outcome::FailedNothingSent,
                                      context.routing.failoverAfter, PrintFailover::Clock::now())) {
            const QString primary = job.Where();
            outcome = send(job);
            qCWarning(lcPrint).noquote()
                << QStringLiteral("destino \"%1\" falhou: cupons vão para a reserva \"%2\"").arg(primary, job.Where());
        }
        if (outcome != Outcome::Taken)
            ++left;
    }
    context.relay.printQueueMayHoldJobs = left + delivery.AtPrinters() > 0;
}

namespace {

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

std::vector<QueuedDestination> PrintQueueSummary(Connection &main, const QByteArray &owner,
                                                 const PrinterMonitor *monitor)
{
    Query rows(main, QStringLiteral("FilaImpressao"));
    rows.SetSql(QStringLiteral(
        "select DESTINO, PORTA, ESTADO, ERRO, RESERVA from FILA_IMPRESSAO where ORIGEM = ? order by ID"));
    rows.Bind({Owner(owner)});
    rows.Open();
    std::vector<QueuedDestination> summary;
    for (; !rows.Eof(); rows.Next()) {
        const QString destination = rows.FieldByName(QStringLiteral("DESTINO")).AsText();
        const QString portPath = rows.FieldByName(QStringLiteral("PORTA")).AsText();
        QueuedDestination &entry = EntryFor(summary, destination, portPath);
        const QString state = rows.FieldByName(QStringLiteral("ESTADO")).AsText();
        if (state == Printed) {
            entry.hasLast = true;
        } else {
            ++entry.waiting;
        }
        const QString error = rows.FieldByName(QStringLiteral("ERRO")).AsText();
        if (!error.isEmpty() || state == Printed)
            entry.lastError = error;
        entry.standsFor = rows.FieldByName(QStringLiteral("RESERVA")).AsText();
    }
    if (monitor)
        ApplyPrinterStates(summary, monitor->States());
    return summary;
}

void ApplyPrinterStates(std::vector<QueuedDestination> &queue, const QHash<QString, QString> &states)
{
    for (auto state = states.begin(); state != states.end(); ++state) {
        const std::pair<QString, QString> parts = PrinterMonitor::KeyParts(state.key());
        const QString &destination = parts.first, &portPath = parts.second;
        const bool listed = std::any_of(queue.begin(), queue.end(), [&](const QueuedDestination &d) {
            return d.destination == destination && d.portPath == portPath;
        });
        if (listed || !state.value().isEmpty())
            EntryFor(queue, destination, portPath).printerState = state.value();
    }
}

int DiscardWaitingJobs(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query discard(main, QStringLiteral("FilaImpressao"));
    discard.SetSql(QStringLiteral("delete from FILA_IMPRESSAO where ORIGEM = ? and ESTADO <> ?") + SameDestination);
    discard.Bind({Owner(owner), Printed, destination, portPath});
    const int discarded = int(discard.ExecuteCountingRows());
    qCWarning(lcPrint).noquote() << QStringLiteral("%1 cupom(ns) descartado(s) do destino \"%2\"%3")
                                        .arg(discarded)
                                        .arg(destination,
                                             portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
    return discarded;
}

bool ReprintLastJob(Connection &main, const QByteArray &owner, const QString &destination, const QString &portPath)
{
    Query copy(main, QStringLiteral("FilaImpressao"));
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
