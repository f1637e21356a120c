/*
 * Checks ReadLineFile and WriteLineFile, which hold a settings file as a list of lines. Reading
 * splits on CR LF, a lone LF or a lone CR, and keeps empty lines, blanks and NUL bytes; a missing
 * file reads with exists false and no lines. Writing replaces the whole file with a CR LF after
 * each line. Both calls report failure by throwing FileError, whose text names the path and the
 * reason.
 */
#include "config/line_file.h"
#include "testkit/temp_files.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

class TestLineFile : public QObject {
    Q_OBJECT
private slots:
    void readSplitsLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::addRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::addRow("LF, no final break") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::addRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        // A final break adds no empty line, yet a file holding only one break still reads as one
        // empty line.
        QTest::addRow("only a lone CR") << QByteArray("\r") << QStringList{""};
        QTest::addRow("empty lines kept") << QByteArray("a\r\n\r\n\nb") << QStringList{"a", "", "", "b"};
        // CR then LF is one break, but LF then CR is two, with an empty line between them.
        QTest::addRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::addRow("empty file") << QByteArray() << QStringList{};
        QTest::addRow("blanks kept") << QByteArray(" a \r\n") << QStringList{" a "};
        // Without a byte-order mark each byte reads as one character of a single-byte code page;
        // with the UTF-8 mark the text decodes as UTF-8 and the mark is dropped.
        QTest::addRow("ANSI text") << QByteArray("Cozinha Balc\xE3o\r\n") << QStringList{"Cozinha Balcão"};
        QTest::addRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                                  "Balc\xC3\xA3o\r\nx")
                                    << QStringList{"Balcão", "x"};
        // The length 6 keeps the bytes after the first NUL, where a plain literal would end; the
        // reader keeps each NUL as a character.
        QTest::addRow("NUL bytes") << QByteArray("a\0b\r\n\0", 6)
                                   << QStringList{QString("a") + QChar(0) + "b", QString(QChar(0))};
    }
    void readSplitsLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QTemporaryDir dir;
        WriteBytes(dir.filePath("f.ini"), bytes);
        const LineFile file = ReadLineFile(dir.filePath("f.ini"));
        QVERIFY(file.exists);
        QCOMPARE(file.lines, lines);
        // Asking for the line one past the end gives an empty string instead of failing.
        QCOMPARE(file.Line(int(lines.size())), QString());
    }

    void missingFileHasNoLines()
    {
        QTemporaryDir dir;
        const LineFile file = ReadLineFile(dir.filePath("none.ini"));
        QVERIFY(!file.exists);
        QVERIFY(file.lines.isEmpty());
        QCOMPARE(file.Line(0), QString());
        // A negative index is out of range too and also gives an empty string.
        QCOMPARE(file.Line(-1), QString());
    }

    void junkNeverBreaksTheReader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("junk.ini");
        // 64 KiB of seeded random bytes, so every run writes the same junk.
        QByteArray junk(1 << 16, Qt::Uninitialized);
        QRandomGenerator rng(20240305);
        for (char &b : junk)
            b = char(rng.bounded(256));
        WriteBytes(path, junk);
        const LineFile random = ReadLineFile(path);
        QVERIFY(random.exists);
        // Every byte survives somewhere: only line breaks are dropped.
        const qsizetype breaks = junk.count('\r') + junk.count('\n');
        QCOMPARE(random.lines.join(QString()).size(), junk.size() - breaks);

        // A 10 MiB line ahead of a break checks that no length limit cuts it or merges it with the
        // next line.
        WriteBytes(path, QByteArray(10 * 1024 * 1024, 'x') + "\r\nsecond");
        const LineFile longLine = ReadLineFile(path);
        QCOMPARE(longLine.lines.size(), 2);
        QCOMPARE(longLine.Line(0).size(), 10 * 1024 * 1024);
        QCOMPARE(longLine.Line(1), QStringLiteral("second"));
    }

    void writeReplacesTheWholeFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("ImpPalm.INI");
        WriteBytes(path, "old 1\r\nold 2\r\nold 3 is a longer line\r\n");
        // Each line is written in the same single-byte code page and ends in CR LF, the last one
        // included, and the longer old content leaves nothing behind.
        WriteLineFile(path, {"Impressão", "", " 7 "});
        QCOMPARE(ReadBytes(path), QByteArray("Impress\xE3o\r\n\r\n 7 \r\n"));
        // The temporary file is gone after the rename.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"ImpPalm.INI"});
        WriteLineFile(path, {});
        // Writing an empty list truncates the file to no bytes.
        QCOMPARE(ReadBytes(path), QByteArray());
    }

    void failuresNameThePathAndTheReason_data()
    {
        QTest::addColumn<bool>("writing");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("reason");
        QTest::addRow("read a folder") << false << "folder"
                                       << "directory";
        QTest::addRow("write into a missing folder") << true << "missing/f.ini"
                                                     << "No such file";
        // An empty reason is contained in any text, so this row checks only the path.
        QTest::addRow("write over a folder") << true << "folder"
                                             << "";
    }
    void failuresNameThePathAndTheReason()
    {
        QFETCH(bool, writing);
        QFETCH(QString, relative);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QDir(dir.path()).mkdir("folder");
        const QString path = dir.filePath(relative);
        try {
            if (writing)
                WriteLineFile(path, {"x"});
            else
                ReadLineFile(path);
            // Reaching this line means nothing was thrown, which fails the row.
            QFAIL("no FileError");
        } catch (const FileError &error) {
            QVERIFY2(error.Text().contains(path), qPrintable(error.Text()));
            QVERIFY2(error.Text().contains(reason, Qt::CaseInsensitive), qPrintable(error.Text()));
        }
        // The folder must still be a folder after a failed read or write aimed at it.
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    }
};

QTEST_APPLESS_MAIN(TestLineFile)
#include "test_line_file.moc"
