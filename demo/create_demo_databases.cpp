// vantro-demo-db: builds the main and handheld databases of a demo
// installation from the schema scripts, then fills the main one with a
// restaurant's data. The server creates the files, so it owns them.
#include "config/install_root.h"
#include "config/text_codec.h"
#include "db/connection.h"
#include "db/connections.h"
#include "db/query.h"
#include "db/sql_script.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <exception>

namespace {

using namespace vantro;

// Runs the script's statements one at a time in autocommit, so each stands on its own. A file that
// can't be opened throws with its path and the reason.
void RunScript(Connection &connection, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("%1: %2").arg(path, file.errorString()).toStdString());
    Query query(connection, Autocommit, QStringLiteral("DemoData"));
    // The file's bytes are decoded to text before SplitSqlScript cuts them into statements; a
    // script with no statements runs nothing.
    for (const QString &statement : SplitSqlScript(DecodeFileText(file.readAll()))) {
        query.SetSql(statement);
        query.Execute();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vantro-demo-db"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Creates ROOT/bares/QORVVANTRO26.FDB and QORVPALMS.FDB for a demo."));
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("Installation folder."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption schema(QStringLiteral("schema"), QStringLiteral("Folder of main.sql and handheld.sql."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption data(QStringLiteral("data"), QStringLiteral("Statements run on the new main database."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption server(QStringLiteral("server"), QStringLiteral("Database server address."),
                                    QStringLiteral("ADDRESS"), QStringLiteral("127.0.0.1"));
    parser.addOptions({root, schema, data, server});
    parser.process(app);
    // Only --server has a default. Leaving out any of the other three prints the help and exits
    // with 2, which keeps it apart from the 1 returned for failures below.
    if (!parser.isSet(root) || !parser.isSet(schema) || !parser.isSet(data)) {
        QTextStream(stderr) << "Give --root, --schema and --data.\n\n" << parser.helpText();
        return 2;
    }
    try {
        const InstallRoot installation(parser.value(root));
        // Each database string has the form ADDRESS:PATH, so the server opens the path on its own
        // side.
        const QString prefix = parser.value(server) + QLatin1Char(':');
        const QString folder = parser.value(schema) + QLatin1Char('/');
        // The handheld database is created first, then the main one. Only the main database is
        // then filled from the data script, through a connection named Logon.
        CreateDatabase(prefix + HandheldDatabasePath(installation), folder + QStringLiteral("handheld.sql"));
        const QString main = prefix + MainDatabasePath(installation);
        CreateDatabase(main, folder + QStringLiteral("main.sql"));
        Connection connection(QStringLiteral("Logon"));
        connection.SetDatabase(main);
        RunScript(connection, parser.value(data));
    } catch (const std::exception &error) {
        QTextStream(stderr) << "vantro-demo-db: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
