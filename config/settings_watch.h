#pragma once
// Tells when files of the installation change on disk, whoever changed them:
// written in place (an editor), replaced by a rename (the window's Save),
// made or removed. Changes close together are told once, and only those
// whose contents differ from what was last seen.
#include "config/install_root.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <chrono>

namespace vantro {

class SettingsWatch final : public QObject {
    Q_OBJECT
public:
    // names: below the root, as InstallRoot::Path takes them ("bares/ImpPalm.INI").
    SettingsWatch(InstallRoot root, QStringList names,
                  std::chrono::milliseconds settle = std::chrono::milliseconds(300), QObject *parent = nullptr);

signals:
    // The names whose contents changed since the last look, in the order given.
    void Changed(const QStringList &names);

private:
    void Look();
    // What the file holds now: its hash, empty when it is missing or unreadable.
    QByteArray Fingerprint(const QString &path) const;
    void WatchFolders();

    InstallRoot root_;
    QStringList names_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QHash<QString, QByteArray> seen_;
};

} // namespace vantro
