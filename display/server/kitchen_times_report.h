#pragma once
// /tempos and /tempos.csv on the kitchen display's server. Months of
// history take a while to read and sum, so each report runs on a thread
// and an attachment of its own, one report at a time, and the display's
// thread, which pushes cards to the screens, goes on meanwhile.
#include "config/platform.h"
#include "db/connection.h"
#include "display/model/kitchen_times.h"
#include "display/server/http_server.h"

#include <QThreadPool>

namespace vantro {

class KitchenTimesReport {
public:
    // Attaches, when first asked, to the database `model` names, with its login.
    KitchenTimesReport(const Connection &model, const Clock &clock);
    ~KitchenTimesReport(); // waits for a report under way

    using Gate = std::function<bool(const HttpRequest &)>;
    // Routes the report on `server`; a request `paired` refuses gets `refusal`.
    // Both are called on the server's thread.
    void Serve(HttpServer &server, Gate paired, HttpReply refusal);

private:
    enum class Format { Page, Csv };

    QFuture<HttpReply> Answer(const HttpRequest &request, Format format);
    HttpReply Report(const DateRange &range, Format format); // on the report's thread

    const Clock &clock_;
    Gate paired_;
    HttpReply refusal_;
    Connection connection_; // the report's thread alone uses it
    bool reconnect_ = false;
    QThreadPool thread_; // last: its end waits for the report that uses the rest
};

} // namespace vantro
