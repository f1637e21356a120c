#pragma once
// The installation root (c:\Quorvel on the original Windows machines): its
// files are found whatever the case of their names, since installations are
// copied from Windows; a file that does not exist yet keeps the spelling given.
#include <QString>

namespace vantro {

class InstallRoot {
public:
    explicit InstallRoot(QString root = DefaultRoot());
    static QString DefaultRoot(); // /opt/quorvel, C:\Quorvel on Windows

    const QString &Root() const { return root_; }
    // Path of "bares/ImpPalm.INI" and the like below the root: each existing
    // component is matched without regard to case.
    QString Path(const QString &relative) const;
    QString Bares(const QString &fileName) const { return Path(QStringLiteral("bares/") + fileName); }
    QString WebServer(const QString &relative) const { return Path(QStringLiteral("webserver/") + relative); }

private:
    QString root_;
};

} // namespace vantro
