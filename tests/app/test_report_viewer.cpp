// The report viewer: printer preselection, printing, saving a document that
// word processors read back, and a picture of a ticket on screen.
#include "app/report_viewer.h"
#include "app/rtf_writer.h"
#include "config/text_codec.h"
#include "testkit/fakes.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

using namespace vantro;
using namespace vantro::test;

namespace {

// An installation folder with the viewer's two configuration files.
struct Installation {
    // Writes twelve filler lines before setupLine12 so that it lands at index 12 of setup.INI.
    // fontLine0 becomes the only line of fonte.INI, and both files use CRLF endings.
    Installation(const QByteArray &setupLine12, const QByteArray &fontLine0)
    {
        QDir(dir.path()).mkpath(QStringLiteral("bares"));
        QByteArray setup;
        for (int line = 0; line < 12; ++line)
            setup += "x\r\n";
        Write(QStringLiteral("bares/setup.INI"), setup + setupLine12 + "\r\n");
        Write(QStringLiteral("bares/fonte.INI"), fontLine0 + "\r\n");
    }
    // QVERIFY returns from this void method when it fails, so a file that cannot be opened is
    // reported and nothing is written.
    void Write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // It is removed with its contents when the Installation goes out of scope at the end of each
    // test.
    QTemporaryDir dir;
    InstallRoot Root() const { return InstallRoot(dir.path()); }
};

// A kitchen ticket as the relay lays it out, accents in a complement line.
const QStringList kTicket = {
    QStringLiteral("PEDIDO       :41"),
    QStringLiteral("COMANDA/MESA.:000012"),
    QStringLiteral("Garcom :BALCAO"),
    QStringLiteral("10/12/2025 - 14:03:22"),
    QStringLiteral("============================"),
    QString(),
    QStringLiteral("REFRIGERANTE LATA"),
    QStringLiteral("QTD: 1     COD:15"),
    QStringLiteral("   Gelo e limão"),
    QStringLiteral("- - - - - - - - - - - - - - - - - - -"),
    QString(),
    QStringLiteral("1/2 CALABRESA"),
    QStringLiteral("1/2 MUSSARELA"),
    QStringLiteral("QTD: 1,5   COD:1023"),
    QStringLiteral("Pao d.agua a parte"),
    QStringLiteral("- - - - - - - - - - - - - - - - - - -"),
    QString(),
    QStringLiteral("."),
    QStringLiteral("."),
};

// Types a name into the save dialog once it is up and accepts it.
void AnswerSaveDialog(const QString &path)
{
    // The zero-delay timer fires only once the click in the caller enters the modal dialog's event
    // loop. QTRY_VERIFY then polls until the file dialog is the active modal widget.
    QTimer::singleShot(0, [path] {
        QTRY_VERIFY(qobject_cast<QFileDialog *>(QApplication::activeModalWidget()));
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        dialog->selectFile(path);
        static_cast<QDialog *>(dialog)->accept(); // runs the file dialog's own accept
    });
}

// unrtf writes the document's code page and collapses runs of blanks: compare
// the words, accents included.
QString UnrtfText(const QString &path)
{
    QProcess unrtf;
    unrtf.start(QStringLiteral("unrtf"), {QStringLiteral("--text"), path});
    // If unrtf does not finish within 10 s the result is empty, which fails the caller's
    // comparison.
    if (!unrtf.waitForFinished(10000))
        return {};
    // Its own header lines start with "###"; the document text follows.
    QStringList lines;
    for (const QString &line : DecodeAnsi(unrtf.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        // Drops unrtf's header lines and its dashed separator, then collapses blanks in each
        // remaining line. The expected ticket lines are simplified the same way.
        if (!line.startsWith(QStringLiteral("###")) && line != QStringLiteral("-----------------"))
            lines << line.simplified();
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

} // namespace

class ReportViewerTest : public QObject {
    Q_OBJECT
private slots:
    void preselectsPrinterByExactName_data()
    {
        QTest::addColumn<QByteArray>("line12");
        QTest::addColumn<QString>("selected");
        // Index 12 of setup.INI names the printer to preselect. Blanks around the name are
        // ignored, but a different case or an extra word is not, and any miss leaves BAR selected.
        QTest::addRow("exact name") << QByteArray("CAIXA 01") << "CAIXA 01";
        QTest::addRow("blanks around it") << QByteArray("  CAIXA 01\t") << "CAIXA 01";
        QTest::addRow("other case") << QByteArray("caixa 01") << "BAR";
        QTest::addRow("extra word") << QByteArray("CAIXA 01 TERREO") << "BAR";
        QTest::addRow("empty line") << QByteArray("") << "BAR";
    }

    void preselectsPrinterByExactName()
    {
        QFETCH(QByteArray, line12);
        QFETCH(QString, selected);
        Installation install(line12, "11");
        RecordingPrinters printers({QStringLiteral("BAR"), QStringLiteral("CAIXA 01")});
        RecordingPrompts prompts;
        ReportViewerDialog viewer(install.Root(), printers, prompts);
        QCOMPARE(viewer.findChild<QComboBox *>(QStringLiteral("ComboBox1"))->currentText(), selected);
        // The first line of fonte.INI, 11, sets the editor's point size.
        QCOMPARE(viewer.findChild<QTextEdit *>(QStringLiteral("RichEdit1"))->font().pointSize(), 11);
    }

    void printsOnListedPrinterElseDefault()
    {
        Installation install("", "x");
        RecordingPrinters printers({QStringLiteral("BAR"), QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA")});
        RecordingPrompts prompts;
        ReportViewerDialog viewer(install.Root(), printers, prompts);
        viewer.SetText(kTicket.join(QLatin1Char('\n')));
        auto *selector = viewer.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
        auto *print = viewer.findChild<QToolButton *>(QStringLiteral("SpeedButton1"));

        // Index 1 is CAIXA 01 in the list as given. The first job must carry the ticket's lines
        // unchanged.
        selector->setCurrentIndex(1);
        print->click();
        // Typed text that names no list item prints on the default printer.
        selector->setEditText(QStringLiteral("CAIXA"));
        print->click();
        QCOMPARE(printers.jobs.size(), 2);
        QCOMPARE(printers.jobs[0].printer, QStringLiteral("CAIXA 01"));
        QCOMPARE(printers.jobs[0].lines, kTicket);
        // The job is printed at 7 points even though fonte.INI holds x rather than a number.
        QCOMPARE(printers.jobs[0].pointSize, 7);
        // The test expects COZINHA as the default printer with this fake.
        QCOMPARE(printers.jobs[1].printer, QStringLiteral("COZINHA"));
        QCOMPARE(prompts.errors, QStringList());
    }

    void savesWordDocumentWithDocAppended_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // .doc is appended even when the typed name already ends in .doc.
        QTest::addRow("plain name") << "conta"
                                    << "conta.doc";
        QTest::addRow("name ending in .doc") << "conta.doc"
                                             << "conta.doc.doc";
    }

    void savesWordDocumentWithDocAppended()
    {
        QFETCH(QString, typed);
        QFETCH(QString, written);
        Installation install("", "9");
        RecordingPrinters printers{{QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA QUENTE")}};
        RecordingPrompts prompts;
        ReportViewerDialog viewer(install.Root(), printers, prompts);
        viewer.SetText(kTicket.join(QLatin1Char('\n')));
        viewer.show();

        QTemporaryDir out;
        AnswerSaveDialog(out.filePath(typed));
        viewer.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
        // Exactly one file must be in the folder, under the name with .doc appended.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList({written}));
        QStringList expected;
        for (const QString &line : kTicket)
            expected << line.simplified();
        // Compares word by word because unrtf collapses blanks. Accented text such as limão must
        // come back unchanged through the code page.
        QCOMPARE(UnrtfText(out.filePath(written)), expected.join(QLatin1Char('\n')));
        // Saving leaves the viewer open, and no error is shown.
        QVERIFY(viewer.isVisible());
        QCOMPARE(prompts.errors, QStringList());
    }

    void unwritableFileIsReportedAndViewerStays()
    {
        Installation install("", "9");
        RecordingPrinters printers{{QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA QUENTE")}};
        RecordingPrompts prompts;
        ReportViewerDialog viewer(install.Root(), printers, prompts);
        viewer.show();
        // A folder that does not exist makes the write fail.
        AnswerSaveDialog(QStringLiteral("/nonexistent-folder/conta"));
        viewer.findChild<QToolButton *>(QStringLiteral("SpeedButton2"))->click();
        QCOMPARE(prompts.errors.size(), 1);
        // The error names the full path with .doc appended, and the viewer stays open after it.
        QVERIFY(prompts.errors[0].contains(QStringLiteral("/nonexistent-folder/conta.doc")));
        QVERIFY(viewer.isVisible());
    }

    void rtfEscapesControlCharacters()
    {
        // Font size 8 is expected as \fs16, because RTF counts font sizes in half-points.
        const QByteArray doc = RtfDocument({QStringLiteral("a{b}\\c"), QStringLiteral("€ 5")},
                                           QStringLiteral("Lucida Console"), 8);
        QVERIFY(doc.startsWith("{\\rtf1\\ansi"));
        // Braces and backslashes get a backslash in front so that they read as text.
        QVERIFY(doc.contains("\\fs16 a\\{b\\}\\\\c\\par"));
        // € is written as its code point 8364, followed by a one-byte fallback in the document's
        // code page.
        QVERIFY(doc.contains("\\u8364\\'80 5"));
        // A character with no byte in that code page gets ? as its fallback, here after code point
        // 257.
        QVERIFY(RtfDocument({QStringLiteral("\u0101")}, QStringLiteral("F"), 8).contains("\\u257?"));
        // Every byte of the document must be 7-bit ASCII.
        for (const char byte : doc)
            QVERIFY(uchar(byte) < 128);
    }

    void screenshotOfTicket()
    {
        Installation install("CAIXA 01", "10");
        RecordingPrinters printers({QStringLiteral("BAR"), QStringLiteral("CAIXA 01")});
        RecordingPrompts prompts;
        ReportViewerDialog viewer(install.Root(), printers, prompts);
        viewer.SetText(kTicket.join(QLatin1Char('\n')));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewer));
        const QImage shot = viewer.grab().toImage();
        // The grabbed window is expected to be 1000 × 600 pixels.
        QCOMPARE(shot.size(), QSize(1000, 600));
        // Saved as viewer.png in the current working folder, for inspection.
        QVERIFY(shot.save(QStringLiteral("viewer.png")));
    }
};

QTEST_MAIN(ReportViewerTest)
#include "test_report_viewer.moc"
