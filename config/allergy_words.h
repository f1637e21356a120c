#pragma once
// The words that make an item an allergy alert, ROOT/bares/Alergias.ini, one
// a line (UTF-8, or Windows-1252 as the other files); without the file a
// built-in list of common ones; an empty file turns alerts off. A word (or
// a few, "frutos do mar") matches a note or complement as whole words,
// whatever the case and the accents: "sem LEITE" and "alergico" match
// "leite" and "alérgico", "leiteira" does not.
#include "config/install_root.h"

#include <QDateTime>
#include <QStringList>

#include <vector>

namespace vantro {

class AllergyWords {
public:
    // The built-in list.
    AllergyWords();
    explicit AllergyWords(const QStringList &words);

    // The list's words found in any of the texts, as the list spells them,
    // in the list's order, each once.
    QStringList Find(const QStringList &texts) const;
    bool Off() const { return words_.empty(); }

private:
    struct Word {
        QString shown;
        QString key; // as MatchKey gives it
    };
    std::vector<Word> words_;
};

// Lower case, accents dropped, every run of other characters than letters
// and digits one blank, a blank at both ends: whole words are " word ".
QString MatchKey(const QString &text);

QString AllergyWordsPath(const InstallRoot &root);

// The file's words, read again when it changed (checked on each call, a
// stat of one file): staff edit it while the program runs.
class AllergyWordsFile {
public:
    const AllergyWords &Current(const InstallRoot &root);

private:
    QString seen_; // path, size and time of the file last read; "-" when there was none
    AllergyWords words_;
};

} // namespace vantro
