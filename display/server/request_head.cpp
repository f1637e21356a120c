#include "display/server/request_head.h"

#include <algorithm>

namespace vantro {

namespace {

// RFC 9110 tchar: the characters of a method or a header name.
bool TokenChar(char c)
{
    static constexpr QByteArrayView kSymbols = "!#$%&'*+-.^_`|~";
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || kSymbols.contains(c);
}

bool Token(QByteArrayView text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), TokenChar);
}

// A target or header value: visible characters, blanks and tabs (values
// only), and bytes above 127 that browsers send unescaped.
bool FieldText(QByteArrayView text, bool blanks)
{
    return std::all_of(text.begin(), text.end(), [blanks](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte > 0x20 ? byte != 0x7f : blanks && (c == ' ' || c == '\t');
    });
}

bool RequestLine(QByteArrayView line, RequestHead &head)
{
    const qsizetype first = line.indexOf(' ');
    const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
    if (second < 0)
        return false;
    const QByteArrayView method = line.first(first);
    const QByteArrayView target = line.sliced(first + 1, second - first - 1);
    const QByteArrayView version = line.sliced(second + 1);
    if (!Token(method) || target.isEmpty() || target.front() != '/' || !FieldText(target, false))
        return false;
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return false;
    head.method = method.toByteArray();
    head.target = target.toByteArray();
    head.version = version.toByteArray();
    return true;
}

bool HeaderLine(QByteArrayView line, RequestHead &head)
{
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0 || !Token(line.first(colon)) || !FieldText(line.sliced(colon + 1), true))
        return false;
    head.headers.append({line.first(colon).toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray()});
    return true;
}

} // namespace

QByteArray RequestHead::Header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key == name)
            return value;
    }
    return {};
}

bool RequestHead::Has(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(), [name](const auto &header) { return header.first == name; });
}

HeadReading ReadRequestHead(QByteArrayView bytes)
{
    // Blank lines before a request are left over from the one before it.
    qsizetype start = 0;
    while (bytes.sliced(start).startsWith("\r\n"))
        start += 2;
    const QByteArrayView window = bytes.first(std::min(bytes.size(), kMaxRequestHead));
    const qsizetype end = window.indexOf("\r\n\r\n", start);
    if (end < 0)
        return {bytes.size() >= kMaxRequestHead ? HeadReading::Outcome::TooLarge : HeadReading::Outcome::Incomplete,
                {}};
    HeadReading reading{HeadReading::Outcome::Malformed, {}};
    RequestHead &head = reading.head;
    qsizetype at = start;
    bool firstLine = true;
    while (at <= end) {
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        const QByteArrayView line = bytes.sliced(at, lineEnd - at);
        at = lineEnd + 2;
        // A folded header line (obsolete) or a stray CR or LF is refused, as
        // proxies that read it otherwise could be told apart from us.
        if (line.contains('\r') || line.contains('\n'))
            return reading;
        if (firstLine ? !RequestLine(line, head) : !HeaderLine(line, head))
            return reading;
        firstLine = false;
    }
    head.length = end + 4;
    reading.outcome = HeadReading::Outcome::Complete;
    return reading;
}

QByteArray CookieValue(const QByteArray &header, const QByteArray &name)
{
    for (const QByteArray &pair : header.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        if (trimmed.startsWith(name + '='))
            return trimmed.mid(name.size() + 1);
    }
    return {};
}

} // namespace vantro
