#pragma once
// The head of an HTTP/1.x request (request line and header lines) as the
// display's server reads it, before anything else of the request is read,
// and the cookie it pairs by: pure, so both are fuzzed (tests/fuzz).
#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>

namespace vantro {

// Request line plus headers at most; a longer head is refused (431).
inline constexpr qsizetype kMaxRequestHead = 16 * 1024;

struct RequestHead {
    QByteArray method;
    QByteArray target;                            // origin form: the path, then '?' and the query
    QByteArray version;                           // "HTTP/1.1" or "HTTP/1.0"
    QList<QPair<QByteArray, QByteArray>> headers; // names in lower case, values trimmed
    qsizetype length = 0;                         // bytes through the blank line

    // The first value of a header (name in lower case); empty when absent.
    QByteArray Header(QByteArrayView name) const;
    bool Has(QByteArrayView name) const;
};

struct HeadReading {
    enum class Outcome { Complete, Incomplete, TooLarge, Malformed };
    Outcome outcome = Outcome::Incomplete;
    RequestHead head; // when Complete
};

// The head at the start of `bytes`: complete, still arriving, longer than
// kMaxRequestHead, or not a request this server takes (a line that does not
// parse, an absolute or asterisk target, a version other than 1.0 or 1.1,
// control characters, folded header lines).
HeadReading ReadRequestHead(QByteArrayView bytes);

// The value of one cookie in a Cookie header; empty when absent.
QByteArray CookieValue(const QByteArray &header, const QByteArray &name);

} // namespace vantro
