#pragma once
// What a phone's camera makes of a QR code picture: the text of the one
// symbol zbarimg finds in it.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace vantro::test {

inline QString ReadQrCode(const QImage &image)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    if (!image.save(file))
        return QStringLiteral("<not saved>");
    QProcess zbar;
    zbar.start(QStringLiteral("zbarimg"),
               {QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("--raw"), file});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return QStringLiteral("<no symbol>");
    return QString::fromUtf8(zbar.readAllStandardOutput()).chopped(1); // zbarimg ends with a line break
}

} // namespace vantro::test
