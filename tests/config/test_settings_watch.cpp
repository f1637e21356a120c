// What a running service notices of its settings files: a change however it
// was written, once for changes close together, never a rewrite with the
// same contents; and how the change of the print settings is named.
#include "config/line_file.h"
#include "config/print_settings_changes.h"
#include "config/settings_watch.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace vantro;

namespace {

using namespace std::chrono_literals;

// Paths relative to the install root, checked as InstallRoot resolves them; the test creates bares
// in lower case.
const QString kPrint = QStringLiteral("bares/ImpPalm.INI");
const QString kBackup = QStringLiteral("bares/ImpReserva.INI");
const QString kOther = QStringLiteral("bares/SetupRede.Ini");

// Truncates and rewrites the existing file instead of replacing it, the way an editor may save;
// WriteLineFile is the replacing save.
void WriteInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

using Edit = std::function<void(const QString &root)>;
using Change = std::function<void(PanelSettings &)>;
// Edit and Change are std::function types, so each data row can carry a lambda that edits files or
// a PanelSettings.
Q_DECLARE_METATYPE(Edit)
Q_DECLARE_METATYPE(Change)

class TestSettingsWatch : public QObject {
    Q_OBJECT

private slots:
    void namesWhatChanged_data()
    {
        QTest::addColumn<bool>("existsBefore");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<QStringList>("changed");
        const auto path = [](const QString &root, const QString &name) { return root + QLatin1Char('/') + name; };
        QTest::addRow("replaced by a rename, as the window saves") << true << Edit([=](const QString &root) {
            WriteLineFile(path(root, kPrint), {QStringLiteral("VANTRO_CAIXA")});
        }) << QStringList{kPrint};
        QTest::addRow("written in place, as an editor may")
            << true << Edit([=](const QString &root) { WriteInPlace(path(root, kPrint), "Informar Porta\r\n"); })
            << QStringList{kPrint};
        // The print file does not exist when the watch starts, yet creating it still counts as a
        // change.
        QTest::addRow("made after the watch began") << false << Edit([=](const QString &root) {
            WriteLineFile(path(root, kPrint), {QStringLiteral("Nao Imprimir")});
        }) << QStringList{kPrint};
        QTest::addRow("removed") << true
                                 << Edit([=](const QString &root) { QVERIFY(QFile::remove(path(root, kPrint))); })
                                 << QStringList{kPrint};
        // Both saves land within the 50 ms window, so one signal names both paths.
        QTest::addRow("two files saved together, told once") << true << Edit([=](const QString &root) {
            WriteLineFile(path(root, kPrint), {QStringLiteral("Visualizar")});
            WriteLineFile(path(root, kBackup), {QStringLiteral("Visualizar")});
        }) << QStringList{kPrint, kBackup};
        // The print file already holds this line, so rewriting it is no change; only the other
        // file's new contents count.
        QTest::addRow("same contents saved again: only the other file") << true << Edit([=](const QString &root) {
            WriteLineFile(path(root, kPrint), {QStringLiteral("Monitor Cozinha")});
            WriteInPlace(path(root, kOther), "192.168.0.10\r\n");
        }) << QStringList{kOther};
    }
    void namesWhatChanged()
    {
        QFETCH(bool, existsBefore);
        QFETCH(Edit, edit);
        QFETCH(QStringList, changed);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bares")));
        if (existsBefore)
            WriteLineFile(root.filePath(kPrint), {QStringLiteral("Monitor Cozinha")});
        // Watches three paths with a 50 ms window that gathers close changes into one Changed
        // signal.
        SettingsWatch watch(InstallRoot(root.path()), {kPrint, kBackup, kOther}, 50ms);
        QSignalSpy spy(&watch, &SettingsWatch::Changed);
        edit(root.path());
        // Waits up to 5 s for the signal, then requires exactly one, whose first argument lists
        // the changed paths.
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).toStringList(), changed);

        // Still watching after a rename replaced the file it watched.
        WriteLineFile(root.filePath(kPrint), {QStringLiteral("outra")});
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.at(1).at(0).toStringList(), QStringList{kPrint});
    }

    // Each row edits a copy of one baseline and expects PrintSettingsChanges to name each
    // difference the relay uses as one line of the form label: old -> new.
    void printSettingsChangesNamed_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("named");
        // Grouping items and network addresses differ, yet nothing is named.
        QTest::addRow("nothing the relay uses") << Change([](PanelSettings &s) {
            s.groupItems = true;
            s.networkAddresses[1] = QStringLiteral("10.0.0.9");
        }) << QStringList();
        // The old port path is not shown because the old destination was not a port; the new path
        // is shown after the new text.
        QTest::addRow("kitchen printer to a port") << Change([](PanelSettings &s) {
            s.destinations[2] = QStringLiteral("Informar Porta");
            s.portPaths[2] = QStringLiteral("/dev/usb/lp0");
        }) << QStringList{QStringLiteral("cozinha 2: \"VANTRO_COZINHA\" -> \"Informar Porta\" /dev/usb/lp0")};
        QTest::addRow("a port path alone")
            << Change([](PanelSettings &s) { s.portPaths[0] = QStringLiteral("socket://10.0.0.50"); })
            << QStringList{QStringLiteral("conferência: \"Informar Porta\" /tmp/caixa.txt -> \"Informar Porta\" "
                                          "socket://10.0.0.50")};
        // The baseline leaves feed lines and the font line unset, and both are named as 7 before
        // the change.
        QTest::addRow("a backup, feed lines and font")
            << Change([](PanelSettings &s) {
                   s.backupDestinations[1] = QStringLiteral("Visualizar");
                   s.feedLines = QStringLiteral("3");
                   s.savedLines[13] = QStringLiteral("10");
               })
            << QStringList{QStringLiteral("reserva da cozinha 1: \"\" -> \"Visualizar\""),
                           QStringLiteral("linhas de avanço: 7 -> 3"), QStringLiteral("fonte da cozinha: 7 -> 10")};
    }
    void printSettingsChangesNamed()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, named);
        PanelSettings before;
        before.destinations = {QStringLiteral("Informar Porta"), QStringLiteral("Monitor Cozinha"),
                               QStringLiteral("VANTRO_COZINHA"), QString(), QString()};
        // Index 0 is a port with a path; index 2 holds a path that its printer destination does
        // not use.
        before.portPaths[0] = QStringLiteral("/tmp/caixa.txt");
        before.portPaths[2] = QStringLiteral("/tmp/unused.txt");
        // Nineteen saved lines, so that index 13, the kitchen font line, exists.
        before.savedLines = QStringList(19);
        PanelSettings after = before;
        change(after);
        QCOMPARE(PrintSettingsChanges(before, after), named);
    }
};

QTEST_GUILESS_MAIN(TestSettingsWatch)
#include "test_settings_watch.moc"
