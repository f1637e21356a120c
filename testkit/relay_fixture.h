#pragma once
// A poll cycle wired to fresh main and handheld databases on the local
// server, recording printers, viewer, relay status and timer.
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

struct RelayFixture {
    TestDatabases db{TestDatabases::Schema::Upgraded};
    InstallRoot root{db.Root()};
    PanelSettings settings;
    Routing routing;
    PrintBuffer buffer;
    RecordingPrinters printers;
    RecordingViewer viewer;
    FixedClock clock;
    RecordingTimer timer;
    RecordingRelayStatus status;
    RelayState relay{RelayOwner(db.Root())};
    CycleContext context{db.datasets, routing, root, buffer, printers, viewer, clock, relay};
    HandedCycle cycle{context, timer, status, settings};

    RelayFixture()
    {
        settings.destinations = {"Nao Imprimir", "Visualizar", "Visualizar", "Visualizar", "Visualizar"};
        settings.feedLines = QStringLiteral("0");
    }

    void Main(const QString &sql) { TestDatabases::Exec(db.datasets.Logon, sql); }
    void Handheld(const QString &sql) { TestDatabases::Exec(db.datasets.LogonP, sql); }
    QStringList MainRows(const QString &sql) { return TestDatabases::Rows(db.datasets.Logon, sql); }
    QStringList HandheldRows(const QString &sql) { return TestDatabases::Rows(db.datasets.LogonP, sql); }

    void OpenTable(const QString &mesa) { Main("insert into cabmesa (mesa) values (" + QuoteSql(mesa) + ")"); }
    void Waiter(int code, const QString &name)
    {
        Main("insert into vendedor (codigo, nome) values (" + QuoteSql(QString::number(code)) + "," + QuoteSql(name)
             + ")");
    }
    void Item(const HandheldItem &item)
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
        Handheld("insert into mesa (id,mesa,cozinha,imp,vend,nomep,quant,codigo,valor,texto) values ("
                 + values.join(',') + ")");
    }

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
