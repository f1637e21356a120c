/*
 * Holds a query's SQL lines, bound values, preparation mode and a fully fetched ResultSet behind a
 * pimpl, and hands each run to the connection's internals in either the named
 * TwoPhaseTransaction's handle or kAutocommit. Every change of text or values calls Close first,
 * so a result never outlives the SQL that made it. Open fetches all rows at once; Eof, Next, First
 * and FieldByName then work only on those stored rows, with current as the row index.
 */
#include "db/query.h"

#include "db/connection_impl.h"
#include "db/two_phase_transaction.h"

namespace vantro {

struct Query::Impl {
    Impl(Connection &connection, TwoPhaseTransaction *transaction, QString name)
        : connection(connection),
          transaction(transaction),
          name(std::move(name))
    {
    }
    Connection &connection;
    TwoPhaseTransaction *transaction; // null: autocommit
    QString name;
    QStringList lines;
    QVariantList values;
    Preparation preparation = Preparation::EachRun;
    bool open = false;
    ResultSet result;
    size_t current = 0;

    // A closed query reads as being at its end.
    bool AtEnd() const { return !open || current >= result.rows.size(); }
    // The transaction's handle is taken at each run, not when the query is made.
    Firebird::ITransaction *Within() const { return transaction ? transaction->Handle() : kAutocommit; }
};

Query::Query(Connection &connection, AutocommitTag, QString name)
    : impl_(std::make_unique<Impl>(connection, nullptr, std::move(name)))
{
}

Query::Query(Connection &connection, TwoPhaseTransaction &transaction, QString name)
    : impl_(std::make_unique<Impl>(connection, &transaction, std::move(name)))
{
    // Checked only in debug builds.
    Q_ASSERT(transaction.Spans(connection));
}

Query::~Query() = default;
// A moved-from Query has no Impl; with assignment deleted, it may only be destroyed.
Query::Query(Query &&) noexcept = default;

const QString &Query::Name() const
{
    return impl_->name;
}

void Query::Clear()
{
    Close();
    impl_->lines.clear();
    impl_->values.clear();
}

void Query::Add(const QString &line)
{
    Close();
    impl_->lines << line;
}

QString Query::Sql() const
{
    return impl_->lines.join(QLatin1Char('\n'));
}

void Query::SetSql(const QString &text)
{
    Clear();
    Add(text);
}

void Query::Bind(const QVariantList &values)
{
    Close();
    impl_->values = values;
}

void Query::KeepPrepared()
{
    impl_->preparation = Preparation::Kept;
}

void Query::Open()
{
    // A second Open keeps the rows and the current row; Close or Reopen is needed to run the
    // SELECT again.
    if (impl_->open)
        return;
    impl_->result = impl_->connection.Internals().Select(Sql(), impl_->values, impl_->preparation, impl_->Within());
    impl_->open = true;
    impl_->current = 0;
}

bool Query::IsOpen() const
{
    return impl_->open;
}
bool Query::Eof() const
{
    return impl_->AtEnd();
}
void Query::First()
{
    // No open check: on a closed query AtEnd stays true, so Eof still holds.
    impl_->current = 0;
}

void Query::Next()
{
    if (!impl_->AtEnd())
        ++impl_->current;
}

void Query::Close()
{
    impl_->open = false;
    impl_->result = {};
    impl_->current = 0;
}

void Query::Execute()
{
    // Execute leaves any open result as it was; false asks for no row count.
    impl_->connection.Internals().Execute(Sql(), false, impl_->values, impl_->preparation, impl_->Within());
}

void Query::Reopen(const QString &text, const QVariantList &values)
{
    SetSql(text); // closes the query
    Bind(values);
    Open();
}

void Query::Run(const QString &text, const QVariantList &values)
{
    SetSql(text);
    Bind(values);
    Execute();
}
unsigned Query::ExecuteCountingRows()
{
    // true asks the internals to return the count of rows changed.
    return impl_->connection.Internals().Execute(Sql(), true, impl_->values, impl_->preparation, impl_->Within());
}

int Query::RecordCount() const
{
    return impl_->open ? int(impl_->result.rows.size()) : 0;
}

Field Query::FieldByName(const QString &name) const
{
    // After Close the result is empty, so column is negative too; open is tested first only to
    // choose the message.
    const int column = impl_->result.ColumnIndex(name);
    if (!impl_->open || column < 0)
        throw DatabaseError(impl_->open
                                ? QStringLiteral("a consulta não traz a coluna '%1'").arg(name)
                                : QStringLiteral("coluna '%1' lida de uma consulta que não está aberta").arg(name),
                            0, {}, Sql());
    const QString &columnName = impl_->result.names[column];
    // Past the last row the field keeps the column's name with a NULL value.
    return impl_->AtEnd() ? Field(columnName, QVariant())
                          : Field(columnName, impl_->result.rows[impl_->current][column]);
}

bool Query::HasField(const QString &name) const
{
    // Reads the stored result, so a closed query has no fields.
    return impl_->result.ColumnIndex(name) >= 0;
}
QStringList Query::FieldNames() const
{
    return impl_->result.names;
}

} // namespace vantro
