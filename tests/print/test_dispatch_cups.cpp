// Printing through CUPS: a real queue with a PDF file device, read back as text.
#include "print/dispatch.h"
#include "print/qt_print_system.h"
#include "testkit/cups_queue.h"

#include <QTest>

using namespace vantro;
using namespace vantro::test;

class TestDispatchCups : public QObject {
    Q_OBJECT

    QtPrintSystem printers;

private slots:
    void installedQueueIsListed()
    {
        CupsQueue queue(QStringLiteral("VANTRO_DISPATCH_LIST"));
        QVERIFY(queue.Created());
        QVERIFY(printers.PrinterNames().contains(queue.Name()));
    }

    // Accents survive, long lines wrap onto the next printed line, and long
    // tickets continue on further pages, every line in order.
    void printsLinesWrapsAndPages()
    {
        CupsQueue queue(QStringLiteral("VANTRO_DISPATCH_PRINT"));
        QVERIFY(queue.Created());
        QStringList lines{QStringLiteral("PEDIDO :41"), QStringLiteral("Pão d'água ÇÃO"), QString(),
                          QString(300, QLatin1Char('W'))};
        for (int i = 1; i <= 150; ++i)
            lines << QStringLiteral("linha %1").arg(i);

        PrintToPrinter(printers, queue.Name().toLower(), lines, QStringLiteral("Lucida Console"), 7);
        const QString text = queue.WaitForText();

        QVERIFY2(text.contains(QStringLiteral("PEDIDO :41\nPão d'água ÇÃO\n")), qPrintable(text));
        const QStringList printed = text.split(QLatin1Char('\n'));
        const QStringList wide = printed.filter(QRegularExpression(QStringLiteral("^W+$")));
        QVERIFY2(wide.size() > 1, qPrintable(text));
        QCOMPARE(wide.join(QString()), lines[3]);
        QVERIFY(text.count(QLatin1Char('\f')) >= 2);
        qsizetype at = 0;
        for (int i = 1; i <= 150; ++i) {
            at = text.indexOf(QRegularExpression(QStringLiteral("linha %1\\n").arg(i)), at);
            QVERIFY2(at >= 0, qPrintable(QStringLiteral("linha %1").arg(i)));
        }
    }

    // Qt would print to a PDF file of its own for an unknown name.
    void unknownPrinterIsAnError()
    {
        QVERIFY_THROWS_EXCEPTION(PrintError, printers.Print(QStringLiteral("VANTRO_NO_SUCH_QUEUE"), {"x"},
                                                            QStringLiteral("Lucida Console"), 7));
    }
};

QTEST_MAIN(TestDispatchCups)
#include "test_dispatch_cups.moc"
