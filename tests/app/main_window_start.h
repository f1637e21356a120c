#pragma once
// The main window started on fresh databases, with recorded prompts and
// scripts, for the window tests.
#include "app/main_window.h"
#include "testkit/fakes.h"
#include "testkit/test_databases.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <memory>

namespace vantro::test {

// Bounds that only keep a lost event from hanging the test, generous enough
// for a sanitizer build on a busy two-core machine: the panel's 400 ms rule
// timer, a relay cycle.
inline constexpr int kTimerWaitMs = 10000;
inline constexpr int kCycleWaitMs = 20000;

// A program start on fresh databases, with recorded prompts and scripts.
struct Start {
    explicit Start(TestDatabases::Schema schema = TestDatabases::Schema::AsCreated) : db(schema) {}

    void Run()
    {
        QApplication::setApplicationDisplayName(QStringLiteral("Interface Vantro 22 plus"));
        form = std::make_unique<MainWindow>(
            AppServices{InstallRoot(db.Root()), printers, prompts, shell, clock, timing});
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    template <typename T>
    T *Find(const QString &name) const
    {
        auto *found = form->findChild<T *>(name);
        if (!found)
            qFatal("no control %s", qPrintable(name));
        return found;
    }
    // On the round indicator: a radio button takes clicks on its indicator and text only.
    void ClickRadio(const QString &name) const
    {
        auto *item = Find<QWidget>(name);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(8, item->height() / 2));
    }
    QComboBox *Selector(int n) const { return Find<QComboBox>(QStringLiteral("ComboBox%1").arg(n)); }
    QString Bares(const QString &file) const { return db.Root() + QStringLiteral("/bares/") + file; }
    QStringList Rows(const QString &sql) { return TestDatabases::Rows(db.datasets.LogonP, sql); }

    TestDatabases db;
    RecordingPrinters printers{{QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA QUENTE")}};
    RecordingPrompts prompts;
    RecordingShell shell;
    FixedClock clock;
    // The first cycle at once, then a short poll: tests wait for cycles, not for the clock.
    RelayTiming timing{std::chrono::milliseconds(0), std::chrono::milliseconds(200)};
    std::unique_ptr<MainWindow> form;
};

} // namespace vantro::test
