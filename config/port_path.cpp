/*
 * Parses a port field's text into a PortPath. The part before the first '?' chooses the kind and
 * the location. The '&'-separated options after it then adjust the ESC/POS settings, the columns
 * and the timeout, in the order they are written. Any fault throws InvalidPortPath, whose message
 * quotes an excerpt of the whole text. Display rebuilds the destination's name without its
 * options.
 */
#include "config/port_path.h"

#include "config/text.h"

#include <QStringList>
#include <QUrl>
#include <array>

namespace vantro {

namespace {

// The table FindCodePage searches; each entry pairs the number typed in a port path with its
// ESC/POS table and its iconv name.
constexpr std::array<CodePage, 4> kCodePages{{
    {1252, 16, "CP1252"},
    {860, 3, "CP860"},
    {850, 2, "CP850"},
    {858, 19, "CP858"},
}};

[[noreturn]] void Invalid(const QString &text)
{
    throw InvalidPortPath(QStringLiteral("Porta de impressão inválida: \"%1\"").arg(Excerpt(text)));
}

[[noreturn]] void BadOption(const QString &text, const QString &option)
{
    throw InvalidPortPath(QStringLiteral("Opção inválida na porta \"%1\": %2").arg(Excerpt(text), Excerpt(option)));
}

// socket://HOST[:PORT]: the device-URI form of a raw TCP printer.
void ParseSocket(const QString &text, const QString &target, PortPath &port)
{
    const QUrl url(target, QUrl::StrictMode);
    const int number = url.port(9100);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || !url.path().isEmpty() || number < 1)
        Invalid(text);
    port.kind = PortPath::Kind::Socket;
    port.location = url.host();
    port.port = quint16(number);
}

EscPosOptions &EscPos(PortPath &port)
{
    // The first option that touches ESC/POS creates the options with code page 860, so "?cut=none"
    // alone already turns on ESC/POS mode.
    if (!port.escPos)
        port.escPos = EscPosOptions{*FindCodePage(860)};
    return *port.escPos;
}

void ApplyOption(const QString &text, const QString &option, PortPath &port)
{
    // The key ignores case but the value does not, so "CUT=full" is accepted and "cut=Full" is
    // not. Everything after the first '=' is the value, so "feed=4=5" is not a number and is
    // refused.
    const QString key = option.section(QLatin1Char('='), 0, 0).toLower();
    const QString value = option.section(QLatin1Char('='), 1);
    const bool hasValue = option.contains(QLatin1Char('='));
    bool isNumber = false;
    const int number = value.toInt(&isNumber);

    // "escpos=" has a value, so it falls through to BadOption.
    if (key == QLatin1String("escpos") && !hasValue) {
        EscPos(port);
    } else if (key == QLatin1String("codepage") && isNumber && FindCodePage(number)) {
        EscPos(port).codePage = *FindCodePage(number);
    } else if (key == QLatin1String("cut")
               && (value == QLatin1String("full") || value == QLatin1String("partial")
                   || value == QLatin1String("none"))) {
        EscPos(port).cut = value == QLatin1String("full")      ? CutMode::Full
                           : value == QLatin1String("partial") ? CutMode::Partial
                                                               : CutMode::None;
    } else if (key == QLatin1String("feed") && isNumber && number >= 0 && number <= 255) {
        EscPos(port).feedLines = number;
    } else if (key == QLatin1String("beep") && isNumber && number >= 0 && number <= 9) {
        EscPos(port).beeps = number;
    } else if (key == QLatin1String("cols") && isNumber && number >= 16 && number <= 255) {
        // cols and timeout leave escPos unset, so they do not turn on ESC/POS mode.
        port.columns = number;
    } else if (key == QLatin1String("timeout") && isNumber && number >= 1 && number <= 60) {
        port.timeout = std::chrono::seconds(number);
    } else {
        BadOption(text, option);
    }
}

} // namespace

InvalidPortPath::InvalidPortPath(const QString &message) : std::runtime_error(message.toStdString()) {}

QString PortPath::Display() const
{
    switch (kind) {
    case Kind::Socket:
        return QStringLiteral("socket://%1:%2")
            .arg(location.contains(QLatin1Char(':')) ? '[' + location + ']' : location)
            .arg(port);
    case Kind::CupsQueue:
        return QStringLiteral("cups://") + location;
    case Kind::Path:
        break;
    }
    return location;
}

const CodePage *FindCodePage(int number)
{
    for (const CodePage &page : kCodePages) {
        if (page.number == number)
            return &page;
    }
    return nullptr;
}

PortPath ParsePortPath(const QString &text)
{
    // Windows paths cannot hold '?', so it always starts the options.
    if (text.isEmpty() || text.size() > 259)
        Invalid(text);
    const QString target = text.section(QLatin1Char('?'), 0, 0);
    PortPath port;
    if (target.startsWith(QLatin1String("socket://"), Qt::CaseInsensitive)) {
        ParseSocket(text, target, port);
    } else if (target.startsWith(QLatin1String("cups://"), Qt::CaseInsensitive)) {
        port.kind = PortPath::Kind::CupsQueue;
        port.location = target.mid(7);
    } else {
        port.location = target;
    }
    // This also refuses texts with nothing before the '?', such as "?escpos".
    if (port.location.isEmpty())
        Invalid(text);
    const QString options = text.section(QLatin1Char('?'), 1);
    // Empty parts are skipped, so "lpt1?&&escpos" parses. A later option overrides an earlier one:
    // "codepage=850&codepage=1252" ends on 1252.
    for (const QString &option : options.split(QLatin1Char('&'), Qt::SkipEmptyParts))
        ApplyOption(text, option, port);
    return port;
}

} // namespace vantro
