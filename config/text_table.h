#pragma once
// An enum's texts where it meets a column, a socket or a file: one table
// per enum, read both ways. Inside the program the enum travels; the text
// only at that edge. A text not in the table reads as none.
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace vantro {

template <typename Enum, std::size_t N>
class TextTable {
public:
    using Entry = std::pair<Enum, const char *>;
    constexpr explicit TextTable(std::array<Entry, N> entries) : entries_(entries) {}

    QString Text(Enum value) const
    {
        for (const auto &[entry, text] : entries_) {
            if (entry == value)
                return QString::fromLatin1(text);
        }
        Q_ASSERT_X(false, "TextTable", "an enum value without its text");
        return {};
    }

    std::optional<Enum> Find(QStringView text) const
    {
        for (const auto &[entry, known] : entries_) {
            if (text == QLatin1String(known))
                return entry;
        }
        return std::nullopt;
    }

    // Every text, in the table's order.
    QStringList Texts() const
    {
        QStringList texts;
        for (const auto &[entry, text] : entries_)
            texts << QString::fromLatin1(text);
        return texts;
    }

private:
    std::array<Entry, N> entries_;
};

} // namespace vantro
