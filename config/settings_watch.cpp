/*
 * Watches the given installation files and reports which of them changed in content. Every change
 * notice from the file system restarts one single-shot timer, so a burst of notices ends in a
 * single Look once things have been quiet for the settle interval. Look first re-adds watches for
 * whatever now exists, then compares each file's SHA-256 fingerprint with the one kept in seen_
 * and emits Changed with only the names that differ. The constructor seeds seen_ with the current
 * contents, so files as they stand at start are never reported.
 */
#include "config/settings_watch.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace vantro {

SettingsWatch::SettingsWatch(InstallRoot root, QStringList names, std::chrono::milliseconds settle, QObject *parent)
    : QObject(parent),
      root_(std::move(root)),
      names_(std::move(names))
{
    settle_.setSingleShot(true);
    settle_.setInterval(settle);
    connect(&settle_, &QTimer::timeout, this, &SettingsWatch::Look);
    // start() on a running timer restarts it: notices every 100 ms with a 300 ms settle give one
    // Look, 300 ms after the last notice.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    // A file missing now is seeded with an empty fingerprint, so its later creation counts as a
    // change.
    for (const QString &name : std::as_const(names_))
        seen_.insert(name, Fingerprint(root_.Path(name)));
    WatchFolders();
}

// A rename over a file ends the watch on it (another file is there now) and
// a file made later was never watched: every look watches what is there.
void SettingsWatch::WatchFolders()
{
    QStringList paths;
    for (const QString &name : std::as_const(names_)) {
        const QString path = root_.Path(name);
        // The folder's watch catches files created or renamed into place; the file's own watch
        // catches writes in place. Only paths that exist can be watched.
        for (const QString &candidate : {QFileInfo(path).absolutePath(), path})
            if (QFileInfo::exists(candidate) && !paths.contains(candidate))
                paths << candidate;
    }
    // Only paths not already watched are added, so repeated looks never stack watches.
    const QStringList watched = watcher_.files() + watcher_.directories();
    for (const QString &path : std::as_const(paths))
        if (!watched.contains(path))
            watcher_.addPath(path);
}

QByteArray SettingsWatch::Fingerprint(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

void SettingsWatch::Look()
{
    WatchFolders();
    QStringList changed;
    for (const QString &name : std::as_const(names_)) {
        const QByteArray now = Fingerprint(root_.Path(name));
        // A file that stays missing keeps the empty fingerprint and is not reported again; a file
        // removed since the last look is reported once.
        if (now != seen_.value(name)) {
            seen_.insert(name, now);
            changed << name;
        }
    }
    if (!changed.isEmpty())
        emit Changed(changed);
}

} // namespace vantro
