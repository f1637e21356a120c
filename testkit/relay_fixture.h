#pragma once
// A poll cycle wired to a main and a handheld database (fresh ones on the
// test process's server, or given ones), a print system (recording printers
// unless given), viewer, relay status and timer.
#include "db/sql_text.h"
#include "relay/poll_cycle.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

namespace vantro::test {

struct HandheldItem {
    int id;
    QString mesa;
    int vend;
    int imp;
    QString nomep;
    QString codigo = QStringLiteral("1");
    QString quant = QStringLiteral("1");
    QString valor = QStringLiteral("0");
    QString texto = QStringLiteral("** Sem complemento **");
};

// The item as a phone writes it into the handheld database's MESA.
inline void InsertHandheldItem(Connection &handheld, const HandheldItem &item)
{
    QStringList values{QString::number(item.id),
                       item.mesa,
                       QStringLiteral("9"),
                       QString::number(item.imp),
                       QString::number(item.vend),
                       item.nomep,
                       item.quant,
                       item.codigo,
                       item.valor,
                       item.texto};
    for (QString &value : values)
        value = QuoteSql(value);
    TestDatabases::Exec(handheld, "insert into mesa (id,mesa,cozinha,imp,vend,nomep,quant,codigo,valor,texto) values ("
                                      + values.join(',') + ")");
}

// The poll cycle as the relay runs it, the panel's texts handed over as a
// finished edit hands them before each cycle.
class HandedCycle {
public:
    HandedCycle(CycleContext &context, PollTimer &timer, RelayStatusView &statusView, const PanelSettings &settings)
        : cycle_(context, timer, statusView),
          context_(context),
          settings_(settings)
    {
    }
    void Run()
    {
        context_.routing = MakeRouting(settings_);
        cycle_.Run();
    }
    void SetBillPhase(std::function<void()> billPhase) { cycle_.SetBillPhase(std::move(billPhase)); }
    void SetKitchenWalk(KitchenWalk walk) { cycle_.SetKitchenWalk(std::move(walk)); }
    const RelayStatus &Status() const { return cycle_.Status(); }

private:
    PollCycle cycle_;
    CycleContext &context_;
    const PanelSettings &settings_;
};

// Where a fixture's databases live when the test runs their servers itself:
// both databases as "host/port:path" and the installation root.
struct RelayDatabases {
    QString main;
    QString handheld;
    QString root;
};

// One relay's cycle and everything it works with, wired once: tickets go to
// the recording printers and viewer unless a print system is given.
class RelayFixture {
    std::unique_ptr<TestDatabases> fresh_; // null when the databases were given
    std::unique_ptr<Datasets> given_;

    RelayFixture(std::unique_ptr<TestDatabases> fresh, std::unique_ptr<Datasets> given, const QString &rootPath,
                 PrintSystem *printSystem)
        : fresh_(std::move(fresh)),
          given_(std::move(given)),
          datasets(fresh_ ? fresh_->datasets : *given_),
          root(fresh_ ? fresh_->Root() : rootPath),
          relay(RelayOwner(root.Root())),
          context{datasets, routing, root, buffer, printSystem ? *printSystem : printers, viewer, clock, relay},
          cycle(context, timer, status, settings)
    {
        settings.destinations = {"Nao Imprimir", "Visualizar", "Visualizar", "Visualizar", "Visualizar"};
        settings.feedLines = QStringLiteral("0");
    }

    static std::unique_ptr<Datasets> Attached(const RelayDatabases &databases)
    {
        auto datasets = std::make_unique<Datasets>();
        datasets->Logon.SetDatabase(databases.main);
        datasets->LogonP.SetDatabase(databases.handheld);
        return datasets;
    }

public:
    // Fresh main and handheld databases on the test process's own server,
    // upgraded as start-up leaves them, in a fresh installation root.
    explicit RelayFixture(PrintSystem *printSystem = nullptr)
        : RelayFixture(std::make_unique<TestDatabases>(TestDatabases::Schema::Upgraded), nullptr, QString(),
                       printSystem)
    {
    }
    explicit RelayFixture(const RelayDatabases &databases, PrintSystem *printSystem = nullptr)
        : RelayFixture(nullptr, Attached(databases), databases.root, printSystem)
    {
    }
    RelayFixture(const RelayFixture &) = delete;
    RelayFixture &operator=(const RelayFixture &) = delete;

    Datasets &datasets;
    InstallRoot root;
    PanelSettings settings;
    Routing routing;
    PrintBuffer buffer;
    RecordingPrinters printers;
    RecordingViewer viewer;
    FixedClock clock;
    RecordingTimer timer;
    RecordingRelayStatus status;
    RelayState relay;
    CycleContext context;
    HandedCycle cycle;

    void Main(const QString &sql) { TestDatabases::Exec(datasets.Logon, sql); }
    void Handheld(const QString &sql) { TestDatabases::Exec(datasets.LogonP, sql); }
    QStringList MainRows(const QString &sql) { return TestDatabases::Rows(datasets.Logon, sql); }
    QStringList HandheldRows(const QString &sql) { return TestDatabases::Rows(datasets.LogonP, sql); }

    void OpenTable(const QString &mesa) { Main("insert into cabmesa (mesa) values (" + QuoteSql(mesa) + ")"); }
    void Waiter(int code, const QString &name)
    {
        Main("insert into vendedor (codigo, nome) values (" + QuoteSql(QString::number(code)) + "," + QuoteSql(name)
             + ")");
    }
    void Item(const HandheldItem &item) { InsertHandheldItem(datasets.LogonP, item); }

    // Order number, table and waiter of each ticket the viewer showed.
    QStringList ShownHeaders() const
    {
        QStringList headers;
        for (const PrintBuffer &ticket : viewer.shown)
            headers << ticket.lines.mid(0, 3).join(QLatin1Char('|'));
        return headers;
    }
};

} // namespace vantro::test
