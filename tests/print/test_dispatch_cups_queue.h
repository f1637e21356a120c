#pragma once
// A real CUPS queue whose PDF output lands in a file and is read back as text.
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
    explicit CupsQueue(const QString &name) : name_(name)
    {
        // The file backend writes as the spooler's user.
        QFile::setPermissions(folder_.path(), QFileDevice::Permissions(0x7777));
        output_ = folder_.filePath(QStringLiteral("out.pdf"));
        created_ = Run(QStringLiteral("lpadmin"), {"-p", name, "-E", "-v", "file://" + output_, "-m",
                                                   "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd"}) == 0;
    }
    ~CupsQueue() { Run(QStringLiteral("lpadmin"), {"-x", name_}); }
    CupsQueue(const CupsQueue &) = delete;
    CupsQueue &operator=(const CupsQueue &) = delete;

    bool Created() const { return created_; }
    const QString &Name() const { return name_; }

    // Text of the printed PDF (pdftotext -layout, runs of blanks made one),
    // waiting for the job to land; empty when nothing was printed in time.
    QString WaitForText(int timeoutMs = 20000) const
    {
        QDeadlineTimer deadline(timeoutMs);
        QByteArray jobs, text;
        while (!deadline.hasExpired()) {
            if (Run(QStringLiteral("lpstat"), {"-o", name_}, &jobs) == 0 && jobs.trimmed().isEmpty() && QFile::exists(output_)
                && Run(QStringLiteral("pdftotext"), {"-layout", output_, "-"}, &text) == 0 && !text.isEmpty())
                return QString::fromUtf8(text).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
            QTest::qWait(100);
        }
        return {};
    }
    void ForgetOutput() const { QFile::remove(output_); }

private:
    QString name_;
    QTemporaryDir folder_;
    QString output_;
    bool created_ = false;
};

} // namespace vantro::test
