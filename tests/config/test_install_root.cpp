/*
 * Checks that InstallRoot resolves a path under its root by matching each folder and file name
 * against what is on disk without regard to case, with Bares and WebServer adding their own
 * subfolder first. A name spelled exactly as given wins over other cases, and parts not on disk
 * keep the spelling the caller gave.
 */
#include "config/install_root.h"
#include "config/line_file.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

class TestInstallRoot : public QObject {
    Q_OBJECT
private slots:
    void findsExistingFilesWhateverTheirCase()
    {
        QTemporaryDir dir;
        WriteBytes(dir.path() + "/Bares/IMPPALM.ini", "x\r\n");
        WriteBytes(dir.path() + "/WebServer/Apache/CONF/httpd.CONF", "Listen 80\r\n");
        const InstallRoot root(dir.path());
        QCOMPARE(root.Path("bares/ImpPalm.INI"), dir.path() + "/Bares/IMPPALM.ini");
        QCOMPARE(root.Bares("ImpPalm.INI"), dir.path() + "/Bares/IMPPALM.ini");
        QCOMPARE(root.WebServer("apache/conf/httpd.conf"), dir.path() + "/WebServer/Apache/CONF/httpd.CONF");
        QCOMPARE(ReadLineFile(root.Bares("impPALM.ini")).lines, QStringList{"x"});
    }

    void exactSpellingWinsOverAnotherCase()
    {
        QTemporaryDir dir;
        WriteBytes(dir.path() + "/bares/SETUP.INI", "upper\r\n");
        WriteBytes(dir.path() + "/bares/setup.INI", "given\r\n");
        // Both spellings exist, so the one equal to the requested name is chosen over the other
        // case.
        QCOMPARE(InstallRoot(dir.path()).Bares("setup.INI"), dir.path() + "/bares/setup.INI");
    }

    void newFilesKeepTheGivenSpelling()
    {
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("BARES");
        const InstallRoot root(dir.path());
        const QString path = root.Bares("PortaServerWeb.ini");
        // The folder takes its disk spelling while the absent file keeps the given one, so the
        // write creates exactly that name.
        QCOMPARE(path, dir.path() + "/BARES/PortaServerWeb.ini");
        WriteLineFile(path, {"8080"});
        QCOMPARE(QDir(dir.path() + "/BARES").entryList(QDir::Files), QStringList{"PortaServerWeb.ini"});
        // With no folder at all the whole path keeps the given spelling.
        QCOMPARE(InstallRoot(dir.path() + "/none").Bares("ImpPalm.INI"), dir.path() + "/none/bares/ImpPalm.INI");
    }
};

QTEST_APPLESS_MAIN(TestInstallRoot)
#include "test_install_root.moc"
