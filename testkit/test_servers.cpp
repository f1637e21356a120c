// vantro-test-servers: the tests' private Firebird server and CUPS scheduler
// for shell scripts (the demo, the package check). Starts both, writes
// VANTRO_DB_SERVER=127.0.0.1/PORT, CUPS_SERVER=SOCKET and VANTRO_DB_CONFIG (the
// server's configuration folder: as FIREBIRD of a client, its port becomes
// the default one) to the --env file
// once they answer, and stops them on SIGTERM or SIGINT.
#include "testkit/private_cups.h"
#include "testkit/private_firebird.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QTextStream>
#include <csignal>
#include <exception>

using namespace vantro::test;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs a private Firebird server and CUPS scheduler until stopped."));
    parser.addHelpOption();
    const QCommandLineOption envFile(QStringLiteral("env"), QStringLiteral("Where to write the servers' addresses."),
                                     QStringLiteral("FILE"));
    parser.addOption(envFile);
    parser.process(app);
    if (!parser.isSet(envFile)) {
        QTextStream(stderr) << "Give --env FILE.\n\n" << parser.helpText();
        return 2;
    }
    try {
        PrivateFirebird firebird;
        firebird.Start();
        PrivateCups cups;
        cups.Start();
        // Blocked only now: the servers must not inherit a blocked SIGTERM. A
        // stop before this ends the program, and the servers die with it.
        sigset_t stop;
        sigemptyset(&stop);
        sigaddset(&stop, SIGTERM);
        sigaddset(&stop, SIGINT);
        pthread_sigmask(SIG_BLOCK, &stop, nullptr);
        QSaveFile file(parser.value(envFile));
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write " + parser.value(envFile).toStdString());
        file.write(QStringLiteral("VANTRO_DB_SERVER=%1\nCUPS_SERVER=%2\nVANTRO_DB_CONFIG=%3\n")
                       .arg(firebird.Address(), cups.Socket(), firebird.ConfigFolder())
                       .toUtf8());
        if (!file.commit())
            throw std::runtime_error("cannot write " + parser.value(envFile).toStdString());
        int signal = 0;
        sigwait(&stop, &signal);
    } catch (const std::exception &error) {
        QTextStream(stderr) << "vantro-test-servers: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
