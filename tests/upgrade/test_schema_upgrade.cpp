/*
 * Tests RunSchemaUpgrade against real copies of the databases. A Recorder attaches statement
 * observers to both connections and captures every statement in order, so the tests can compare
 * the upgrade's exact SQL as well as the schema and rows it leaves. The cases cover fresh
 * databases, a second run, tables from an earlier release, state checks written for fewer states,
 * the mapping from the option value to 'S' or 'N', and a failing step that throws DatabaseError.
 * Statements run before a Recorder is made are not recorded, so fixture setup never appears among
 * the statements being checked.
 */
#include "db/database_error.h"
#include "testkit/test_databases.h"
#include "upgrade/schema_upgrade.h"

#include <QTest>

using namespace vantro;
using test::TestDatabases;

namespace {

// The text the upgrade uses to check whether a table exists, compared verbatim, double space
// included. The quoted table name is appended after it.
const QString kLookup = QStringLiteral(
    "select * from rdb$relation_fields  where RDB$RELATION_FIELDS.rdb$relation_name = ");

// The statements each connection runs, in order.
struct Recorder {
    explicit Recorder(Datasets &d)
    {
        // Each observer captures this, so the Recorder must stay alive while recorded statements
        // run. Only statements run after construction are captured.
        d.Logon.SetStatementObserver([this](const QString &sql) { main << sql; });
        d.LogonP.SetStatementObserver([this](const QString &sql) { handheld << sql; });
    }
    // Drops statements that begin with a lowercase "select", which is how the upgrade's look-ups
    // begin. The test is case-sensitive: an uppercase SELECT would count as a change.
    static QStringList Changes(const QStringList &statements)
    {
        QStringList changes;
        for (const QString &sql : statements)
            if (!sql.startsWith(QStringLiteral("select")))
                changes << sql;
        return changes;
    }
    QStringList main;
    QStringList handheld;
};

QStringList Columns(Connection &connection, const QString &table)
{
    // Names are trimmed and returned in column order. A table that does not exist gives an empty
    // list, which Outcome shows as empty parentheses. The table name must be in upper case to
    // match how it is stored.
    return TestDatabases::Rows(
        connection,
        QStringLiteral(
            "select trim(rdb$field_name) from rdb$relation_fields where rdb$relation_name = '%1' order by rdb$field_position")
            .arg(table));
}

// What the upgrade left: the columns of each handheld table, GERAID's rows,
// and whether the main database's MESA has its printer column.
QString Outcome(Datasets &datasets)
{
    QStringList parts;
    for (const char *table : {"FECHAR", "CONFIG", "PROMOCAO"})
        parts << QStringLiteral("%1(%2)").arg(table, Columns(datasets.LogonP, table).join(','));
    parts << "GERAID(" + TestDatabases::Rows(datasets.LogonP, "select * from geraid").join(',') + ')';
    const QStringList mesa = Columns(datasets.Logon, "MESA");
    parts << (mesa.isEmpty()                ? "MESA()"
              : mesa.contains("IMPRESSORA") ? "MESA(with IMPRESSORA)"
                                            : "MESA(without IMPRESSORA)");
    return parts.join(' ');
}

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT

private slots:
    void freshDatabasesGetEveryObjectWithTheExactStatements()
    {
        TestDatabases db;
        Recorder recorded(db.datasets);
        RunSchemaUpgrade(db.datasets, 0);

        // Appended after kLookup to check for a single column. It keeps its spacing exactly.
        const QString column = QStringLiteral(" AND  RDB$RELATION_FIELDS.RDB$FIELD_NAME = ");
        // Last, the wake-up trigger (what it posts is tested with the events).
        QVERIFY2(recorded.handheld.last().startsWith("CREATE TRIGGER VANTRO_PEDIDO FOR MESA "),
                 qPrintable(recorded.handheld.last()));
        // The trigger is checked only by its prefix and then removed, so the rest can be compared
        // exactly.
        recorded.handheld.removeLast();
        // Each table is looked up and then created, GERAID is seeded with a single row, and two
        // columns are added. MAIOR is set to 'N' because the option value 0 gives 'N'. The
        // trigger's existence look-up comes last.
        QCOMPARE(
            recorded.handheld,
            QStringList(
                {kLookup + "'FECHAR'", "CREATE TABLE FECHAR (\nFECHAR VARCHAR(1)\n)", kLookup + "'CONFIG'",
                 "CREATE TABLE CONFIG (\nCOVER VARCHAR(1),\nSERV  VARCHAR(1),\nVLRCOVER  FLOAT,\nVLRSERV   FLOAT\n)",
                 kLookup + "'PROMOCAO'", "CREATE TABLE PROMOCAO (\nPROMOCAO  VARCHAR(1)\n)", kLookup + "'GERAID'",
                 "CREATE TABLE GERAID (\nID  INTEGER NOT NULL\n)", "insert into GERAID (ID) values ('0') ",
                 kLookup + "'FECHAR'" + column + "'ABRIR'", "ALTER TABLE FECHAR  ADD ABRIR VARCHAR(1);",
                 kLookup + "'CONFIG'" + column + "'MAIOR'", "ALTER TABLE CONFIG  ADD MAIOR VARCHAR(1);",
                 "UPDATE CONFIG SET MAIOR = 'N'",
                 "select RDB$TRIGGER_NAME from RDB$TRIGGERS where RDB$TRIGGER_NAME = 'VANTRO_PEDIDO'"}));
        // The program's own objects follow: the slot column looked up again, then the print queue.
        QCOMPARE(recorded.main.mid(0, 4),
                 QStringList({kLookup + "'MESA'" + column + "'IMPRESSORA'",
                              "ALTER TABLE MESA   ADD IMPRESSORA VARCHAR(1);",
                              kLookup + "'MESA'" + column + "'IMPRESSORA'", kLookup + "'FILA_IMPRESSAO'"}));
        // Only the head of the queue's create statement is fixed here.
        QVERIFY(recorded.main[4].startsWith("CREATE TABLE FILA_IMPRESSAO ("));
        // Then the check of its states, the kitchen display's card id
        // sequence, tables, indexes and the checks of their states.
        QStringList made;
        // Index 5 skips the four look-ups and the queue's creation. Each change is cut at its
        // first '(', so "CREATE TABLE MONITOR_CARTAO (ID ..." becomes "CREATE TABLE
        // MONITOR_CARTAO". In trigger bodies the first '(' comes later, hence the long expected
        // strings that end in "IF".
        for (const QString &sql : Recorder::Changes(recorded.main.mid(5)))
            made << sql.section(QLatin1Char('('), 0, 0).trimmed();
        QCOMPARE(made, QStringList({"ALTER TABLE FILA_IMPRESSAO ADD CONSTRAINT FILA_IMPRESSAO_ESTADO_VALIDO check",
                                    "CREATE SEQUENCE MONITOR_CARTAO_ID", "CREATE TABLE MONITOR_CARTAO",
                                    "CREATE TABLE MONITOR_ITEM", "CREATE INDEX MONITOR_ITEM_CARTAO ON MONITOR_ITEM",
                                    "CREATE INDEX MONITOR_CARTAO_SEQ ON MONITOR_CARTAO",
                                    "CREATE INDEX MONITOR_CARTAO_CRIADO ON MONITOR_CARTAO",
                                    "CREATE INDEX MONITOR_CARTAO_ESTADO ON MONITOR_CARTAO",
                                    "ALTER TABLE MONITOR_CARTAO ADD CONSTRAINT MONITOR_CARTAO_ESTADO_VALIDO check",
                                    "ALTER TABLE MONITOR_ITEM ADD CONSTRAINT MONITOR_ITEM_ESTADO_VALIDO check",
                                    "CREATE TABLE MONITOR_TEMPOS", "CREATE TABLE MONITOR_TEMPOS_MUDANCA",
                                    "CREATE OR ALTER TRIGGER MONITOR_ITEM_TEMPOS FOR MONITOR_ITEM ACTIVE AFTER INSERT "
                                    "OR UPDATE POSITION 0\nAS\nDECLARE C_CRIADO TIMESTAMP;\nDECLARE C_ESTACAO "
                                    "INTEGER;\nDECLARE C_PRONTO TIMESTAMP;\nDECLARE C_BAIXADO "
                                    "TIMESTAMP;\nDECLARE ANTES INTEGER;\nDECLARE DEPOIS INTEGER;\nDECLARE "
                                    "ESPERA_ANTES INTEGER;\nDECLARE PREPARO_ANTES INTEGER;\nDECLARE ESPERA "
                                    "INTEGER;\nDECLARE PREPARO INTEGER;\nBEGIN\n  SELECT "
                                    "CRIADO, ESTACAO, PRONTO, BAIXADO FROM MONITOR_CARTAO WHERE ID = NEW.CARTAO\n    "
                                    "INTO :C_CRIADO, :C_ESTACAO, :C_PRONTO, :C_BAIXADO;\n  IF",
                                    "CREATE OR ALTER TRIGGER MONITOR_CARTAO_TEMPOS FOR MONITOR_CARTAO ACTIVE AFTER "
                                    "INSERT OR UPDATE POSITION 0\nAS\nDECLARE I_PRODUTO TYPE OF COLUMN "
                                    "MONITOR_ITEM.PRODUTO;\nDECLARE I_PRONTO TIMESTAMP;\nDECLARE I_INICIO "
                                    "TIMESTAMP;\nDECLARE ANTES INTEGER;\nDECLARE DEPOIS INTEGER;\nDECLARE "
                                    "ESPERA_ANTES INTEGER;\nDECLARE PREPARO_ANTES INTEGER;\nDECLARE ESPERA "
                                    "INTEGER;\nDECLARE PREPARO INTEGER;\nDECLARE MUDOU BOOLEAN;\nBEGIN\n  MUDOU = "
                                    "OLD.CRIADO IS DISTINCT FROM NEW.CRIADO OR OLD.ESTACAO IS DISTINCT FROM "
                                    "NEW.ESTACAO;\n  IF"}));
        // Skipping the first nine columns checks only the later columns, in their order.
        QCOMPARE(Columns(db.datasets.Logon, "MONITOR_CARTAO").mid(9),
                 QStringList({"MOSTRADO", "PRONTO", "BAIXADO", "ENTREGUE", "VISTO", "SEM_TELA", "URGENTE", "CIENTE",
                              "ALERGIAS"}));
        QCOMPARE(Columns(db.datasets.Logon, "MONITOR_ITEM").mid(9), QStringList({"PRONTO", "INICIO", "ALERGIAS"}));

        Connection &handheld = db.datasets.LogonP;
        QCOMPARE(Columns(handheld, "FECHAR"), QStringList({"FECHAR", "ABRIR"}));
        QCOMPARE(Columns(handheld, "CONFIG"), QStringList({"COVER", "SERV", "VLRCOVER", "VLRSERV", "MAIOR"}));
        QCOMPARE(Columns(handheld, "PROMOCAO"), QStringList({"PROMOCAO"}));
        QCOMPARE(TestDatabases::Rows(handheld, "select * from geraid"), QStringList({"0"}));
        for (const char *table : {"FECHAR", "CONFIG", "PROMOCAO"})
            QCOMPARE(TestDatabases::Rows(handheld, QStringLiteral("select count(*) from %1").arg(table)),
                     QStringList({"0"}));
        QVERIFY(Columns(db.datasets.Logon, "MESA").contains("IMPRESSORA"));
        // The upgrade must leave the shared main statement closed.
        QVERIFY(!db.datasets.mainStatement.IsOpen());
    }

    // Runs on databases that are already upgraded, so every object exists and only the option is
    // written again.
    void secondRunOnlyCopiesTheOption()
    {
        TestDatabases db(TestDatabases::Schema::Upgraded);
        TestDatabases::Exec(db.datasets.LogonP, "insert into config (cover, maior) values ('S', 'N')");
        TestDatabases::Exec(db.datasets.LogonP, "insert into config (cover, maior) values ('N', null)");
        // Made after the inserts, so those inserts are not recorded.
        Recorder recorded(db.datasets);
        // 16448 includes bit 64, so the flag is 'S'. The update covers every row, turning both the
        // 'N' row and the null row into 'S'.
        RunSchemaUpgrade(db.datasets, 16448);
        QCOMPARE(Recorder::Changes(recorded.handheld), QStringList({"UPDATE CONFIG SET MAIOR = 'S'"}));
        QCOMPARE(Recorder::Changes(recorded.main), QStringList());
        // The look-ups of IMPRESSORA (step and own object), of the print
        // queue and of the kitchen display's sequence, tables and indexes,
        // of the queue's and the display's state checks, and one of the
        // times' summaries' tables and triggers.
        QCOMPARE(recorded.main.size(), 10);
        QCOMPARE(TestDatabases::Rows(db.datasets.LogonP, "select maior from config"), QStringList({"S", "S"}));
    }

    // Tables of an earlier release gain the columns added since, their rows
    // kept: the print queue's reprint mark and backup, the display's times.
    void earlierTablesGainLaterColumns()
    {
        TestDatabases db;
        Connection &main = db.datasets.Logon;
        // Minimal tables like those of an earlier release, each lacking the later columns, with
        // one row kept in two of them.
        TestDatabases::Exec(main, "create table FILA_IMPRESSAO (ID integer, ORIGEM varchar(250))");
        TestDatabases::Exec(main, "create table MONITOR_CARTAO (ID integer not null primary key, ESTACAO integer)");
        TestDatabases::Exec(main, "create table MONITOR_ITEM (ID integer, CARTAO integer)");
        TestDatabases::Exec(main, "insert into MONITOR_CARTAO values (7, 2)");
        TestDatabases::Exec(main, "insert into FILA_IMPRESSAO values (3, 'x')");
        RunSchemaUpgrade(db.datasets, 0);
        QCOMPARE(Columns(main, "FILA_IMPRESSAO"), QStringList({"ID", "ORIGEM", "COPIA_POSSIVEL", "RESERVA"}));
        QCOMPARE(Columns(main, "MONITOR_CARTAO"),
                 QStringList({"ID", "ESTACAO", "MOSTRADO", "PRONTO", "BAIXADO", "ENTREGUE", "VISTO", "SEM_TELA",
                              "URGENTE", "CIENTE", "ALERGIAS"}));
        QCOMPARE(Columns(main, "MONITOR_ITEM"), QStringList({"ID", "CARTAO", "PRONTO", "INICIO", "ALERGIAS"}));
        // New columns are null on old rows; coalesce shows PRONTO as '-', so the row with ID 7 and
        // ESTACAO 2 reads "7:2-".
        QCOMPARE(TestDatabases::Rows(main, "select ID || ':' || ESTACAO || coalesce(PRONTO, '-') from MONITOR_CARTAO"),
                 QStringList({"7:2-"}));
        QCOMPARE(TestDatabases::Rows(main, "select count(*) from FILA_IMPRESSAO"), QStringList({"1"}));
    }

    // State columns take only the program's words from the upgrade on; rows
    // already there stay as they were, and a check written for fewer states
    // is made afresh.
    void stateChecksLeaveExistingRows()
    {
        TestDatabases db(TestDatabases::Schema::Upgraded);
        Connection &main = db.datasets.Logon;
        TestDatabases::Exec(main, "alter table MONITOR_CARTAO drop constraint MONITOR_CARTAO_ESTADO_VALIDO");
        TestDatabases::Exec(main, "alter table FILA_IMPRESSAO drop constraint FILA_IMPRESSAO_ESTADO_VALIDO");
        TestDatabases::Exec(main, "alter table MONITOR_ITEM drop constraint MONITOR_ITEM_ESTADO_VALIDO");
        // A narrower check that allows only 'novo'. The accepted 'pronto' insert below shows the
        // check was made afresh.
        TestDatabases::Exec(main, "alter table MONITOR_ITEM add constraint MONITOR_ITEM_ESTADO_VALIDO "
                                  "check (ESTADO in ('novo'))");
        // These states fall outside the program's words but must survive the upgrade untouched.
        TestDatabases::Exec(main, "insert into MONITOR_CARTAO (ID, ESTACAO, CRIADO, ESTADO) "
                                  "values (1, 1, '2026-12-13 19:58:00', 'velho')");
        TestDatabases::Exec(main, "insert into FILA_IMPRESSAO (ORIGEM, ESTADO) values ('x', 'ANTIGO')");
        RunSchemaUpgrade(db.datasets, 0);
        QCOMPARE(TestDatabases::Rows(main, "select ESTADO from MONITOR_CARTAO"), QStringList{"velho"});
        QCOMPARE(TestDatabases::Rows(main, "select ESTADO from FILA_IMPRESSAO"), QStringList{"ANTIGO"});

        const std::pair<const char *, bool> writes[] = {
            {"update MONITOR_CARTAO set ESTADO = 'recuperado'", true},
            {"update MONITOR_CARTAO set ESTADO = 'voando'", false},
            {"insert into MONITOR_ITEM (CARTAO, POSICAO, ESTADO) values (1, 1, 'pronto')", true},
            {"insert into MONITOR_ITEM (CARTAO, POSICAO, ESTADO) values (1, 2, 'feito')", false},
            {"update FILA_IMPRESSAO set ESTADO = 'CUPS'", true},
            {"update FILA_IMPRESSAO set ESTADO = 'PERDIDO'", false},
        };
        for (const auto &[sql, accepted] : writes) {
            // Stays true unless the write throws.
            bool written = true;
            try {
                TestDatabases::Exec(main, QString::fromLatin1(sql));
            } catch (const DatabaseError &error) {
                written = false;
                // A rejected write must fail on one of the state checks, not on some other error.
                QVERIFY2(error.Message().contains("_ESTADO_VALIDO"), qPrintable(error.Message()));
            }
            QVERIFY2(written == accepted, sql);
        }
    }

    // The flag is 'S' only when bit 64 is set. For example, 63 covers only the bits below 64 and
    // gives 'N', while 65600 is 65536 plus 64 and gives 'S'. A negative value gives 'N' even
    // though -1 has every bit set.
    void optionFlagIsBit64_data()
    {
        QTest::addColumn<long long>("scc4");
        QTest::addColumn<QString>("flag");
        QTest::addRow("64") << 64LL << "S";
        QTest::addRow("16448: bits 16384 and 64") << 16448LL << "S";
        QTest::addRow("32767: all bits") << 32767LL << "S";
        QTest::addRow("beyond 32767, bit set") << 65600LL << "S";
        QTest::addRow("0 or NULL") << 0LL << "N";
        QTest::addRow("16384 alone") << 16384LL << "N";
        QTest::addRow("63") << 63LL << "N";
        QTest::addRow("128") << 128LL << "N";
        QTest::addRow("negative") << -1LL << "N";
    }
    void optionFlagIsBit64()
    {
        QFETCH(long long, scc4);
        QFETCH(QString, flag);
        QCOMPARE(OptionFlag64(scc4), flag);
    }

    // A failed step ends the upgrade with the server's error, and what came
    // before it stays done. A table that cannot be created is passed over;
    // its column step then ends the upgrade.
    void failedStepEndsTheUpgrade_data()
    {
        // Chooses the connection on which the obstacle statement runs.
        QTest::addColumn<bool>("onMain"); // where the obstacle is made
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("failed"); // the statement that ends the upgrade
        QTest::addColumn<QString>("outcome");

        // Dropping MESA makes its column step fail. FECHAR has already gained ABRIR while CONFIG
        // lacks MAIOR, so the steps alternate across the two connections: the MESA step comes
        // between those two column steps.
        QTest::addRow("main database without MESA")
            << true << "drop table mesa"
            << "ALTER TABLE MESA   ADD IMPRESSORA VARCHAR(1);"
            << "FECHAR(FECHAR,ABRIR) CONFIG(COVER,SERV,VLRCOVER,VLRSERV) PROMOCAO(PROMOCAO) GERAID(0) MESA()";
        // A procedure named config blocks CREATE TABLE CONFIG. That failure is passed over, but
        // adding MAIOR then fails. MESA has already gained IMPRESSORA by then.
        QTest::addRow("CONFIG taken by a procedure")
            << false << "create procedure config returns (x integer) as begin x = 1; suspend; end"
            << "ALTER TABLE CONFIG  ADD MAIOR VARCHAR(1);"
            << "FECHAR(FECHAR,ABRIR) CONFIG() PROMOCAO(PROMOCAO) GERAID(0) MESA(with IMPRESSORA)";
    }
    void failedStepEndsTheUpgrade()
    {
        QFETCH(bool, onMain);
        QFETCH(QString, obstacle);
        QFETCH(QString, failed);
        QFETCH(QString, outcome);
        TestDatabases db;
        TestDatabases::Exec(onMain ? db.datasets.Logon : db.datasets.LogonP, obstacle);
        try {
            // 64 sets the option bit, so MAIOR would be filled with 'S' if it were reached.
            RunSchemaUpgrade(db.datasets, 64);
            // Reached only if no statement threw.
            QFAIL("upgrade went on");
        } catch (const DatabaseError &e) {
            // The failing statement is reported verbatim. The third space-separated word is the
            // table name; for example, "ALTER TABLE MESA   ADD ..." gives "MESA".
            QCOMPARE(e.Statement(), failed);
            // The server's text, naming the table.
            QVERIFY2(e.Message().contains("unsuccessful metadata update")
                         && e.Message().contains(failed.section(' ', 2, 2)),
                     qPrintable(e.Message()));
        }
        // Checked after the failure to show that the earlier steps stayed done.
        QCOMPARE(Outcome(db.datasets), outcome);
    }
};

// Runs the tests under a QCoreApplication. The moc include is needed because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "test_schema_upgrade.moc"
