#pragma once
// Line-positional configuration files: line n holds setting n, counted from 0.
#include <QString>
#include <QStringList>
#include <stdexcept>

namespace vantro {

// A file that exists but cannot be read or written: names the path and the reason.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString &message);
    QString Text() const { return QString::fromUtf8(what()); }
};

struct LineFile {
    bool exists = false;
    QStringList lines;
    // Empty text beyond the end of the file.
    QString Line(int n) const { return n >= 0 && n < lines.size() ? lines[n] : QString(); }
};

// How the bytes become text: a byte-order mark selects UTF-8 or UTF-16, or
// every byte is a Windows-1252 character, a mark included.
enum class FileText { DetectMark, AnsiOnly };

// Missing file: exists == false, no lines. Lines split at CR LF, LF and CR.
LineFile ReadLineFile(const QString &path, FileText text = FileText::DetectMark);
// Each line followed by CR LF, Windows-1252, no byte-order mark, the whole
// file replaced through a temporary file renamed over it.
void WriteLineFile(const QString &path, const QStringList &lines);

} // namespace vantro
