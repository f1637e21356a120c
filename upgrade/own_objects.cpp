/*
 * Keeps a fixed list of objects the program adds to its databases, each with its name, its wording
 * for the log and a maker, and runs every maker in turn. A failure is caught for its own object,
 * cut to one line of text, logged and collected, and the later makers still run.
 */
#include "upgrade/own_objects.h"

#include "db/database_error.h"
#include "db/database_log.h"
#include "db/wakeup_trigger.h"
#include "display/store/card_tables.h"
#include "upgrade/relay_tables.h"

namespace vantro {

namespace {

// The server's text alone: the statement is the object's, named already.
QString Reason(const std::exception &error)
{
    // A DatabaseError carries the server's message apart from what(). Either text has its line
    // breaks and runs of spaces collapsed, so the log entry and the result stay on one line.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
        return database->Message().simplified();
    return QString::fromUtf8(error.what()).simplified();
}

} // namespace

const std::vector<OwnObject> &OwnObjects()
{
    // Built on the first call and shared by every later call. The order here is the order in which
    // EnsureOwnObjects makes the objects.
    static const std::vector<OwnObject> objects{
        {QStringLiteral("MESA.IMPRESSORA"), QStringLiteral("coluna IMPRESSORA de MESA no banco principal"),
         QStringLiteral("nenhum item pode ser copiado"),
         [](Datasets &d) {
             AddSlotColumn(d);
             // AddSlotColumn leaves its look-up open, so the main statement is closed here before
             // the next maker runs.
             d.mainStatement.Close();
         }},
        {QStringLiteral("FILA_IMPRESSAO"), QStringLiteral("tabela FILA_IMPRESSAO no banco principal"),
         QStringLiteral("nenhum ticket ou conferência entra na fila"), CreatePrintQueue},
        {QStringLiteral("MONITOR_CARTAO"),
         QStringLiteral("tabelas MONITOR_CARTAO e MONITOR_ITEM do monitor da cozinha"),
         QStringLiteral("o monitor da cozinha não mostra cartões"), CreateKitchenCardTables},
        {QString::fromLatin1(kWakeupEvent),
         QStringLiteral("gatilho %1 no banco do palm").arg(QString::fromLatin1(kWakeupEvent)),
         QStringLiteral("pedidos novos esperam o timer de leitura"), MakeWakeupTrigger},
    };
    return objects;
}

QStringList EnsureOwnObjects(Datasets &datasets)
{
    QStringList missing;
    for (const OwnObject &object : OwnObjects()) {
        try {
            object.make(datasets);
        } catch (const std::exception &error) {
            const QString text = Reason(error);
            qCWarning(databaseLog).noquote()
                << "sem" << object.place + QStringLiteral(",") << object.consequence + QStringLiteral(":") << text;
            missing << object.name + QStringLiteral(": ") + text;
        }
    }
    return missing;
}

} // namespace vantro
