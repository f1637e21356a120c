/*
 * Reads a whole table through the connection in autocommit, each row paired with its RDB$DB_KEY,
 * and lets the first row be edited field by field. Edit starts collecting changes and SetField
 * records them by column. Post turns them into an INSERT on an empty table or an UPDATE of the
 * first row by its key, then re-reads the table. All values are sent as quoted text for the server
 * to convert.
 */
#include "db/table.h"

#include "db/connection_impl.h"
#include "db/sql_text.h"

#include <map>

namespace vantro {

namespace {

const QString kClosed = QStringLiteral("operação impossível com a tabela fechada");

QString Identifier(const QString &name)
{
    // Embedded quotes are doubled: the name a"b becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

} // namespace

// The rows are read with their record keys (first column, dropped from the
// fields), so an edit rewrites exactly the row that was read.
struct Table::Impl {
    Impl(Connection &connection, QString name, QString tableName)
        : connection(connection),
          name(std::move(name)),
          tableName(std::move(tableName))
    {
    }
    Connection &connection;
    QString name;
    QString tableName;
    bool open = false;
    ResultSet result;
    std::vector<QByteArray> keys;
    bool editing = false;
    std::map<int, QString> changes; // column -> new value

    void Read()
    {
        result = connection.Internals().Select(QStringLiteral("select t.rdb$db_key, t.* from %1 t").arg(tableName), {},
                                               Preparation::EachRun, kAutocommit);
        // The key column is taken off the names and off each row, so field indexes match the
        // table's own columns and keys[i] belongs to rows[i].
        result.names.removeFirst();
        keys.clear();
        for (auto &row : result.rows) {
            keys.push_back(row.front().toByteArray());
            row.erase(row.begin());
        }
        open = true;
    }

    void Require(bool condition, const QString &what) const
    {
        // The message is the table's name, a colon, then what failed.
        if (!condition)
            throw DatabaseError(QStringLiteral("%1: %2").arg(name, what));
    }

    int Column(const QString &field) const
    {
        // ColumnIndex gives a negative value for an unknown field, which is turned into a
        // DatabaseError.
        const int column = result.ColumnIndex(field);
        Require(column >= 0, QStringLiteral("campo '%1' não encontrado").arg(field));
        return column;
    }

    QString InsertSql() const
    {
        // Calling Edit and then Post with no SetField on an empty table appends a row of defaults.
        if (changes.empty())
            return QStringLiteral("insert into %1 default values").arg(tableName);
        QStringList columns, values;
        // The map is ordered by column, so column names and values line up and appear in the
        // table's order.
        for (const auto &[column, value] : changes) {
            columns << Identifier(result.names[column]);
            values << QuoteSql(value);
        }
        return QStringLiteral("insert into %1 (%2) values (%3)")
            .arg(tableName, columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
    }

    // Updates the first row only, by its key; Post calls this only when rows exist, so
    // keys.front() is there.
    QString UpdateSql() const
    {
        QStringList assignments;
        for (const auto &[column, value] : changes)
            assignments << Identifier(result.names[column]) + QStringLiteral(" = ") + QuoteSql(value);
        return QStringLiteral("update %1 set %2 where rdb$db_key = %3")
            .arg(tableName, assignments.join(QStringLiteral(", ")), HexLiteral(keys.front()));
    }
};

Table::Table(Connection &connection, QString name, QString tableName)
    : impl_(std::make_unique<Impl>(connection, std::move(name), std::move(tableName)))
{
}

Table::~Table() = default;

void Table::Open()
{
    if (!impl_->open)
        impl_->Read();
}

bool Table::IsOpen() const
{
    return impl_->open;
}

void Table::Close()
{
    impl_->open = false;
    impl_->editing = false;
    impl_->changes.clear();
    impl_->result = {};
    impl_->keys.clear();
}

bool Table::Eof() const
{
    return !impl_->open || impl_->result.rows.empty();
}

Field Table::FieldByName(const QString &name) const
{
    impl_->Require(impl_->open, kClosed);
    const int column = impl_->Column(name);
    QVariant value;
    // While editing, a pending change is read back; on an empty table an unchanged field gives an
    // invalid QVariant.
    if (impl_->editing && impl_->changes.count(column))
        value = impl_->changes.at(column);
    else if (!impl_->result.rows.empty())
        value = impl_->result.rows.front()[column];
    return Field(impl_->result.names[column], value);
}

void Table::Edit()
{
    impl_->Require(impl_->open, kClosed);
    impl_->editing = true;
    // Earlier changes that were never posted are dropped.
    impl_->changes.clear();
}

void Table::SetField(const QString &name, const QString &value)
{
    impl_->Require(impl_->editing, QStringLiteral("Dataset not in edit or insert mode"));
    impl_->changes[impl_->Column(name)] = value;
}

void Table::Post()
{
    if (!impl_->editing)
        return;
    const bool append = impl_->result.rows.empty();
    const QString sql = append ? impl_->InsertSql() : impl_->UpdateSql();
    // An edit of an existing row with no changes writes nothing but still re-reads the table.
    if (append || !impl_->changes.empty()) {
        const unsigned changed = impl_->connection.Internals().Execute(sql, !append, {}, Preparation::EachRun,
                                                                       kAutocommit);
        // No row matched the key, so it was deleted after it was read. This throw leaves edit mode
        // and the changes in place.
        if (!append && changed == 0)
            throw DatabaseError(QStringLiteral("%1: o registro foi excluído por outro usuário").arg(impl_->name), 0, {},
                                sql);
    }
    impl_->editing = false;
    impl_->changes.clear();
    impl_->Read(); // the row as the database now holds it
}

} // namespace vantro
