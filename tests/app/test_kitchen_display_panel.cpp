// The display panel of the main window: a line per station, in red while no
// screen watches it.
#include "app/kitchen_display_panel.h"

#include <QLabel>
#include <QTest>

using namespace vantro;

class TestKitchenDisplayPanel : public QObject {
    Q_OBJECT
private slots:
    void stationsWithoutScreenInRed()
    {
        KitchenDisplayPanel panel;
        const QDateTime at(QDate(2026, 12, 13), QTime(20, 15, 3));
        // Station 1 has two screens. Station 3 has none, so it is drawn in red, with "sem tela
        // desde" taken from the fifth field (20:15) and its last signal 20 seconds earlier,
        // 20:14:43.
        panel.ShowStations({{1, 2, 1, at, {}}, {3, 0, 1, at.addSecs(-20), at}});
        const auto *stations = panel.findChild<QLabel *>(QStringLiteral("monitorStations"));
        QVERIFY(stations);
        QCOMPARE(stations->text(),
                 QStringLiteral("Cozinha 1: 2 telas, 1 escondida, último sinal 20:15:03<br>"
                                "<span style=\"color:#c00000\"><b>Cozinha 3: sem tela desde 20:15 (1 escondida, "
                                "último sinal 20:14:43)</b></span>"));
        // Each call replaces the whole text. One screen reads "tela" in the singular, and zero
        // hidden screens leave the "escondida" part out.
        panel.ShowStations({{3, 1, 0, at, {}}});
        QCOMPARE(stations->text(), QStringLiteral("Cozinha 3: 1 tela, último sinal 20:15:03"));
    }
};

QTEST_MAIN(TestKitchenDisplayPanel)
#include "test_kitchen_display_panel.moc"
