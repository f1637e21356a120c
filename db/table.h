#pragma once
// A database table given by its name (`Fechar`, `Promocao`): all rows, the
// first current. Edit on an empty table appends a new row instead.
#include "db/field.h"

#include <QString>
#include <memory>

namespace vantro {

class Connection;

class Table {
public:
    Table(Connection &connection, QString name, QString tableName);
    ~Table();
    Table(const Table &) = delete;
    Table &operator=(const Table &) = delete;

    void Open(); // nothing happens when already open
    bool IsOpen() const;
    void Close();
    bool Eof() const;
    Field FieldByName(const QString &name) const; // current (first) row
    void Edit();                                  // edit the first row, or append one on an empty table
    void SetField(const QString &name, const QString &value);
    void Post(); // writes and commits the row

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantro
