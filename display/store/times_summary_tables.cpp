#include "display/store/times_summary_tables.h"

#include "db/schema_steps.h"
#include "display/store/card_columns.h"
#include "display/store/item_times.h"

#include <QHash>

namespace vantro {

namespace {

// ITENS items of the card relayed at RELAYED (a timestamp), at STATION, of
// PRODUCT, done after SECONDS.
QString Change(const QString &relayed, const QString &station, const QString &product, const QString &seconds,
               int items)
{
    return QStringLiteral("INSERT INTO MONITOR_TEMPOS_MUDANCA (DIA, ESTACAO, HORA, PRODUTO, SEGUNDOS, ITENS) "
                          "VALUES (CAST(%1 AS DATE), %2, EXTRACT(HOUR FROM %1), %3, %4, %5);")
        .arg(relayed, station, product, seconds)
        .arg(items);
}

// A new item counts; an item whose done time changed moves to its new
// seconds. Its card's times as they are now: the card's own changes are the
// card's trigger's.
QString ItemTriggerBody()
{
    const auto seconds = [](const char *itemDone) {
        return SecondsToDoneSql(QLatin1String(itemDone), QStringLiteral(":C_PRONTO"), QStringLiteral(":C_BAIXADO"),
                                QStringLiteral(":C_CRIADO"));
    };
    return QStringList{
        QStringLiteral("AS"),
        QStringLiteral("DECLARE C_CRIADO TIMESTAMP;"),
        QStringLiteral("DECLARE C_ESTACAO INTEGER;"),
        QStringLiteral("DECLARE C_PRONTO TIMESTAMP;"),
        QStringLiteral("DECLARE C_BAIXADO TIMESTAMP;"),
        QStringLiteral("DECLARE ANTES INTEGER;"),
        QStringLiteral("DECLARE DEPOIS INTEGER;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  SELECT CRIADO, ESTACAO, PRONTO, BAIXADO FROM MONITOR_CARTAO WHERE ID = NEW.CARTAO"),
        QStringLiteral("    INTO :C_CRIADO, :C_ESTACAO, :C_PRONTO, :C_BAIXADO;"),
        QStringLiteral("  IF (C_CRIADO IS NULL) THEN EXIT;"),
        QStringLiteral("  DEPOIS = %1;").arg(seconds("NEW.PRONTO")),
        QStringLiteral("  IF (UPDATING) THEN"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("    ANTES = %1;").arg(seconds("OLD.PRONTO")),
        QStringLiteral("    IF (ANTES IS NOT DISTINCT FROM DEPOIS AND OLD.PRODUTO IS NOT DISTINCT FROM NEW.PRODUTO) "
                       "THEN EXIT;"),
        QStringLiteral("    ")
            + Change(QStringLiteral(":C_CRIADO"), QStringLiteral(":C_ESTACAO"), QStringLiteral("OLD.PRODUTO"),
                     QStringLiteral(":ANTES"), -1),
        QStringLiteral("  END"),
        QStringLiteral("  ")
            + Change(QStringLiteral(":C_CRIADO"), QStringLiteral(":C_ESTACAO"), QStringLiteral("NEW.PRODUTO"),
                     QStringLiteral(":DEPOIS"), 1),
        QStringLiteral("END"),
    }
        .join(QLatin1Char('\n'));
}

// A card whose ready or bump time changed moves its items that take their
// time from it.
QString CardTriggerBody()
{
    const auto seconds = [](const char *card) {
        const QString c = QLatin1String(card);
        return SecondsToDoneSql(QStringLiteral(":I_PRONTO"), c + QStringLiteral(".PRONTO"),
                                c + QStringLiteral(".BAIXADO"), c + QStringLiteral(".CRIADO"));
    };
    return QStringList{
        QStringLiteral("AS"),
        QStringLiteral("DECLARE I_PRODUTO TYPE OF COLUMN MONITOR_ITEM.PRODUTO;"),
        QStringLiteral("DECLARE I_PRONTO TIMESTAMP;"),
        QStringLiteral("DECLARE ANTES INTEGER;"),
        QStringLiteral("DECLARE DEPOIS INTEGER;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  IF (OLD.PRONTO IS NOT DISTINCT FROM NEW.PRONTO AND OLD.BAIXADO IS NOT DISTINCT FROM "
                       "NEW.BAIXADO AND OLD.CRIADO = NEW.CRIADO AND OLD.ESTACAO = NEW.ESTACAO) THEN EXIT;"),
        QStringLiteral("  FOR SELECT PRODUTO, PRONTO FROM MONITOR_ITEM WHERE CARTAO = NEW.ID"),
        QStringLiteral("    INTO :I_PRODUTO, :I_PRONTO DO"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("    ANTES = %1;").arg(seconds("OLD")),
        QStringLiteral("    DEPOIS = %1;").arg(seconds("NEW")),
        QStringLiteral("    IF (ANTES IS DISTINCT FROM DEPOIS OR OLD.CRIADO <> NEW.CRIADO OR OLD.ESTACAO <> "
                       "NEW.ESTACAO) THEN"),
        QStringLiteral("    BEGIN"),
        QStringLiteral("      ")
            + Change(QStringLiteral("OLD.CRIADO"), QStringLiteral("OLD.ESTACAO"), QStringLiteral(":I_PRODUTO"),
                     QStringLiteral(":ANTES"), -1),
        QStringLiteral("      ")
            + Change(QStringLiteral("NEW.CRIADO"), QStringLiteral("NEW.ESTACAO"), QStringLiteral(":I_PRODUTO"),
                     QStringLiteral(":DEPOIS"), 1),
        QStringLiteral("    END"),
        QStringLiteral("  END"),
        QStringLiteral("END"),
    }
        .join(QLatin1Char('\n'));
}

} // namespace

void CreateTimesSummaryTables(Datasets &d)
{
    // What exists, in one look-up: this runs at every attach.
    Query &lookup = d.mainStatement;
    lookup.Reopen(QStringLiteral("select trim(RDB$RELATION_NAME) as NAME, cast(null as blob sub_type text) as TEXTO "
                                 "from RDB$RELATIONS where RDB$RELATION_NAME in ('MONITOR_TEMPOS', "
                                 "'MONITOR_TEMPOS_MUDANCA') union all select trim(RDB$TRIGGER_NAME), "
                                 "RDB$TRIGGER_SOURCE from RDB$TRIGGERS where RDB$TRIGGER_NAME in "
                                 "('MONITOR_ITEM_TEMPOS', 'MONITOR_CARTAO_TEMPOS')"));
    QHash<QString, QString> found; // name -> a trigger's text
    for (; !lookup.Eof(); lookup.Next())
        found.insert(lookup.FieldByName(QStringLiteral("NAME")).AsText(),
                     lookup.FieldByName(QStringLiteral("TEXTO")).AsText().trimmed());
    lookup.Close();
    if (!found.contains(QStringLiteral("MONITOR_TEMPOS")))
        RunLines(d.mainSchemaChange,
                 {QStringLiteral("CREATE TABLE MONITOR_TEMPOS ("), QStringLiteral("DIA DATE NOT NULL,"),
                  QStringLiteral("PARTE SMALLINT NOT NULL,"),
                  QStringLiteral("DADOS VARCHAR(%1) CHARACTER SET OCTETS NOT NULL,").arg(kTimesPartBytes),
                  QStringLiteral("PRIMARY KEY (DIA, PARTE))")});
    if (!found.contains(QStringLiteral("MONITOR_TEMPOS_MUDANCA")))
        RunLines(d.mainSchemaChange,
                 {QStringLiteral("CREATE TABLE MONITOR_TEMPOS_MUDANCA ("), QStringLiteral("DIA DATE NOT NULL,"),
                  QStringLiteral("ESTACAO INTEGER NOT NULL,"), QStringLiteral("HORA SMALLINT NOT NULL,"),
                  QStringLiteral("PRODUTO VARCHAR(%1),").arg(CardWidth::kProduct), QStringLiteral("SEGUNDOS INTEGER,"),
                  QStringLiteral("ITENS INTEGER NOT NULL)")});
    // A trigger of another text (an older release's) is made afresh.
    const std::pair<QString, QString> triggers[] = {
        {QStringLiteral("MONITOR_ITEM_TEMPOS FOR MONITOR_ITEM ACTIVE AFTER INSERT OR UPDATE POSITION 0"),
         ItemTriggerBody()},
        {QStringLiteral("MONITOR_CARTAO_TEMPOS FOR MONITOR_CARTAO ACTIVE AFTER UPDATE POSITION 0"), CardTriggerBody()},
    };
    for (const auto &[head, body] : triggers) {
        if (found.value(head.section(QLatin1Char(' '), 0, 0)) != body)
            RunLines(d.mainSchemaChange, {QStringLiteral("CREATE OR ALTER TRIGGER ") + head, body});
    }
}

} // namespace vantro
