/*
 * Keeps the latest outcome of each queue row and writes them as execute blocks of at most
 * kJobsPerStatement jobs each. Note turns a job into values in the order of Columns, replacing any
 * earlier note of the same ID. Write builds one block per batch with its parameters, one update
 * per row and, for printed rows, a delete of that destination's older printed rows.
 */
#include "relay/queue_outcomes.h"

#include "config/fixed_choices.h"
#include "db/query.h"
#include "db/sql_text.h"

#include <algorithm>

namespace vantro {

namespace {

// The input message of one statement stays well within what the server takes.
constexpr std::size_t kJobsPerStatement = 16;

// Empty text becomes SQL null; any other text is cut to its first 1000 characters.
QVariant Nullable(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text.left(1000));
}

// Note's values and Write's parameters and assignments must all follow this order.
const QStringList Columns{QStringLiteral("ESTADO"),  QStringLiteral("TENTATIVAS"), QStringLiteral("COPIA_POSSIVEL"),
                          QStringLiteral("ERRO"),    QStringLiteral("IMPRESSORA"), QStringLiteral("TRABALHO"),
                          QStringLiteral("RESERVA"), QStringLiteral("DESTINO"),    QStringLiteral("PORTA")};

} // namespace

void QueueOutcomes::Note(const QueuedJob &job)
{
    Row row{job.id,
            job.printed,
            {kQueueStates.Text(job.state), job.attempts, FlagText(job.copyMayExist), Nullable(job.error),
             Nullable(job.printer), job.job > 0 ? QVariant(job.job) : QVariant(), Nullable(job.standsFor),
             job.destination, job.portPath}};
    // A repeated note moves the job to the end, so rows are written in the order of their latest
    // notes.
    const auto same = std::find_if(rows_.begin(), rows_.end(), [&](const Row &r) { return r.id == job.id; });
    if (same != rows_.end())
        rows_.erase(same);
    rows_.push_back(std::move(row));
}

void QueueOutcomes::Write(Connection &main, const QByteArray &owner)
{
    // Example: 35 noted rows give blocks of 16, 16 and 3 rows.
    for (std::size_t first = 0; first < rows_.size(); first += kJobsPerStatement) {
        const std::size_t last = std::min(rows_.size(), first + kJobsPerStatement);
        QStringList parameters{QStringLiteral("OWNER type of column FILA_IMPRESSAO.ORIGEM = ?")};
        QStringList statements;
        QVariantList values{QString::fromUtf8(owner)};
        for (std::size_t n = 0; n < last - first; ++n) {
            const Row &row = rows_[first + n];
            QStringList assignments;
            for (const QString &column : Columns) {
                // Parameters carry the row's index within the batch (ESTADO0 … PORTA0, ESTADO1 …).
                // Values are appended in the same order: owner first, then for each row its nine
                // columns, ID and PRINTED.
                parameters << QStringLiteral("%1%2 type of column FILA_IMPRESSAO.%1 = ?").arg(column).arg(n);
                assignments << QStringLiteral("%1 = :%1%2").arg(column).arg(n);
            }
            parameters << QStringLiteral("ID%1 integer = ?, PRINTED%1 smallint = ?").arg(n);
            values << row.values << row.id << int(row.printed);
            // The delete runs only for a printed row, and only on rows of the same owner,
            // destination and port with smaller IDs. The row itself stays as the one to reprint.
            statements << QStringLiteral("update FILA_IMPRESSAO set %1 where ID = :ID%2;")
                              .arg(assignments.join(QStringLiteral(", ")))
                              .arg(n)
                       << QStringLiteral(
                              "if (PRINTED%2 = 1) then delete from FILA_IMPRESSAO where ORIGEM = :OWNER "
                              "and ESTADO = %1 and DESTINO = :DESTINO%2 and PORTA = :PORTA%2 and ID < :ID%2;")
                              .arg(QuoteSql(kQueueStates.Text(QueueState::Printed)))
                              .arg(n);
        }
        // Its text depends only on the number of jobs: kept prepared.
        Query outcomes(main, Autocommit, QStringLiteral("FilaImpressao"));
        outcomes.KeepPrepared();
        // One run per batch, each in autocommit, so every batch is a transaction of its own.
        outcomes.Run(QStringLiteral("execute block (%1) as begin\n%2\nend")
                         .arg(parameters.join(QStringLiteral(", ")), statements.join(QLatin1Char('\n'))),
                     values);
    }
    rows_.clear();
}

} // namespace vantro
