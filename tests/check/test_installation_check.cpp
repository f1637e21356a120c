// vantro-interface --check against broken installations: each breakage is
// named on a line of its own with what to do, and the exit status says
// whether the program would run. The installation is a real one: databases
// on the test's Firebird server, a kitchen queue on its CUPS scheduler.
#include "check/installation_check.h"
#include "config/line_file.h"
#include "testkit/cups_queue.h"
#include "testkit/fakes.h"
#include "testkit/free_port.h"
#include "testkit/test_databases.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTest>
#include <sys/stat.h>

using namespace vantro;
using namespace vantro::test;

namespace {

// Writes the bytes and then sets MODE explicitly, so the permission bits are exact whatever the
// umask is. A failed QVERIFY or QCOMPARE here marks the test as failed but returns only from this
// helper, so the caller keeps going.
void WriteFile(const QString &path, const QByteArray &bytes, mode_t mode = 0600)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A working installation: the bill check prints nowhere, kitchen 1 on a
// CUPS queue, kitchen 2 to a port path, kitchen 3 on the kitchen display.
void MakeInstallation(const QString &root, const QString &queue)
{
    WriteLineFile(root + QStringLiteral("/bares/ImpPalm.INI"),
                  {QStringLiteral("Nao Imprimir"), queue, "3", "3", QStringLiteral("Informar Porta"),
                   QStringLiteral("Monitor Cozinha"), QStringLiteral("Nao Imprimir"), "N", "", "", "", "", "", "8", "",
                   "", root + QStringLiteral("/cozinha2.txt"), "", ""});
    // The default mode of 0600 is what lets the check accept this file. The rows that break it
    // rewrite it with other modes or other lines.
    WriteFile(root + QStringLiteral("/database-login.conf"), "ISC_USER=SYSDBA\nISC_PASSWORD=qelvorint\n");
    UseFreeMonitorPort(root);
    // The scripts are written as executable "exit 0" files. This gives the web-server part of the
    // check something to find, and removing iniciaphp.sh produces the AVISO row.
    QVERIFY(QDir(root).mkpath(QStringLiteral("webserver/apache/conf")));
    for (const char *name : {"webserver/iniciaphp.sh", "webserver/apache_stop.sh", "webserver/apache/conf/httpd.conf"})
        WriteFile(root + QLatin1Char('/') + QLatin1String(name), "exit 0\n", 0755);
}

// Breaks the installation at ROOT; returns the folder to check.
using Breakage = std::function<QString(const QString &root)>;

// Rows that expect an OK line or an AVISO line use this function to leave the folder as built.
QString Unchanged(const QString &root)
{
    return root;
}

} // namespace

// Registering the std::function type lets addColumn<Breakage> and QFETCH carry it through the data
// table.
Q_DECLARE_METATYPE(Breakage)

class TestInstallationCheck : public QObject {
    Q_OBJECT

    QTcpServer taken_; // holds a port

private slots:
    void initTestCase() { PrivateCups::ForThisProcess(); }

    void namesWhatIsBroken_data()
    {
        QTest::addColumn<Breakage>("breakage");
        QTest::addColumn<QString>("line");   // the start of a line it must print
        QTest::addColumn<QString>("advice"); // what to do, on that line
        QTest::addColumn<int>("status");
        // The lambda captures by value because the Breakage runs later, once the data function has
        // returned.
        const auto edit = [](const QString &name, const QByteArray &bytes, mode_t mode = 0600) {
            return Breakage([=](const QString &root) {
                WriteFile(root + QLatin1Char('/') + name, bytes, mode);
                return root;
            });
        };
        // Line n of ImpPalm.INI set to a text, as the window would save it.
        const auto setting = [](int n, const QString &text) {
            return Breakage([=](const QString &root) {
                const QString path = root + QStringLiteral("/bares/ImpPalm.INI");
                QStringList lines = ReadLineFile(path).lines;
                // "ROOT" is substituted only when the breakage runs, because each row's temporary
                // root does not exist while the table is built.
                lines[n] = QString(text).replace(QStringLiteral("ROOT"), root);
                WriteLineFile(path, lines);
                return root;
            });
        };
        // The row passes if any printed line starts with the "line" column and also contains the
        // "advice" column. The status column is the value ReportFindings returns.
        QTest::addRow("nothing broken") << Breakage(Unchanged) << "OK: servidor web dos celulares: scripts em "
                                        << "celulares em http://" << 0;
        QTest::addRow("nothing broken, databases") << Breakage(Unchanged) << "OK: banco dos celulares 127.0.0.1/"
                                                   << "conectado como SYSDBA" << 0;
        // Only the path handed to the check is changed. The installation built under root is left
        // intact.
        QTest::addRow("no installation folder")
            << Breakage([](const QString &root) { return root + QStringLiteral("/nao-existe"); })
            << "ERRO: a pasta de instalação "
            << "crie-a com sudo vantro-interface-prepare" << 1;
        // The folder is renamed rather than deleted, so the databases inside it still exist
        // elsewhere under the root.
        QTest::addRow("no bares folder") << Breakage([](const QString &root) {
            QDir(root).rename(QStringLiteral("bares"), QStringLiteral("bares-antigo"));
            return root;
        }) << "ERRO: "
                                         << "copie para lá a pasta bares" << 1;
        // Mode 0640 lets the group read the file, and that alone must be reported. This file also
        // omits ISC_USER.
        QTest::addRow("login file others may read")
            << edit(QStringLiteral("database-login.conf"), "ISC_PASSWORD=qelvorint\n", 0640)
            << "ERRO: O arquivo de senha do banco "
            << "(chmod 600 " << 1;
        QTest::addRow("login file line that is no setting")
            << edit(QStringLiteral("database-login.conf"), "SENHA=qelvorint\n") << "ERRO: Linha 1 do arquivo de senha"
            << "deixe só essas linhas" << 1;
        QTest::addRow("wrong password") << edit(QStringLiteral("database-login.conf"), "ISC_PASSWORD=errada\n")
                                        << "ERRO: banco principal 127.0.0.1/"
                                        << "Your user name and password are not defined" << 1;
        QTest::addRow("server not running")
            << edit(QStringLiteral("bares/SetupRede.Ini"), "127.0.0.1/1\r\n") << "ERRO: banco principal 127.0.0.1/1:"
            << "inicie o servidor Firebird" << 1;
        QTest::addRow("handheld database missing") << Breakage([](const QString &root) {
            QFile::remove(root + QStringLiteral("/bares/QORVPALMS.FDB"));
            return root;
        }) << "ERRO: banco dos celulares 127.0.0.1/"
                                                   << "chown firebird:firebird" << 1;
        QTest::addRow("no print settings") << Breakage([](const QString &root) {
            QFile::remove(root + QStringLiteral("/bares/ImpPalm.INI"));
            return root;
        }) << "ERRO: sem "
                                           << "abra a janela uma vez" << 1;
        // "SUMIU" is not among the names RecordingPrinters is given, so the check treats it as an
        // uninstalled queue.
        QTest::addRow("printer not installed")
            << setting(1, QStringLiteral("SUMIU"))
            << "ERRO: cozinha 1: impressora \"SUMIU\" não instalada - os cupons iriam para a impressora padrão"
            << "instale a fila" << 1;
        QTest::addRow("port path in a missing folder")
            << setting(16, QStringLiteral("ROOT/sumiu/cozinha2.txt")) << "ERRO: cozinha 2: \"Informar Porta\" "
            << "não existe ou" << 1;
        QTest::addRow("port path with an unknown option")
            << setting(16, QStringLiteral("/dev/usb/lp0?codpage=860"))
            << "ERRO: cozinha 2: \"Informar Porta\" /dev/usb/lp0?codpage=860 recusado"
            << "corrija na janela e grave" << 1;
        QTest::addRow("pairing file others may read")
            << edit(QStringLiteral("monitor-pairing.conf"), "abcdefghijkmnpqrstu\n", 0644)
            << "ERRO: O arquivo de pareamento "
            << "(chmod 600 " << 1;
        // A warning leaves the exit status at 0: the program would still run.
        QTest::addRow("phones' start script missing") << Breakage([](const QString &root) {
            QFile::remove(root + QStringLiteral("/webserver/iniciaphp.sh"));
            return root;
        }) << "AVISO: sem "
                                                      << "ponha ali o script que inicia o servidor web dos celulares"
                                                      << 0;
        // The server is closed and then relistened on any free port, so each run holds a port that
        // is really in use. That port number is then written as the display port.
        QTest::addRow("display port taken") << Breakage([this](const QString &root) {
            taken_.close();
            taken_.listen(QHostAddress::Any);
            WriteLineFile(root + QStringLiteral("/bares/PortaMonitor.ini"), {QString::number(taken_.serverPort())});
            return root;
        }) << "AVISO: porta "
                                            << "escolha outra porta" << 0;
    }
    void namesWhatIsBroken()
    {
        QFETCH(Breakage, breakage);
        QFETCH(QString, line);
        QFETCH(QString, advice);
        QFETCH(int, status);
        // Each row gets fresh databases and a fresh root, so one row's breakage never carries into
        // the next.
        TestDatabases db;
        CupsQueue kitchen(QStringLiteral("CHECK_KITCHEN"));
        QVERIFY(kitchen.Created());
        MakeInstallation(db.Root(), kitchen.Name());
        db.datasets.Logon.Reconnect(); // a removed file must not stay open here
        const QString checked = breakage(db.Root());
        // The check sees only these installed printers: a default queue and the row's kitchen
        // queue.
        RecordingPrinters printers({QStringLiteral("VANTRO_PADRAO"), kitchen.Name()});

        // An empty environment keeps ISC_USER and ISC_PASSWORD from the test runner out of the
        // check. Those variables would otherwise override the login file.
        const std::vector<Finding> findings = CheckInstallation(InstallRoot(checked), printers, QProcessEnvironment());
        QString printed;
        QTextStream out(&printed);
        QCOMPARE(ReportFindings(findings, out), status);
        const QStringList lines = printed.split(QLatin1Char('\n'));
        // On failure, the whole report is printed so the missing line can be seen.
        QVERIFY2(std::any_of(lines.begin(), lines.end(),
                             [&](const QString &l) { return l.startsWith(line) && l.contains(advice); }),
                 qPrintable(printed));
    }
};

// The GUI-less main still creates a QCoreApplication, which QTcpServer needs.
QTEST_GUILESS_MAIN(TestInstallationCheck)
#include "test_installation_check.moc"
