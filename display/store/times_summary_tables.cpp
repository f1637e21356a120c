/*
 * Makes, at every attach, what the times summaries need in the main database: the packed
 * summaries' table, the pending changes' table (adding its TIPO column to an older one) and two
 * triggers whose PSQL is built here. The triggers note every change as rows of signed item counts:
 * -1 under the old day, hour, station, product and seconds, and +1 under the new ones, so that
 * summing ITENS per key gives what moved. The item trigger follows an item's done seconds,
 * product, wait and cooking. The card trigger follows the card's screen counts and moves all its
 * items when its ready or bump time, day or station changes. A table or column is created only
 * when absent, and a trigger only when its stored text differs from the built one.
 */
#include "display/store/times_summary_tables.h"

#include "db/schema_steps.h"
#include "display/store/card_columns.h"
#include "display/store/item_times.h"
#include "display/store/started_times.h"

#include <QHash>

namespace vantro {

namespace {

// ITENS of the kind, of the card relayed at RELAYED (a timestamp), at
// STATION, of PRODUCT, after SECONDS.
QString Change(TimesChange kind, const QString &relayed, const QString &station, const QString &product,
               const QString &seconds, int items)
{
    // DIA and HORA both come from the relayed timestamp, so a change lands on its card's day and
    // hour. With kind Done, relayed :C_CRIADO, station :C_ESTACAO, product NEW.PRODUTO, seconds
    // :DEPOIS and items 1, the values read CAST(:C_CRIADO AS DATE), :C_ESTACAO, EXTRACT(HOUR FROM
    // :C_CRIADO), the Done code, NEW.PRODUTO, :DEPOIS, 1.
    return QStringLiteral("INSERT INTO MONITOR_TEMPOS_MUDANCA (DIA, ESTACAO, HORA, TIPO, PRODUTO, SEGUNDOS, ITENS) "
                          "VALUES (CAST(%1 AS DATE), %2, EXTRACT(HOUR FROM %1), %3, %4, %5, %6);")
        .arg(relayed, station)
        .arg(int(kind))
        .arg(product, seconds)
        .arg(items);
}

// An item's wait and cooking, ITENS `items`, noted where it counts.
QStringList StartedChanges(const QString &relayed, const QString &station, const QString &wait, const QString &cooking,
                           int items)
{
    const QString null = QStringLiteral("NULL");
    // A null wait notes nothing. A null cooking with a wait is still noted, and is read back as a
    // started item that is not done. The product is NULL because started counts are grouped by
    // station and hour only.
    return {QStringLiteral("IF (%1 IS NOT NULL) THEN").arg(wait), QStringLiteral("BEGIN"),
            QStringLiteral("  ") + Change(TimesChange::Wait, relayed, station, null, wait, items),
            QStringLiteral("  ") + Change(TimesChange::Cooking, relayed, station, null, cooking, items),
            QStringLiteral("END")};
}

QStringList Indented(const QStringList &lines, int by)
{
    QStringList indented;
    for (const QString &line : lines)
        indented << QString(by, QLatin1Char(' ')) + line;
    return indented;
}

// Both triggers' seconds before and after a change, done and started.
const QString kMovedSecondsDeclarations = QStringLiteral(
    "DECLARE ANTES INTEGER;\nDECLARE DEPOIS INTEGER;\nDECLARE ESPERA_ANTES INTEGER;\nDECLARE PREPARO_ANTES "
    "INTEGER;\nDECLARE ESPERA INTEGER;\nDECLARE PREPARO INTEGER;");

// A new item counts; an item whose done time or start changed moves to its
// new seconds. Its card's times as they are now: the card's own changes
// are the card's trigger's.
QString ItemTriggerBody()
{
    // The day, hour and station are the card's, read below by NEW.CARTAO.
    const QString card = QStringLiteral(":C_CRIADO"), station = QStringLiteral(":C_ESTACAO");
    const auto seconds = [](const char *itemDone) {
        return SecondsToDoneSql(QLatin1String(itemDone), QStringLiteral(":C_PRONTO"), QStringLiteral(":C_BAIXADO"),
                                QStringLiteral(":C_CRIADO"));
    };
    // Both seconds are built from the card's creation, the item's INICIO, and an end taken from
    // the item's PRONTO, else the card's PRONTO, else its BAIXADO.
    const auto started = [](bool cooking, const char *item) {
        const QString i = QLatin1String(item);
        return StartedSecondsSql(cooking, QStringLiteral(":C_CRIADO"), i + QStringLiteral(".INICIO"),
                                 QStringLiteral("coalesce(%1.PRONTO, :C_PRONTO, :C_BAIXADO)").arg(i));
    };
    // The started counts move when either of the two seconds changes; IS DISTINCT FROM treats two
    // NULLs as equal and a NULL against a value as different.
    const QString moved = QStringLiteral("ESPERA_ANTES IS DISTINCT FROM ESPERA OR PREPARO_ANTES IS DISTINCT FROM "
                                         "PREPARO");
    // The body reads the card, then computes the item's new seconds and, on update, its old ones.
    // A NULL C_CRIADO means no card was found, and nothing is noted. A change in done seconds or
    // product removes the old count under OLD.PRODUTO before the new count is added.
    QStringList lines{
        QStringLiteral("AS"),
        QStringLiteral("DECLARE C_CRIADO TIMESTAMP;"),
        QStringLiteral("DECLARE C_ESTACAO INTEGER;"),
        QStringLiteral("DECLARE C_PRONTO TIMESTAMP;"),
        QStringLiteral("DECLARE C_BAIXADO TIMESTAMP;"),
        kMovedSecondsDeclarations,
        QStringLiteral("BEGIN"),
        QStringLiteral("  SELECT CRIADO, ESTACAO, PRONTO, BAIXADO FROM MONITOR_CARTAO WHERE ID = NEW.CARTAO"),
        QStringLiteral("    INTO :C_CRIADO, :C_ESTACAO, :C_PRONTO, :C_BAIXADO;"),
        QStringLiteral("  IF (C_CRIADO IS NULL) THEN EXIT;"),
        QStringLiteral("  DEPOIS = %1;").arg(seconds("NEW.PRONTO")),
        QStringLiteral("  ESPERA = %1;").arg(started(false, "NEW")),
        QStringLiteral("  PREPARO = %1;").arg(started(true, "NEW")),
        QStringLiteral("  IF (UPDATING) THEN"),
        QStringLiteral("  BEGIN"),
        QStringLiteral("    ANTES = %1;").arg(seconds("OLD.PRONTO")),
        QStringLiteral("    ESPERA_ANTES = %1;").arg(started(false, "OLD")),
        QStringLiteral("    PREPARO_ANTES = %1;").arg(started(true, "OLD")),
        QStringLiteral("    IF (ANTES IS DISTINCT FROM DEPOIS OR OLD.PRODUTO IS DISTINCT FROM NEW.PRODUTO) THEN"),
        QStringLiteral("      ")
            + Change(TimesChange::Done, card, station, QStringLiteral("OLD.PRODUTO"), QStringLiteral(":ANTES"), -1),
        QStringLiteral("    IF (%1) THEN").arg(moved),
        QStringLiteral("    BEGIN"),
    };
    // On insert, ANTES, ESPERA_ANTES and PREPARO_ANTES are never assigned and stay NULL. So the
    // INSERTING test adds the done count, and the started test holds as soon as a new wait or
    // cooking exists. The -1 started rows sit inside the UPDATING block only.
    lines << Indented(StartedChanges(card, station, QStringLiteral(":ESPERA_ANTES"), QStringLiteral(":PREPARO_ANTES"),
                                     -1),
                      6)
          << QStringLiteral("    END") << QStringLiteral("  END")
          << QStringLiteral("  IF (INSERTING OR ANTES IS DISTINCT FROM DEPOIS OR OLD.PRODUTO IS DISTINCT FROM "
                            "NEW.PRODUTO) THEN")
          << QStringLiteral("    ")
                 + Change(TimesChange::Done, card, station, QStringLiteral("NEW.PRODUTO"), QStringLiteral(":DEPOIS"), 1)
          << QStringLiteral("  IF (%1) THEN").arg(moved) << QStringLiteral("  BEGIN")
          << Indented(StartedChanges(card, station, QStringLiteral(":ESPERA"), QStringLiteral(":PREPARO"), 1), 4)
          << QStringLiteral("  END") << QStringLiteral("END");
    return lines.join(QLatin1Char('\n'));
}

// A card's screens: sent, seen on one, printed for want of one; each
// counted when the card was sent, moved when its day, hour or station did.
QStringList CardCountChanges()
{
    // Sent is tested on MOSTRADO itself, so for it the test reduces to MOSTRADO being set; seen
    // and on paper also need the card to have been sent.
    const std::pair<TimesChange, const char *> kinds[] = {{TimesChange::Sent, "MOSTRADO"},
                                                          {TimesChange::Seen, "VISTO"},
                                                          {TimesChange::OnPaper, "SEM_TELA"}};
    QStringList lines;
    const QString null = QStringLiteral("NULL");
    for (const auto &[kind, column] : kinds) {
        const auto counted = [column](const char *card) {
            return QStringLiteral("%1.MOSTRADO IS NOT NULL AND %1.%2 IS NOT NULL")
                .arg(QLatin1String(card), QLatin1String(column));
        };
        // Old counts leave when the old card counted and either its key moved or the new card no
        // longer counts. New counts arrive when the new card counts and either the key moved or
        // the old card did not count. A card first seen at the same day, hour and station
        // therefore notes only +1 Seen.
        lines << QStringLiteral("  IF (%1 AND (MUDOU OR NOT (%2))) THEN").arg(counted("OLD"), counted("NEW"))
              << QStringLiteral("    ")
                     + Change(kind, QStringLiteral("OLD.CRIADO"), QStringLiteral("OLD.ESTACAO"), null, null, -1)
              << QStringLiteral("  IF (%1 AND (MUDOU OR NOT (%2))) THEN").arg(counted("NEW"), counted("OLD"))
              << QStringLiteral("    ")
                     + Change(kind, QStringLiteral("NEW.CRIADO"), QStringLiteral("NEW.ESTACAO"), null, null, 1);
    }
    return lines;
}

// A card whose ready or bump time changed moves its items that take their
// time from it; its screens' counts change with it.
QString CardTriggerBody()
{
    // An item's done seconds are built from its own PRONTO together with the card's old or new
    // ready, bump and creation times, so the same item is measured both before and after the card
    // changed.
    const auto seconds = [](const char *card) {
        const QString c = QLatin1String(card);
        return SecondsToDoneSql(QStringLiteral(":I_PRONTO"), c + QStringLiteral(".PRONTO"),
                                c + QStringLiteral(".BAIXADO"), c + QStringLiteral(".CRIADO"));
    };
    const auto started = [](bool cooking, const char *card) {
        const QString c = QLatin1String(card);
        return StartedSecondsSql(cooking, c + QStringLiteral(".CRIADO"), QStringLiteral(":I_INICIO"),
                                 QStringLiteral("coalesce(:I_PRONTO, %1.PRONTO, %1.BAIXADO)").arg(c));
    };
    // MUDOU marks a card whose day, hour or station changed. Every count the card holds must then
    // leave the old key and reach the new one, even when the seconds are equal.
    QStringList lines{
        QStringLiteral("AS"),
        QStringLiteral("DECLARE I_PRODUTO TYPE OF COLUMN MONITOR_ITEM.PRODUTO;"),
        QStringLiteral("DECLARE I_PRONTO TIMESTAMP;"),
        QStringLiteral("DECLARE I_INICIO TIMESTAMP;"),
        kMovedSecondsDeclarations,
        QStringLiteral("DECLARE MUDOU BOOLEAN;"),
        QStringLiteral("BEGIN"),
        QStringLiteral("  MUDOU = OLD.CRIADO IS DISTINCT FROM NEW.CRIADO OR OLD.ESTACAO IS DISTINCT FROM "
                       "NEW.ESTACAO;"),
    };
    // The screens' counts are noted before the INSERTING exit, so a new card is counted at once.
    lines << CardCountChanges();
    // After the counts, an insert stops, and so does an update that leaves PRONTO, BAIXADO and the
    // key alone. Otherwise each item of the card is moved, by -1 under OLD and +1 under NEW, for
    // done and for started times.
    lines << QStringLiteral("  IF (INSERTING) THEN EXIT; -- its items come after it")
          << QStringLiteral("  IF (OLD.PRONTO IS NOT DISTINCT FROM NEW.PRONTO AND OLD.BAIXADO IS NOT DISTINCT FROM "
                            "NEW.BAIXADO AND NOT MUDOU) THEN EXIT;")
          << QStringLiteral("  FOR SELECT PRODUTO, PRONTO, INICIO FROM MONITOR_ITEM WHERE CARTAO = NEW.ID")
          << QStringLiteral("    INTO :I_PRODUTO, :I_PRONTO, :I_INICIO DO") << QStringLiteral("  BEGIN")
          << QStringLiteral("    ANTES = %1;").arg(seconds("OLD"))
          << QStringLiteral("    DEPOIS = %1;").arg(seconds("NEW"))
          << QStringLiteral("    IF (ANTES IS DISTINCT FROM DEPOIS OR MUDOU) THEN") << QStringLiteral("    BEGIN")
          << QStringLiteral("      ")
                 + Change(TimesChange::Done, QStringLiteral("OLD.CRIADO"), QStringLiteral("OLD.ESTACAO"),
                          QStringLiteral(":I_PRODUTO"), QStringLiteral(":ANTES"), -1)
          << QStringLiteral("      ")
                 + Change(TimesChange::Done, QStringLiteral("NEW.CRIADO"), QStringLiteral("NEW.ESTACAO"),
                          QStringLiteral(":I_PRODUTO"), QStringLiteral(":DEPOIS"), 1)
          << QStringLiteral("    END") << QStringLiteral("    ESPERA_ANTES = %1;").arg(started(false, "OLD"))
          << QStringLiteral("    PREPARO_ANTES = %1;").arg(started(true, "OLD"))
          << QStringLiteral("    ESPERA = %1;").arg(started(false, "NEW"))
          << QStringLiteral("    PREPARO = %1;").arg(started(true, "NEW"))
          << QStringLiteral("    IF (ESPERA_ANTES IS DISTINCT FROM ESPERA OR PREPARO_ANTES IS DISTINCT FROM PREPARO "
                            "OR MUDOU) THEN")
          << QStringLiteral("    BEGIN")
          << Indented(StartedChanges(QStringLiteral("OLD.CRIADO"), QStringLiteral("OLD.ESTACAO"),
                                     QStringLiteral(":ESPERA_ANTES"), QStringLiteral(":PREPARO_ANTES"), -1),
                      6)
          << Indented(StartedChanges(QStringLiteral("NEW.CRIADO"), QStringLiteral("NEW.ESTACAO"),
                                     QStringLiteral(":ESPERA"), QStringLiteral(":PREPARO"), 1),
                      6)
          << QStringLiteral("    END") << QStringLiteral("  END") << QStringLiteral("END");
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void CreateTimesSummaryTables(Datasets &d)
{
    // What exists, in one look-up: this runs at every attach.
    Query &lookup = d.mainStatement;
    // Tables and the TIPO column come back with a NULL text, and triggers with their stored
    // source, so one pass tells both what exists and which trigger text is current.
    lookup.Reopen(QStringLiteral("select trim(RDB$RELATION_NAME) as NAME, cast(null as blob sub_type text) as TEXTO "
                                 "from RDB$RELATIONS where RDB$RELATION_NAME in ('MONITOR_TEMPOS', "
                                 "'MONITOR_TEMPOS_MUDANCA') union all select trim(RDB$FIELD_NAME), null from "
                                 "RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'MONITOR_TEMPOS_MUDANCA' and "
                                 "RDB$FIELD_NAME = 'TIPO' union all select trim(RDB$TRIGGER_NAME), "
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
    // The kind came later: the changes noted before it are all done times.
    const QString kind = QStringLiteral("TIPO SMALLINT DEFAULT %1 NOT NULL").arg(int(TimesChange::Done));
    if (!found.contains(QStringLiteral("MONITOR_TEMPOS_MUDANCA")))
        RunLines(d.mainSchemaChange,
                 {QStringLiteral("CREATE TABLE MONITOR_TEMPOS_MUDANCA ("), QStringLiteral("DIA DATE NOT NULL,"),
                  QStringLiteral("ESTACAO INTEGER NOT NULL,"), QStringLiteral("HORA SMALLINT NOT NULL,"),
                  QStringLiteral("PRODUTO VARCHAR(%1),").arg(CardWidth::kProduct), QStringLiteral("SEGUNDOS INTEGER,"),
                  QStringLiteral("ITENS INTEGER NOT NULL,"), kind + QStringLiteral(")")});
    else if (!found.contains(QStringLiteral("TIPO")))
        RunLines(d.mainSchemaChange, {QStringLiteral("ALTER TABLE MONITOR_TEMPOS_MUDANCA ADD ") + kind});
    // A trigger of another text (an older release's) is made afresh.
    const std::pair<QString, QString> triggers[] = {
        {QStringLiteral("MONITOR_ITEM_TEMPOS FOR MONITOR_ITEM ACTIVE AFTER INSERT OR UPDATE POSITION 0"),
         ItemTriggerBody()},
        {QStringLiteral("MONITOR_CARTAO_TEMPOS FOR MONITOR_CARTAO ACTIVE AFTER INSERT OR UPDATE POSITION 0"),
         CardTriggerBody()},
    };
    for (const auto &[head, body] : triggers) {
        // The trigger's name is the first word of its head. A trigger that is missing or has
        // another text is made by CREATE OR ALTER, which covers both cases.
        if (found.value(head.section(QLatin1Char(' '), 0, 0)) != body)
            RunLines(d.mainSchemaChange, {QStringLiteral("CREATE OR ALTER TRIGGER ") + head, body});
    }
}

} // namespace vantro
