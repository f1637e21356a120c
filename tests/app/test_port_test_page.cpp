// The test page buttons beside the port fields: each sends the page to its own
// field's port and says how it went, without freezing the window.
#include "app/main_window.h"
#include "config/regional.h"
#include "config/text_codec.h"
#include "print/test_page.h"
#include "testkit/fakes.h"
#include "testkit/temp_files.h"
#include "testkit/test_databases.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace vantro;
using namespace vantro::test;

class PortTestPageTest : public QObject {
    Q_OBJECT

    TestDatabases db;
    // Two printer names handed to the window's services; the test checks only the port buttons and
    // the prompts, and reads nothing from these printers.
    RecordingPrinters printers{{QStringLiteral("CAIXA 01"), QStringLiteral("COZINHA QUENTE")}};
    RecordingPrompts prompts;
    RecordingShell shell;
    FixedClock clock;

private slots:
    // The locale is fixed to pt_BR before any window is built, so the Portuguese prompt texts
    // compared below match.
    void initTestCase() { Regional::Override(QStringLiteral("pt_BR")); }

    void eachButtonServesItsOwnField()
    {
        MainWindow form(AppServices{InstallRoot(db.Root()), printers, prompts, shell, clock});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Errors raised while the window opened are dropped, so the later comparison sees only the
        // one from the TestPort1 click.
        prompts.errors.clear();
        const QString port = db.Root() + QStringLiteral("/pagina-teste.txt");
        // Field and button numbers are offset by 29, so n = 3 pairs Edit32 with TestPort3.
        for (int n = 0; n < 5; ++n) {
            auto *field = form.findChild<QLineEdit *>(QStringLiteral("Edit%1").arg(29 + n));
            auto *button = form.findChild<QToolButton *>(QStringLiteral("TestPort%1").arg(n));
            QVERIFY(field && button);
            // Same parent, no overlap and fully inside that parent: the button sits visibly beside
            // its field rather than on top of it.
            QCOMPARE(button->parentWidget(), field->parentWidget());
            QVERIFY(!button->geometry().intersects(field->geometry()));
            QVERIFY(field->parentWidget()->rect().contains(button->geometry()));
            // Only the fourth field gets a writable file; the others get a socket on port 0, which
            // is reported as invalid, so a success message can only come from TestPort3.
            field->setText(n == 3 ? port : QStringLiteral("socket://127.0.0.1:0"));
        }

        QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("TestPort3")), Qt::LeftButton);
        // QTRY polls while the event loop runs, because the send does not block the window and its
        // result arrives later.
        QTRY_COMPARE(prompts.messages, QStringList{QStringLiteral("Página de teste enviada para ") + port});
        QByteArray expected;
        // The file must hold exactly the test page lines for that port, each ANSI-encoded and
        // ended with CRLF.
        for (const QString &line : TestPageLines(port))
            expected += EncodeAnsi(line) + "\r\n";
        QCOMPARE(ReadBytes(port), expected);

        QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("TestPort1")), Qt::LeftButton);
        QTRY_COMPARE(prompts.errors,
                     QStringList{QStringLiteral("Porta de impressão inválida: \"socket://127.0.0.1:0\"")});
        // The failed send adds an error but no message, so the count stays at the one from
        // TestPort3.
        QCOMPARE(prompts.messages.size(), 1);
    }
};

QTEST_MAIN(PortTestPageTest)
#include "test_port_test_page.moc"
