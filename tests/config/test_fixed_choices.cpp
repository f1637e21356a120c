// The one place where destination and flag texts become kinds and booleans.
#include "config/fixed_choices.h"

#include <QTest>

using namespace vantro;

// Registers DestinationKind as a meta-type so QTest::addColumn and QFETCH can carry it as a data
// column.
Q_DECLARE_METATYPE(vantro::DestinationKind)

class TestFixedChoices : public QObject {
    Q_OBJECT

private slots:
    void kindOfText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DestinationKind>("kind");
        QTest::addRow("port") << "Informar Porta" << DestinationKind::Port;
        // A port only as written: the port rule and dispatch never trimmed it.
        QTest::addRow("port with a blank") << " Informar Porta" << DestinationKind::Printer;
        // Every fixed text but the port is matched after trimming blanks and tabs at both ends, as
        // this row and the viewer row with a tab show.
        QTest::addRow("monitor with blanks") << " Monitor Cozinha  " << DestinationKind::KitchenMonitor;
        QTest::addRow("nowhere") << "Nao Imprimir" << DestinationKind::Nowhere;
        QTest::addRow("viewer with a tab") << "Visualizar\t" << DestinationKind::Viewer;
        // Matching is case-sensitive: a lowercase spelling is not recognised and, like the empty
        // text, falls through to Printer.
        QTest::addRow("other case is a printer") << "visualizar" << DestinationKind::Printer;
        QTest::addRow("printer") << "COZINHA" << DestinationKind::Printer;
        QTest::addRow("empty is a printer") << "" << DestinationKind::Printer;
    }
    void kindOfText()
    {
        QFETCH(QString, text);
        QFETCH(DestinationKind, kind);
        QCOMPARE(KindOf(text), kind);
    }

    void listedTextsReadBackAsTheirKinds()
    {
        // The list with true has four texts and the one with false has three, lacking the kitchen
        // monitor's; each listed text must read back as its kind and turn back into the same text.
        const QStringList kitchen = FixedDestinationTexts(true);
        QCOMPARE(FixedDestinationTexts(false).size(), 3);
        QCOMPARE(kitchen.size(), 4);
        QList<DestinationKind> kinds;
        for (const QString &text : kitchen) {
            kinds << KindOf(text);
            QCOMPARE(DestinationText(KindOf(text)), text);
        }
        QCOMPARE(kinds, (QList<DestinationKind>{DestinationKind::Port, DestinationKind::KitchenMonitor,
                                                DestinationKind::Nowhere, DestinationKind::Viewer}));
        QVERIFY(!FixedDestinationTexts(false).contains(DestinationText(DestinationKind::KitchenMonitor)));
        // Printer has no fixed text of its own, so any name outside the list is a printer.
        QVERIFY(DestinationText(DestinationKind::Printer).isEmpty());
    }

    void flags()
    {
        QVERIFY(FlagSet(FlagText(true)));
        QVERIFY(!FlagSet(FlagText(false)));
        QCOMPARE(FlagText(true), QStringLiteral("S"));
        QCOMPARE(FlagText(false), QStringLiteral("N"));
        // FlagSet accepts only the exact text FlagText(true) gives, so lowercase, a leading blank,
        // an empty text and a longer word all read as unset.
        for (const char *other : {"s", " S", "", "SIM"})
            QVERIFY2(!FlagSet(QString::fromLatin1(other)), other);
    }
};

QTEST_APPLESS_MAIN(TestFixedChoices)
#include "test_fixed_choices.moc"
