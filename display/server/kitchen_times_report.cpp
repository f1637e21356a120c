/*
 * Serves /tempos and /tempos.csv without blocking the server's thread. Serve keeps the pairing
 * gate and the refusal, then routes both paths to Answer. Answer turns away unpaired requests and
 * invalid date ranges at once with an already finished future. Otherwise it queues Report on the
 * one-thread pool and returns the future of a promise that Report's result completes. Report reads
 * and sums the totals over its own attachment. After a database error it flags a reconnect for the
 * next report and answers 503.
 */
#include "display/server/kitchen_times_report.h"

#include "db/database_error.h"
#include "display/pages/kitchen_times_page.h"
#include "display/pages/times_csv.h"
#include "display/store/times_summary_store.h"

#include <QLoggingCategory>
#include <QPromise>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(timesLog, "vantro.monitor.tempos")

const QByteArray kHtml = QByteArrayLiteral("text/html; charset=utf-8");
const QPair<QByteArray, QByteArray> kNoStore{QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")};

// Gives a reply that is already known the future type the async routes expect, already finished.
QFuture<HttpReply> Ready(HttpReply reply)
{
    QPromise<HttpReply> promise;
    promise.start();
    promise.addResult(std::move(reply));
    promise.finish();
    return promise.future();
}

} // namespace

KitchenTimesReport::KitchenTimesReport(const Connection &model, const Clock &clock)
    : clock_(clock),
      connection_(QStringLiteral("Tempos"))
{
    connection_.AttachLike(model);
    // One thread, so reports run one after another, and connection_ and reconnect_ are never used
    // by two at once.
    thread_.setMaxThreadCount(1);
}

KitchenTimesReport::~KitchenTimesReport()
{
    // Blocks until a queued or running report ends, since that report uses this object's members.
    thread_.waitForDone();
}

void KitchenTimesReport::Serve(HttpServer &server, Gate paired, HttpReply refusal)
{
    paired_ = std::move(paired);
    refusal_ = std::move(refusal);
    server.RouteAsync(QStringLiteral("/tempos"), [this](const HttpRequest &r) { return Answer(r, Format::Page); });
    server.RouteAsync(QStringLiteral("/tempos.csv"), [this](const HttpRequest &r) { return Answer(r, Format::Csv); });
}

QFuture<HttpReply> KitchenTimesReport::Answer(const HttpRequest &request, Format format)
{
    if (!paired_(request))
        return Ready(refusal_);
    const QDate today = clock_.Now().date();
    const std::optional<DateRange> range = RangeFromQuery(request.query, today);
    if (!range)
        return Ready({400,
                      kHtml,
                      TimesMessagePage({today, today}, QStringLiteral("Período inválido: escolha a data de início e "
                                                                      "a de fim, de 2000 até um ano à frente, a de "
                                                                      "início antes da de fim.")),
                      {kNoStore}});
    // Shared, so the queued task and the future returned here complete through the same promise
    // after Answer has returned.
    auto promise = std::make_shared<QPromise<HttpReply>>();
    promise->start();
    thread_.start([this, promise, range = *range, format] {
        promise->addResult(Report(range, format));
        promise->finish();
    });
    return promise->future();
}

HttpReply KitchenTimesReport::Report(const DateRange &range, Format format)
{
    try {
        // The flag is cleared before reconnecting; if the reconnect throws, the catch sets it
        // again and the next report retries.
        if (std::exchange(reconnect_, false))
            connection_.Reconnect();
        const TimesTotals totals = ReadTimesTotals(connection_, range);
        const KitchenTimes times = SumKitchenTimes(totals, range);
        if (format == Format::Page)
            return {200, kHtml, TimesPage(times, SplitStartedTimes(totals)), {kNoStore}};
        return {200,
                QByteArrayLiteral("text/csv; charset=utf-8"),
                TimesCsv(times),
                {kNoStore,
                 {QByteArrayLiteral("Content-Disposition"),
                  "attachment; filename=\"" + TimesCsvFileName(range).toLatin1() + '"'}}};
    } catch (const DatabaseError &error) {
        // Only the next report reconnects; this one answers 503 with the requested range on its
        // message page.
        reconnect_ = true;
        qCWarning(timesLog).noquote() << "tempos da cozinha não lidos:" << error.Message().simplified();
        return {503,
                kHtml,
                TimesMessagePage(range, QStringLiteral("Banco de dados indisponível; tente de novo em instantes.")),
                {kNoStore}};
    }
}

} // namespace vantro
