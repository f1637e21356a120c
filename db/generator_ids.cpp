/*
 * Reserves a block of consecutive generator values with a single GEN_ID select and returns the
 * first of them.
 */
#include "db/generator_ids.h"

#include "db/database_error.h"
#include "db/query.h"

namespace vantro {

long long DrawIds(Query &statement, const QString &generator, const QString &oneRowTable, int count)
{
    statement
        .Reopen(QStringLiteral("SELECT GEN_ID(%1, cast(? as bigint)) AS teste FROM %2 ").arg(generator, oneRowTable),
                {count});
    if (statement.Eof())
        throw DatabaseError(QStringLiteral("a tabela %1 não tem linha: sem id novo de %2").arg(oneRowTable, generator));
    const long long last = statement.FieldByName(QStringLiteral("teste")).AsInteger();
    statement.Close();
    // GEN_ID returns the value after adding count, so the block runs from last - count + 1 to
    // last: count 3 after 10 returns 13, and the first id is 11.
    return last - count + 1;
}

} // namespace vantro
