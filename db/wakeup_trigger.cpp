#include "db/wakeup_trigger.h"

#include "db/sql_text.h"

namespace vantro {

namespace {

// Posts for a row that has just become a pending item or a bill request, or
// that moved to another table as one; never for the relay's mark.
const QStringList kTriggerLines{
    QStringLiteral("CREATE TRIGGER %1 FOR MESA ACTIVE AFTER INSERT OR UPDATE AS"),
    QStringLiteral("BEGIN"),
    QStringLiteral("  IF (NEW.COZINHA IN ('9', '7') AND NEW.MESA IS DISTINCT FROM 'EXCLUIR'"),
    QStringLiteral(
        "      AND (INSERTING OR OLD.COZINHA IS DISTINCT FROM NEW.COZINHA OR OLD.MESA IS DISTINCT FROM NEW.MESA)) THEN"),
    QStringLiteral("    POST_EVENT '%1';"),
    QStringLiteral("END"),
};

} // namespace

void MakeWakeupTrigger(Datasets &d)
{
    const QString name = QString::fromLatin1(kWakeupEvent);
    d.handheldLookup.SetSql(QStringLiteral("select RDB$TRIGGER_NAME from RDB$TRIGGERS where RDB$TRIGGER_NAME = ")
                            + QuoteSql(name));
    d.handheldLookup.Open();
    if (!d.handheldLookup.Eof())
        return;
    d.handheldStatement.SetSql(kTriggerLines.join(QLatin1Char('\n')).arg(name));
    d.handheldStatement.Execute();
}

} // namespace vantro
