#pragma once
// A query given by SQL text lines. Open runs a SELECT and reads all its rows
// at once; the first row is current. Execute runs a statement without rows.
// Which transaction it runs in is named where it is made: Autocommit, a
// transaction of its own for each run, committed when the run ends; or a
// TwoPhaseTransaction, kept or undone with it.
// Values from outside go to ? marks in the text (Bind), never into the text.
#include "db/field.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace vantro {

class Connection;
class TwoPhaseTransaction;

// Names the transaction of a statement that runs in one of its own.
struct AutocommitTag {
    explicit constexpr AutocommitTag() = default;
};
inline constexpr AutocommitTag Autocommit{};

class Query {
public:
    // Each run in a transaction of its own, committed as it ends.
    Query(Connection &connection, AutocommitTag, QString name);
    // Each run inside the transaction, which spans the connection; the
    // transaction outlives the runs.
    Query(Connection &connection, TwoPhaseTransaction &transaction, QString name);
    ~Query();
    Query(Query &&) noexcept;
    Query &operator=(Query &&) = delete;
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    const QString &Name() const;
    // Changing the SQL text closes an open query.
    void Clear();                     // empties the SQL text and its values
    void Add(const QString &line);    // appends one line of SQL text
    QString Sql() const;              // the lines joined with line breaks
    void SetSql(const QString &text); // Clear + Add
    // The values of the text's ? marks, in order: QString as text (converted
    // by the server as a literal of it would be), integers, QByteArray as
    // binary, QDateTime as a timestamp, an invalid QVariant as NULL. Closes
    // an open query.
    void Bind(const QVariantList &values);
    // The texts this query runs are the program's own, fixed, their values
    // bound to ? marks: each is prepared once per attachment and kept for
    // the next run, in whichever transaction; a new attachment prepares it
    // afresh. A text with values written in would only crowd the others out.
    void KeepPrepared();

    void Open(); // nothing happens when already open
    bool IsOpen() const;
    bool Eof() const; // true at once when there are no rows
    void First();
    void Next();
    void Close();
    void Execute(); // DDL, INSERT, UPDATE, DELETE
    // SetSql + Bind + Open: the SELECT runs afresh
    void Reopen(const QString &text, const QVariantList &values = {});
    void Run(const QString &text, const QVariantList &values = {}); // SetSql + Bind + Execute
    unsigned ExecuteCountingRows();                                 // Execute, returning how many rows it changed
    int RecordCount() const;

    // Field of the current row by name, without regard to case; NULL past the
    // last row. Raises DatabaseError when the result has no such column.
    Field FieldByName(const QString &name) const;
    bool HasField(const QString &name) const;
    QStringList FieldNames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace vantro
