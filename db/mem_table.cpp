/*
 * Holds rows as vectors of QVariant, sorted by one optional index field, with a current-row cursor
 * and a single pending row for Append, SetField and Post. Edits go to pending_ until Post removes
 * the original row (when editing) and inserts the pending one at its sorted place, so rows_ stays
 * in index order. With no index field Before is always false: sorting keeps the order and Post
 * adds at the end. Field names match without regard to case; an unknown name raises MemTableError.
 */
#include "db/mem_table.h"

#include <algorithm>

namespace vantro {

void MemTable::Create(std::vector<FieldDef> fields)
{
    fields_ = std::move(fields);
    // Column positions change with the fields, so the old index no longer applies.
    indexField_ = -1;
    Close();
}

void MemTable::SetIndexField(const QString &name)
{
    indexField_ = FieldIndex(name);
    // A stable sort keeps rows with equal keys in their earlier order.
    std::stable_sort(rows_.begin(), rows_.end(), [this](const Row &a, const Row &b) { return Before(a, b); });
    First();
}

bool MemTable::Locate(const QString &field, const QString &value)
{
    const int column = FieldIndex(field);
    const auto found = std::find_if(rows_.begin(), rows_.end(), [&](const Row &row) {
        // Compared as text; a null never matches, not even an empty value.
        const QVariant &stored = row.values[column];
        return !stored.isNull() && stored.toString() == value;
    });
    if (found == rows_.end())
        return false;
    current_ = int(found - rows_.begin());
    return true;
}

void MemTable::Append()
{
    // An unposted append or edit is discarded.
    pending_.values.assign(fields_.size(), QVariant());
    editing_ = true;
    editedRow_ = -1;
}

void MemTable::SetField(const QString &name, const QVariant &value)
{
    const int column = FieldIndex(name);
    if (!editing_) {
        // Outside an edit, the first SetField copies the current row into pending_; it raises at
        // end of table.
        if (Eof())
            throw MemTableError(QStringLiteral("TabJunta: nenhuma linha atual para editar"));
        pending_ = rows_[current_];
        editing_ = true;
        editedRow_ = current_;
    }
    // The value is converted to the field's type before it is kept.
    pending_.values[column] = Stored(fields_[column], value);
}

QVariant MemTable::FieldValue(const QString &name) const
{
    const int column = FieldIndex(name);
    if (editing_)
        return pending_.values[column];
    return Eof() ? QVariant() : rows_[current_].values[column];
}

void MemTable::Post()
{
    if (!editing_)
        return;
    if (editedRow_ >= 0)
        rows_.erase(rows_.begin() + editedRow_);
    // upper_bound places the row after equal keys: keys 1,2,2,3 receiving another 2 put it at
    // position 3.
    const auto at = std::upper_bound(rows_.begin(), rows_.end(), pending_,
                                     [this](const Row &a, const Row &b) { return Before(a, b); });
    const auto inserted = rows_.insert(at, std::move(pending_));
    // The posted row becomes current.
    current_ = int(inserted - rows_.begin());
    editing_ = false;
    editedRow_ = -1;
    pending_ = {};
}

void MemTable::First()
{
    current_ = rows_.empty() ? -1 : 0;
}

void MemTable::Next()
{
    if (!Eof())
        ++current_;
}

bool MemTable::Eof() const
{
    return current_ < 0 || current_ >= int(rows_.size());
}
int MemTable::RecordCount() const
{
    return int(rows_.size());
}

void MemTable::Close()
{
    rows_.clear();
    current_ = -1;
    editing_ = false;
    editedRow_ = -1;
    pending_ = {};
}

int MemTable::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < fields_.size(); ++i)
        if (fields_[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    throw MemTableError(QStringLiteral("TabJunta: campo '%1' não encontrado").arg(name));
}

QVariant MemTable::Stored(const FieldDef &field, const QVariant &value) const
{
    if (value.isNull())
        return QVariant();
    switch (field.type) {
    case Type::Text:
        // A width of 0 means no limit; width 3 keeps "abc" of "abcdef".
        return field.width > 0 ? value.toString().left(field.width) : value.toString();
    case Type::Float:
        return value.toDouble();
    case Type::Integer:
        return value.toLongLong();
    }
    return value;
}

// Text in plain character order, numbers by value; empty values first.
bool MemTable::Before(const Row &a, const Row &b) const
{
    if (indexField_ < 0)
        return false;
    const QVariant &x = a.values[indexField_];
    const QVariant &y = b.values[indexField_];
    if (x.isNull() || y.isNull())
        return x.isNull() && !y.isNull();
    if (fields_[indexField_].type == Type::Text)
        return x.toString() < y.toString();
    // Float and Integer fields both compare as doubles.
    return x.toDouble() < y.toDouble();
}

} // namespace vantro
