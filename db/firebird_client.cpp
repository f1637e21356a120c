/*
 * Keeps process-wide pointers to the Firebird master, util and provider interfaces, each made on
 * first use, and turns a failed call's status into a DatabaseError. Util and Provider both come
 * from Master, so the master interface is fetched first whichever is called first.
 */
#include "db/firebird_client.h"

#include "config/text_codec.h"

#include <QByteArray>

namespace vantro::fb {

Firebird::IMaster *Master()
{
    // A function-local static is initialised once, even under concurrent first calls, and is never
    // released.
    static Firebird::IMaster *const master = Firebird::fb_get_master_interface();
    return master;
}

Firebird::IUtil *Util()
{
    static Firebird::IUtil *const util = Master()->getUtilInterface();
    return util;
}

Firebird::IProvider *Provider()
{
    static Firebird::IProvider *const provider = Master()->getDispatcher();
    return provider;
}

namespace {

// Client messages name files in the system's encoding (UTF-8); server
// messages may carry Windows-1252 names of database objects.
QString MessageText(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // A replacement character means the bytes were not valid UTF-8, so they are decoded as ANSI
    // instead.
    return text.contains(QChar::ReplacementCharacter) ? DecodeAnsi(bytes) : text;
}

} // namespace

DatabaseError ErrorFrom(Firebird::IStatus *status, const QString &statement)
{
    // formatStatus writes into a fixed 4096-byte buffer and returns a length that may exceed it,
    // so the truncation clamps to the buffer size.
    QByteArray buffer(4096, '\0');
    const unsigned length = Util()->formatStatus(buffer.data(), buffer.size(), status);
    buffer.truncate(int(qMin<unsigned>(length, buffer.size())));
    const ISC_STATUS *vector = status->getErrors();
    // Five SQLSTATE characters plus the terminating null.
    char sqlState[6] = {};
    fb_sqlstate(sqlState, vector);
    return DatabaseError(MessageText(buffer).trimmed(), int(isc_sqlcode(vector)), QString::fromLatin1(sqlState),
                         statement);
}

} // namespace vantro::fb
