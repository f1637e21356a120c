// The database login: built-in default, the installation's login file, then
// Firebird's environment variables; a file others may read is refused.
#include "config/database_login.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

using namespace vantro;
using namespace vantro::test;

// Each test uses its own temporary directory, so the login files of different rows never meet.
class TestDatabaseLogin : public QObject {
    Q_OBJECT

    // An installation root with, when `file` is not null, a login file of mode 0600.
    static InstallRoot Installation(const QTemporaryDir &dir, const QByteArray &file,
                                    const QString &name = "database-login.conf")
    {
        // A null QByteArray means no file at all. An empty but non-null one would still create an
        // empty file.
        if (!file.isNull()) {
            const QString path = dir.filePath(name);
            WriteBytes(path, file);
            ::chmod(QFile::encodeName(path).constData(), 0600);
        }
        return InstallRoot(dir.path());
    }

private slots:
    void precedence_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        const QStringList none;
        QTest::addRow("nothing set: default") << QByteArray() << none << "SYSDBA"
                                              << "qelvorint";
        QTest::addRow("file sets both") << QByteArray("ISC_USER=RELAY\nISC_PASSWORD=s3gr3d0\n") << none << "RELAY"
                                        << "s3gr3d0";
        // Comment lines and blank lines are skipped, and blanks around the key and the value are
        // trimmed. The value is split only at the first '=', so later '=' signs stay in the
        // password.
        QTest::addRow("file sets the password only")
            << QByteArray("# only the password\r\n\r\n  ISC_PASSWORD = com espaço=e igual \r\n") << none << "SYSDBA"
            << "com espaço=e igual";
        QTest::addRow("environment sets both")
            << QByteArray() << QStringList{"ISC_USER=ENV", "ISC_PASSWORD=daenv"} << "ENV"
            << "daenv";
        QTest::addRow("environment over the file, field by field")
            << QByteArray("ISC_USER=RELAY\nISC_PASSWORD=s3gr3d0\n") << QStringList{"ISC_PASSWORD=daenv"} << "RELAY"
            << "daenv";
        // An empty variable does not override: the user falls back to the default and the password
        // comes from the file.
        QTest::addRow("empty variables count as unset")
            << QByteArray("ISC_PASSWORD=s3gr3d0") << QStringList{"ISC_USER=", "ISC_PASSWORD="} << "SYSDBA"
            << "s3gr3d0";
        QTest::addRow("file name in another case") << QByteArray("ISC_PASSWORD=maiusc") << none << "SYSDBA"
                                                   << "maiusc";
    }
    void precedence()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, environment);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QTemporaryDir dir;
        // Only the row whose tag mentions "case" writes the file under a differently cased name.
        const bool otherCase = QString::fromUtf8(QTest::currentDataTag()).contains("case");
        const InstallRoot root = Installation(dir, file, otherCase ? "Database-Login.CONF" : "database-login.conf");
        // An empty environment keeps the runner's own ISC_* variables out of the result.
        QProcessEnvironment env;
        for (const QString &variable : environment)
            env.insert(variable.section('=', 0, 0), variable.section('=', 1));
        const DatabaseLogin login = LoadDatabaseLogin(root, env);
        QCOMPARE(login.user, user);
        QCOMPARE(login.password, password);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("fragment");
        const QByteArray good("ISC_PASSWORD=s3gr3d0\n");
        // Any read or write bit for the group or for others is refused, and the message suggests
        // chmod 600.
        QTest::addRow("others may read") << good << 0604 << "chmod 600";
        QTest::addRow("group may read") << good << 0640 << "chmod 600";
        QTest::addRow("group may write") << good << 0620 << "chmod 600";
        // A key that is not one of the two known keys is reported by its line number, counted from
        // 1.
        QTest::addRow("unknown key") << QByteArray("ISC_USER=RELAY\nISC_PASS=s3gr3d0\n") << 0600 << "Linha 2";
        QTest::addRow("no equals sign") << QByteArray("s3gr3d0\n") << 0600 << "Linha 1";
    }
    void refusedFiles()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, mode);
        QFETCH(QString, fragment);
        QTemporaryDir dir;
        const InstallRoot root = Installation(dir, file);
        // The mode is set after writing, so each row's permission bits are exact.
        QCOMPARE(::chmod(QFile::encodeName(DatabaseLoginPath(root)).constData(), mode), 0);
        // Even with the password in the environment: a leaking file needs a person's attention.
        QProcessEnvironment env;
        env.insert("ISC_PASSWORD", "daenv");
        try {
            LoadDatabaseLogin(root, env);
            QFAIL("the file was used");
        } catch (const LoginFileError &error) {
            // The message must name both the file's path and the reason for refusing it.
            const QString message = QString::fromUtf8(error.what());
            QVERIFY2(message.contains(fragment) && message.contains(DatabaseLoginPath(root)), qPrintable(message));
        }
    }
};

QTEST_GUILESS_MAIN(TestDatabaseLogin)
#include "test_database_login.moc"
