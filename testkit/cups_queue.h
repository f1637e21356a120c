#pragma once
// Real CUPS queues on the tests' own scheduler: one whose PDF output lands
// in a file and is read back as text, and a raw one.
#include "testkit/private_cups.h"
#include "testkit/run_and_wait.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vantro::test {

// Text of a printed PDF (pdftotext -layout) with blanks at line ends
// dropped and other runs of blanks made one; empty while there is none.
inline QString PrintedText(const QString &pdfPath)
{
    QByteArray text;
    if (!QFile::exists(pdfPath)
        || Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")}, &text) != 0)
        return {};
    return QString::fromUtf8(text)
        .replace(QRegularExpression(QStringLiteral("[ \\t]+\\n")), QStringLiteral("\n"))
        .replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

// A queue that prints to a PDF file, removed again by the destructor.
class CupsQueue {
public:
    explicit CupsQueue(const QString &prefix)
        : output_(folder_.filePath(QStringLiteral("out.pdf"))),
          queue_(prefix, QStringLiteral("file://") + output_, QString::fromLatin1(PrivateCups::kPdfModel))
    {
    }

    bool Created() const { return queue_.Created(); }
    const QString &Name() const { return queue_.Name(); }

    // PrintedText of the queue's output once the job has left the queue;
    // empty when nothing was printed in time.
    QString WaitForText() const
    {
        QByteArray jobs;
        QString text;
        WaitFor([&] {
            return Run(QStringLiteral("lpstat"), {QStringLiteral("-o"), Name()}, &jobs) == 0 && jobs.trimmed().isEmpty()
                   && !(text = PrintedText(output_)).isEmpty();
        });
        return text;
    }
    void ForgetOutput() const { QFile::remove(output_); }

private:
    QTemporaryDir folder_;
    QString output_;
    PrivateQueue queue_;
};

// A raw queue that passes jobs unchanged to a device URI (the simulated
// network printer), removed again by the destructor.
class CupsRawQueue : public PrivateQueue {
public:
    CupsRawQueue(const QString &prefix, const QString &deviceUri)
        : PrivateQueue(prefix, deviceUri, QStringLiteral("raw"))
    {
    }
};

} // namespace vantro::test
