#pragma once
// In-memory table with fields fixed in advance and one index (the item
// grouping `TabJunta`). Text fields keep at most their declared width.
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <vector>

namespace vantro {

// A field or row the table does not have: a fault of the caller, not of any
// database.
class MemTableError : public std::logic_error {
public:
    explicit MemTableError(const QString &message) : std::logic_error(message.toStdString()) {}
};

class MemTable {
public:
    enum class Type { Text, Float, Integer };
    struct FieldDef {
        QString name;
        Type type;
        int width = 0; // text fields only
    };

    void Create(std::vector<FieldDef> fields); // discards rows and fields
    void SetIndexField(const QString &name);
    // First row (in index order) whose field equals value exactly; becomes current.
    bool Locate(const QString &field, const QString &value);
    void Append(); // new current row, all fields null
    // Edits the current row when no row is being appended or edited yet.
    void SetField(const QString &name, const QVariant &value);
    QVariant FieldValue(const QString &name) const;
    void Post(); // keeps the current row in index order
    void First();
    void Next();
    bool Eof() const;
    int RecordCount() const;
    void Close(); // discards the rows

private:
    struct Row {
        std::vector<QVariant> values;
    };
    std::vector<FieldDef> fields_;
    std::vector<Row> rows_; // kept in index order
    int indexField_ = -1;
    int current_ = -1;
    bool editing_ = false;
    int editedRow_ = -1; // -1 while appending
    Row pending_;
    int FieldIndex(const QString &name) const;
    QVariant Stored(const FieldDef &field, const QVariant &value) const;
    bool Before(const Row &a, const Row &b) const;
};

} // namespace vantro
