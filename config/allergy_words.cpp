/*
 * Loads the allergy word list and finds its words in order texts. Every word and every text is
 * turned into a match key of blank-separated, case-folded, accent-free words, so a word matches
 * only as whole words. AllergyWordsFile re-reads the file only when its path, size or modification
 * time changes. A missing, oversized or unreadable file falls back to the built-in list.
 */
#include "config/allergy_words.h"

#include "config/text_codec.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStringDecoder>

namespace vantro {

namespace {

Q_LOGGING_CATEGORY(allergyLog, "vantro.alergias")

// A list of words is a few hundred bytes; anything much larger is not one.
constexpr qint64 kMaxFileBytes = 64 * 1024;
// A trimmed line longer than this is logged and skipped instead of being kept as a word.
constexpr int kMaxWordLength = 60;

QStringList BuiltIn()
{
    return {QStringLiteral("alergia"),       QStringLiteral("alérgico"), QStringLiteral("glúten"),
            QStringLiteral("lactose"),       QStringLiteral("leite"),    QStringLiteral("amendoim"),
            QStringLiteral("castanha"),      QStringLiteral("nozes"),    QStringLiteral("camarão"),
            QStringLiteral("frutos do mar"), QStringLiteral("peixe"),    QStringLiteral("ovo"),
            QStringLiteral("soja"),          QStringLiteral("gergelim")};
}

QString Decode(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // Strict UTF-8 is tried first; any invalid sequence sends the whole file to DecodeFileText
    // instead.
    return utf8.hasError() ? DecodeFileText(bytes) : text;
}

// The file's words; the built-in list when it cannot be used, with the reason logged.
AllergyWords Read(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        qCInfo(allergyLog).noquote() << path << "não existe: usada a lista padrão de alergias";
        // Returning {} uses the default constructor, so the result is the built-in list, not an
        // empty one.
        return {};
    }
    if (file.size() > kMaxFileBytes) {
        qCWarning(allergyLog).noquote() << path
                                        << "tem mais de 64 KB e não é uma lista de palavras: usada a lista "
                                           "padrão de alergias";
        return {};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(allergyLog).noquote() << path << "não pôde ser lido:" << file.errorString()
                                        << "- usada a lista padrão de alergias";
        return {};
    }
    QStringList words;
    for (const QString &line : Decode(file.readAll()).split(QLatin1Char('\n'))) {
        const QString word = line.trimmed();
        if (word.size() > kMaxWordLength)
            qCWarning(allergyLog).noquote() << "linha longa demais ignorada em" << path;
        else if (!MatchKey(word).trimmed().isEmpty())
            words << word;
    }
    qCInfo(allergyLog).noquote() << path << "lido:"
                                 << (words.isEmpty() ? QStringLiteral("alertas de alergia "
                                                                      "desligados")
                                                     : words.join(QStringLiteral(", ")));
    return AllergyWords(words);
}

} // namespace

AllergyWords::AllergyWords() : AllergyWords(BuiltIn()) {}

AllergyWords::AllergyWords(const QStringList &words)
{
    // Words keep their first-seen order. A later word with the same key, e.g. "Leite" after
    // "leite", is dropped, and the shown form is the trimmed original.
    for (const QString &word : words) {
        const QString key = MatchKey(word);
        if (key.trimmed().isEmpty())
            continue;
        if (std::none_of(words_.begin(), words_.end(), [&key](const Word &w) { return w.key == key; }))
            words_.push_back({word.trimmed(), key});
    }
}

QStringList AllergyWords::Find(const QStringList &texts) const
{
    QStringList found;
    if (words_.empty())
        return found;
    // Each key starts and ends with a blank, so joining gives a double blank between texts. A
    // multi-word key such as " frutos do mar " therefore cannot match across two texts.
    QString keys;
    for (const QString &text : texts)
        keys += MatchKey(text);
    for (const Word &word : words_) {
        if (keys.contains(word.key))
            found << word.shown;
    }
    return found;
}

QString MatchKey(const QString &text)
{
    // The key starts with a blank, and NFD splits accents into non-spacing marks that are skipped
    // without adding a blank. Any other character that is not a letter or digit adds one blank
    // unless one is already last. E.g. "sem LEITE!" gives " sem leite " and "alérgico" gives "
    // alergico ".
    QString key(1, QLatin1Char(' '));
    for (const QChar c : text.normalized(QString::NormalizationForm_D)) {
        if (c.isLetterOrNumber())
            key += c.toCaseFolded();
        else if (c.category() != QChar::Mark_NonSpacing && !key.endsWith(QLatin1Char(' ')))
            key += QLatin1Char(' ');
    }
    if (!key.endsWith(QLatin1Char(' ')))
        key += QLatin1Char(' ');
    return key;
}

QString AllergyWordsPath(const InstallRoot &root)
{
    return root.Bares(QStringLiteral("Alergias.ini"));
}

const AllergyWords &AllergyWordsFile::Current(const InstallRoot &root)
{
    const QString path = AllergyWordsPath(root);
    const QFileInfo info(path);
    // A missing file gives "-", which differs from the initially empty seen_, so the first call
    // always reads.
    const QString seen =
        info.exists()
            ? QStringLiteral("%1|%2|%3").arg(path).arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
            : QStringLiteral("-");
    if (seen != seen_) {
        words_ = Read(path);
        seen_ = seen;
    }
    return words_;
}

} // namespace vantro
