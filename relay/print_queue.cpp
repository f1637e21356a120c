#include "relay/print_queue.h"

#include "db/sql_text.h"
#include "print/print_log.h"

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

QVariant Owner(const QByteArray &owner)
{
    return QString::fromUtf8(owner);
}

QString DestinationKey(const QString &destination, const QString &portPath)
{
    return destination + QChar(0x1f) + portPath;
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

    QString Describe() const
    {
        const QString what = sender == Sender::Bill ? QStringLiteral("conferência")
                                                    : QStringLiteral("cupom do pedido %1,").arg(orderNumber);
        return QStringLiteral("%1 mesa %2, destino \"%3\"%4")
            .arg(what, table, destination, portPath.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(portPath));
    }
};

class QueueDelivery {
public:
    explicit QueueDelivery(CycleContext &context) : context_(context), main_(context.datasets.Logon) {}

    // Jobs a printer has and that are followed again next time.
    int AtPrinters() const { return atPrinters_; }

    // False when the destination failed and its later jobs must wait.
    bool Send(const QueuedJob &job)
    {
        if (job.state == AtPrinter)
            return Follow(job);
        // Logged once when the relay took the settings; never tried, so never a reprint.
        if (job.target.Refused()) {
            RecordError(job, job.target.refusal);
            return false;
        }
        // Claimed by counting the attempt first: a job whose attempt was
        // counted may have come out, so any later send is a reprint.
        Query claim(main_, QStringLiteral("FilaImpressao"));
        claim.SetSql(QStringLiteral("update FILA_IMPRESSAO set TENTATIVAS = TENTATIVAS + 1, DESTINO = ?, PORTA = ? "
                                    "where ID = ? and ESTADO = ? and TENTATIVAS = ?"));
        claim.Bind({job.destination, job.portPath, job.id, Waiting, job.attempts});
        if (claim.ExecuteCountingRows() != 1)
            return true;
        PrintBuffer buffer = job.buffer;
        if (job.attempts > 0)
            buffer.lines.prepend(ReprintLine);
        Delivery sent;
        try {
            sent = SendToDestination(job.target, buffer, job.sender, context_.printers, context_.viewer);
        } catch (const PrintError &error) {
            Fail(job, QString::fromUtf8(error.what()));
            return false;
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
                                      << sent.job << (job.attempts > 0 ? "(reimpressão)" : "");
            ++atPrinters_;
            return true;
        }
        MarkPrinted(job, sent.warning, job.attempts > 0);
        return true;
    }

private:
    static QVariant Nullable(const QString &text) { return text.isEmpty() ? QVariant() : QVariant(text.left(1000)); }

    bool Follow(const QueuedJob &job)
    {
        const PrintSystem::JobState state = context_.printers.Follow(job.printer, job.job);
        switch (state.phase) {
        case PrintSystem::JobState::Phase::Printed:
            MarkPrinted(job, {}, job.attempts > 1); // this job's own send is counted already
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

    void Fail(const QueuedJob &job, const QString &error)
    {
        RecordError(job, error);
        qCWarning(lcPrint).noquote() << job.Describe() << "- falhou, fica na fila:" << error;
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

void DeliverPrintQueue(CycleContext &context)
{
    if (!context.relay.printQueueMayHoldJobs)
        return;
    Query waiting(context.datasets.Logon, QStringLiteral("FilaImpressao"));
    waiting.SetSql(QStringLiteral("select * from FILA_IMPRESSAO where ORIGEM = ? and ESTADO in (?, ?) order by ID"));
    waiting.Bind({Owner(context.relay.owner), Waiting, AtPrinter});
    waiting.Open();
    std::vector<QueuedJob> jobs;
    for (; !waiting.Eof(); waiting.Next()) {
        jobs.emplace_back(waiting);
        if (jobs.back().state == Waiting)
            jobs.back().FollowSelector(context.routing);
    }

    QueueDelivery delivery(context);
    QSet<QString> failed;
    int left = 0;
    for (const QueuedJob &job : jobs) {
        const QString key = DestinationKey(job.destination, job.portPath);
        if (failed.contains(key) || !delivery.Send(job)) {
            failed.insert(key);
            ++left;
        }
    }
    context.relay.printQueueMayHoldJobs = left + delivery.AtPrinters() > 0;
}

std::vector<QueuedDestination> PrintQueueSummary(Connection &main, const QByteArray &owner)
{
    Query rows(main, QStringLiteral("FilaImpressao"));
    rows.SetSql(QStringLiteral("select DESTINO, PORTA, ESTADO, ERRO from FILA_IMPRESSAO where ORIGEM = ? order by ID"));
    rows.Bind({Owner(owner)});
    rows.Open();
    std::vector<QueuedDestination> summary;
    for (; !rows.Eof(); rows.Next()) {
        const QString destination = rows.FieldByName(QStringLiteral("DESTINO")).AsText();
        const QString portPath = rows.FieldByName(QStringLiteral("PORTA")).AsText();
        auto it = std::find_if(summary.begin(), summary.end(), [&](const QueuedDestination &d) {
            return d.destination == destination && d.portPath == portPath;
        });
        if (it == summary.end()) {
            it = summary.insert(summary.end(), QueuedDestination());
            it->destination = destination;
            it->portPath = portPath;
        }
        const QString state = rows.FieldByName(QStringLiteral("ESTADO")).AsText();
        if (state == Printed) {
            it->hasLast = true;
        } else {
            ++it->waiting;
        }
        const QString error = rows.FieldByName(QStringLiteral("ERRO")).AsText();
        if (!error.isEmpty() || state == Printed)
            it->lastError = error;
    }
    return summary;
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
    copy.SetSql(QStringLiteral(
                    "insert into FILA_IMPRESSAO (ORIGEM, TIPO, SELETOR, DESTINO, PORTA, PEDIDO, MESA, FONTE, "
                    "TAMANHO, TEXTO, ESTADO, TENTATIVAS) select first 1 ORIGEM, TIPO, SELETOR, DESTINO, PORTA, "
                    "PEDIDO, MESA, FONTE, TAMANHO, TEXTO, %1, 1 from FILA_IMPRESSAO where ORIGEM = ? and ESTADO = ?%2 "
                    "order by ID desc")
                    .arg(QuoteSql(Waiting), SameDestination)); // a mark in the select list would have no type
    copy.Bind({Owner(owner), Printed, destination, portPath});
    const bool queued = copy.ExecuteCountingRows() == 1;
    if (queued)
        qCInfo(lcPrint).noquote()
            << QStringLiteral("reimpressão do último cupom do destino \"%1\" pedida").arg(destination);
    return queued;
}

} // namespace vantro
