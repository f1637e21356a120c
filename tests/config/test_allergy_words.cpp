// Allergy words: whole words whatever the case and accents, the built-in
// list, and the file as staff write and edit it.
#include "config/allergy_words.h"
#include "config/text_codec.h"
#include "testkit/temp_files.h"

#include <QTemporaryDir>
#include <QTest>

using namespace vantro;
using namespace vantro::test;

// Each test builds its own AllergyWords or AllergyWordsFile, so no state is shared between rows.
class TestAllergyWords : public QObject {
    Q_OBJECT

private slots:
    void find_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("found"); // by the built-in list
        QTest::addRow("nothing") << QStringList{"bem passado", "sem cebola"} << QStringList{};
        // The result follows the built-in list's order and spelling, accents included, not the
        // order or form used in the note.
        QTest::addRow("case and accents ignored")
            << QStringList{"SEM LEITE, cliente ALERGICO"} << QStringList{"alérgico", "leite"};
        QTest::addRow("accents in the note, not in the word")
            << QStringList{"alergia a camarao e glúten"} << QStringList{"alergia", "glúten", "camarão"};
        // A listed word hidden inside a longer word ("leiteira", "sojas") is not a match.
        QTest::addRow("whole words only") << QStringList{"leiteira", "ovos mexidos", "sojas"} << QStringList{};
        QTest::addRow("punctuation around a word")
            << QStringList{"(amendoim!)", "nozes."} << QStringList{"amendoim", "nozes"};
        // Hyphens and runs of spaces in the note still match the single spaces inside a multi-word
        // entry.
        QTest::addRow("a word of several, spaced as typed")
            << QStringList{"nada de Frutos   do-Mar"} << QStringList{"frutos do mar"};
        // Each text is searched on its own, so a phrase split across two texts is never found.
        QTest::addRow("no match across two texts") << QStringList{"frutos", "do mar"} << QStringList{};
        QTest::addRow("several texts, each word once, in the list's order")
            << QStringList{"ovo", "Peixe sem ovo", "soja"} << QStringList{"peixe", "ovo", "soja"};
    }
    void find()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, found);
        QCOMPARE(AllergyWords().Find(texts), found);
    }

    void file_data()
    {
        // "-" is needed as the marker because an empty QByteArray is itself a row: an empty file.
        QTest::addColumn<QByteArray>("bytes"); // "-": no file
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::addRow("no file: the built-in list") << QByteArray("-") << "sem leite" << QStringList{"leite"};
        // An empty file switches alerts off, unlike a missing file, which falls back to the
        // built-in list.
        QTest::addRow("empty file: alerts off") << QByteArray() << "sem leite" << QStringList{};
        QTest::addRow("blank lines only: alerts off") << QByteArray("\r\n  \r\n") << "sem leite" << QStringList{};
        // The words come back as written in the file, trimmed but with their case kept.
        QTest::addRow("the file's words replace the list")
            << QByteArray("Pimenta\r\n\r\n  mostarda  \r\n") << "sem leite, com mostarda, pimenta"
            << QStringList{"Pimenta", "mostarda"};
        QTest::addRow("UTF-8") << QByteArray("camarão\nAçaí\n") << "acai e camarao" << QStringList{"camarão", "Açaí"};
        // Both encodings must yield the same accented words, and matching still ignores accents.
        QTest::addRow("Windows-1252") << EncodeAnsi("camarão\r\nAçaí\r\n") << "ACAI" << QStringList{"Açaí"};
        // At 70000 bytes the file is ignored entirely, so "mostarda" from its first line is not
        // found and the built-in "leite" is.
        QTest::addRow("larger than 64 KB: the built-in list, not its lines")
            << QByteArray("mostarda\n") + QByteArray(70000, 'x') << "mostarda e leite" << QStringList{"leite"};
        // Only the 200-character line is dropped; the rest of the file still counts.
        QTest::addRow("a line too long is skipped") << QByteArray("mostarda\n") + QByteArray(200, 'y') + '\n'
                                                    << "mostarda" << QStringList{"mostarda"};
    }
    void file()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        QTemporaryDir dir;
        const InstallRoot root(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("bares"));
        if (bytes != "-")
            WriteBytes(AllergyWordsPath(root), bytes);
        // The same AllergyWordsFile is asked again in fileEditedWhileRunning, and Current must
        // reflect the file as it is at that moment.
        AllergyWordsFile file;
        QCOMPARE(file.Current(root).Find({text}), found);
    }

    // Staff edit the file while the program runs: the next look sees it.
    void fileEditedWhileRunning()
    {
        QTemporaryDir dir;
        const InstallRoot root(dir.path());
        QDir(dir.path()).mkdir(QStringLiteral("bares"));
        AllergyWordsFile file;
        QCOMPARE(file.Current(root).Find({"sem leite"}), QStringList{"leite"});
        WriteBytes(AllergyWordsPath(root), "mostarda\n");
        QCOMPARE(file.Current(root).Find({"sem leite, mostarda"}), QStringList{"mostarda"});
        // An empty file turns alerts off. Removing the file afterwards restores the built-in list.
        WriteBytes(AllergyWordsPath(root), "");
        QVERIFY(file.Current(root).Off());
        QFile::remove(AllergyWordsPath(root));
        QCOMPARE(file.Current(root).Find({"sem leite"}), QStringList{"leite"});
    }
};

QTEST_GUILESS_MAIN(TestAllergyWords)
#include "test_allergy_words.moc"
