#pragma once
// A real CUPS queue, on the tests' own scheduler, whose PDF output lands in a
// file and is read back as text.
#include "tests/support/private_cups.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace vantro::test {

inline int Run(const QString &program, const QStringList &arguments, QByteArray *output = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    if (output)
        *output = process.readAllStandardOutput();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// A queue that prints to a PDF file, removed again by the destructor.
class CupsQueue {
public:
    explicit CupsQueue(const QString &name)
        : output_(folder_.filePath(QStringLiteral("out.pdf"))),
          queue_(name, QStringLiteral("file://") + output_, QString::fromLatin1(PrivateCups::kPdfModel))
    {
    }

    bool Created() const { return queue_.Created(); }
    const QString &Name() const { return queue_.Name(); }

    // Text of the printed PDF (pdftotext -layout, runs of blanks made one),
    // waiting for the job to land; empty when nothing was printed in time.
    QString WaitForText(int timeoutMs = 20000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray jobs, text;
        while (!deadline.hasExpired()) {
            if (Run(QStringLiteral("lpstat"), {"-o", Name()}, &jobs) == 0 && jobs.trimmed().isEmpty() && QFile::exists(output_)
                && Run(QStringLiteral("pdftotext"), {"-layout", output_, "-"}, &text) == 0 && !text.isEmpty())
                return QString::fromUtf8(text).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
            QTest::qWait(100);
        }
        return {};
    }
    void ForgetOutput() const { QFile::remove(output_); }

private:
    QTemporaryDir folder_;
    QString output_;
    PrivateQueue queue_;
};

} // namespace vantro::test
