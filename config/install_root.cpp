/*
 * Resolves paths below a cleaned installation root without regard to the case of their names. Path
 * walks the relative path one component at a time. It keeps an exact match, or else the first
 * directory entry that differs only in case, or else the spelling it was given.
 */
#include "config/install_root.h"

#include <QDir>
#include <QFileInfo>

namespace vantro {

// cleanPath drops trailing and doubled separators, so Path can append "/" and a part without
// doubling them.
InstallRoot::InstallRoot(QString root) : root_(QDir::cleanPath(std::move(root))) {}

QString InstallRoot::DefaultRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:/Quorvel");
#else
    return QStringLiteral("/opt/quorvel");
#endif
}

QString InstallRoot::Path(const QString &relative) const
{
    QString current = root_;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const QString exact = current + QLatin1Char('/') + part;
        if (QFileInfo::exists(exact)) {
            current = exact;
            continue;
        }
        QString found;
        const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                found = entry;
                break;
            }
        }
        // The first match in entryList order wins; once a component is missing, the listing of the
        // missing directory is empty, so every later part keeps its given spelling.
        current += QLatin1Char('/') + (found.isEmpty() ? part : found);
    }
    return current;
}

} // namespace vantro
