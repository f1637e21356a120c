#include "display/paper/card_ticket.h"

#include "display/model/station_watch.h"
#include "relay/kitchen_ticket.h"

#include <QJsonArray>

namespace vantro {

PrintJob CardPrintJob(const QString &heading, const QJsonObject &card, const Destination &printer, int fontSize)
{
    const auto text = [&card](const char *name) { return card.value(QLatin1String(name)).toString(); };
    const int station = card.value(QStringLiteral("estacao")).toInt();
    PrintJob job;
    job.sender = Sender::Kitchen;
    job.selector = station;
    job.destination = printer;
    job.orderNumber = text("pedido");
    job.table = text("mesa");
    job.buffer.fontSize = fontSize;
    job.buffer.lines = QStringList{heading, StationName(station)}
                       + KitchenTicketHeader(job.orderNumber, job.table, text("garcom"),
                                             QDateTime::fromMSecsSinceEpoch(
                                                 card.value(QStringLiteral("criado")).toInteger()));
    for (const QJsonValue &value : card.value(QStringLiteral("itens")).toArray()) {
        const QJsonObject item = value.toObject();
        QStringList complements;
        for (const QJsonValue &complement : item.value(QStringLiteral("complementos")).toArray())
            complements << complement.toString();
        AppendItemBlock(job.buffer, item.value(QStringLiteral("produto")).toString(),
                        QStringLiteral("QTD: ") + item.value(QStringLiteral("quant")).toString(), complements,
                        item.value(QStringLiteral("nota")).toString());
    }
    return job;
}

} // namespace vantro
