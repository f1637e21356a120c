/*
 * Lists the database objects the program makes for itself, each with a name, the place it lives,
 * what fails without it and a function that makes it. EnsureOwnObjects runs every maker in list
 * order and carries on past a failure, logging it and adding a "name: reason" line to the list it
 * returns. An empty result means every maker returned without raising.
 */
#include "db/own_objects.h"

#include "db/database_error.h"
#include "db/database_log.h"
#include "db/schema_upgrade.h"
#include "db/wakeup_trigger.h"

namespace vantro {

namespace {

// The server's text alone: the statement is the object's, named already.
QString Reason(const std::exception &error)
{
    // A DatabaseError gives its message without the statement; other exceptions give what() read
    // as UTF-8. simplified folds line breaks so the warning stays on one log line.
    if (const auto *database = dynamic_cast<const DatabaseError *>(&error))
        return database->Message().simplified();
    return QString::fromUtf8(error.what()).simplified();
}

} // namespace

const std::vector<OwnObject> &OwnObjects()
{
    // Built once on first call and shared after.
    static const std::vector<OwnObject> objects{
        {QStringLiteral("MESA.IMPRESSORA"), QStringLiteral("column IMPRESSORA of MESA on the main database"),
         QStringLiteral("no item can be copied"),
         [](Datasets &d) {
             AddSlotColumn(d);
             d.mainStatement.Close();
         }},
        {QStringLiteral("FILA_IMPRESSAO"), QStringLiteral("table FILA_IMPRESSAO on the main database"),
         QStringLiteral("no ticket or bill check can be queued"), CreatePrintQueue},
        {QStringLiteral("MONITOR_CARTAO"), QStringLiteral("kitchen display tables MONITOR_CARTAO and MONITOR_ITEM"),
         QStringLiteral("the kitchen display shows no cards"), CreateKitchenCardTables},
        {QString::fromLatin1(kWakeupEvent),
         QStringLiteral("trigger %1 on the handheld database").arg(QString::fromLatin1(kWakeupEvent)),
         QStringLiteral("new orders wait for the poll timer"), MakeWakeupTrigger},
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
                << "no" << object.place + QStringLiteral(",") << object.consequence + QStringLiteral(":") << text;
            missing << object.name + QStringLiteral(": ") + text;
        }
    }
    return missing;
}

} // namespace vantro
