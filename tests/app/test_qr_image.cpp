/*
 * Round-trips URLs through EncodeQr, QrImage and FitQrImage. Each matrix must keep a light border
 * of kQuietZone modules and render at 7 pixels per module as pure black and white RGB888. The test
 * kit's reader must then decode it back to the exact URL. Data rows cover URLs built by ServerUrl,
 * fixed symbol widths and letter case. FitQrImage is checked to shrink images into a 200-pixel box
 * without enlarging smaller ones.
 */
#include "address/qr_matrix.h"
#include "address/server_address.h"
#include "app/qr_image.h"
#include "testkit/qr_reader.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;

class QrCodeTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;

    // Checks the kQuietZone outermost rows and columns on all four sides. Indices are (row,
    // column), as the pixel test below reads them; any dark module in the border fails at once.
    static bool QuietZoneIsLight(const QrMatrix &matrix)
    {
        const int last = matrix.Size() - 1;
        for (int i = 0; i <= last; ++i) {
            for (int band = 0; band < QrMatrix::kQuietZone; ++band) {
                if (matrix.IsDark(band, i) || matrix.IsDark(last - band, i) || matrix.IsDark(i, band)
                    || matrix.IsDark(i, last - band))
                    return false;
            }
        }
        return true;
    }

private slots:
    void imageDecodesToTheUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("symbolWidth"); // 0: whatever the smallest version is

        // The expected URL is whatever ServerUrl builds, so these rows test the round trip and not
        // the URL's text.
        QTest::addRow("port 80") << ServerUrl(InstallRoot(QDir::tempPath()), QStringLiteral("80")) << 0;
        QTest::addRow("port 8080") << ServerUrl(InstallRoot(QDir::tempPath()), QStringLiteral("8080")) << 0;
        QTest::addRow("port 080") << ServerUrl(InstallRoot(QDir::tempPath()), QStringLiteral("080")) << 0;
        // 21 and 25 are the widths of QR versions 1 and 2. Size() also counts the light border on
        // both sides, so the check adds 2 × kQuietZone.
        QTest::addRow("version 1") << QStringLiteral("http://192.168.0.10") << 21;
        QTest::addRow("version 2") << QStringLiteral("http://192.168.0.10:8080") << 25;
        QTest::addRow("letter case kept") << QStringLiteral("http://Caixa-01:8080") << 0;
    }

    void imageDecodesToTheUrl()
    {
        QFETCH(QString, url);
        QFETCH(int, symbolWidth);

        const QrMatrix matrix = EncodeQr(url);
        QVERIFY(!matrix.IsEmpty());
        QVERIFY(QuietZoneIsLight(matrix));
        if (symbolWidth)
            QCOMPARE(matrix.Size(), symbolWidth + 2 * QrMatrix::kQuietZone);

        const QImage image = QrImage(matrix);
        QCOMPARE(image.format(), QImage::Format_RGB888);
        // The image is square, with 7 pixels for every module including the border.
        QCOMPARE(image.size(), QSize(7 * matrix.Size(), 7 * matrix.Size()));
        QCOMPARE(test::ReadQrCode(image), url);
    }

    void modulesArePureBlackAndWhiteSquares()
    {
        const QrMatrix matrix = EncodeQr(QStringLiteral("http://10.0.0.1"));
        const QImage image = QrImage(matrix);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Pixel (x, y) belongs to module row y / 7 and column x / 7; for example, pixel
                // (15, 3) is module (0, 2).
                const QRgb expected = matrix.IsDark(y / 7, x / 7) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                if (image.pixel(x, y) != expected)
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2").arg(x).arg(y)));
            }
        }
    }

    void fittedIntoImage1_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QSize>("shown");

        // The row names give the unscaled width, for example 231 = 7 × 33 modules. Both images
        // must come out 200 × 200 and still decode.
        QTest::addRow("231 pixels scaled down") << QStringLiteral("http://192.168.0.10:8080") << QSize(200, 200);
        QTest::addRow("203 pixels scaled down") << QStringLiteral("http://192.168.0.10") << QSize(200, 200);
    }

    void fittedIntoImage1()
    {
        QFETCH(QString, url);
        QFETCH(QSize, shown);

        const QImage fitted = FitQrImage(QrImage(EncodeQr(url)));
        QCOMPARE(fitted.size(), shown);
        QCOMPARE(test::ReadQrCode(fitted), url);
    }

    void smallImagesNeverEnlarged()
    {
        const QImage small(120, 90, QImage::Format_RGB888);
        QCOMPARE(FitQrImage(small).size(), small.size());
        // A larger image shrinks with its aspect ratio kept: 300 × 150 fits the 200 box as 200 ×
        // 100.
        QCOMPARE(FitQrImage(QImage(300, 150, QImage::Format_RGB888)).size(), QSize(200, 100));
    }
};

QTEST_MAIN(QrCodeTest)
#include "test_qr_image.moc"
