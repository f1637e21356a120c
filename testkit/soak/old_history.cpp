/*
 * Fills the display's card tables with finished history far in the past, in one server-side block,
 * and counts how much of it is left, so a run can see whether the pruner removed it.
 */
#include "testkit/soak/old_history.h"

#include "db/query.h"

namespace vantro::soak {

namespace {

constexpr int kFirstDay = 125; // days back: safely before a 120-day cutoff
constexpr int kDays = 240;

} // namespace

void WriteOldCards(Connection &main, int cards)
{
    // The loop runs on the server. Card n is dated first_day + (n mod days) days back, so 20000
    // cards over 240 days put 83 or 84 cards on each day from 125 to 364 days ago. Each card is
    // shown when it is created and bumped 300 s later; its two items are ready after 240 and 120
    // s.
    Query(main, Autocommit, QStringLiteral("Soak"))
        .Run(QStringLiteral("execute block (cards integer = ?, first_day integer = ?, days integer = ?) as "
                            "declare n integer = 0; declare id integer; declare relayed timestamp; "
                            "begin "
                            "  while (n < cards) do begin "
                            "    id = next value for MONITOR_CARTAO_ID; "
                            "    relayed = dateadd(-(first_day + mod(n, days)) day to current_timestamp); "
                            "    insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, ESTADO, "
                            "      SEQ, MOSTRADO, BAIXADO) values (:id, :n, 'ANTIGA', 'ANA', 3, :relayed, 'baixado', "
                            "      0, :relayed, dateadd(300 second to :relayed)); "
                            "    insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, ESTADO, PRONTO) "
                            "      values (:id, 1, '1', 'Prato', 'pronto', dateadd(240 second to :relayed)); "
                            "    insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, ESTADO, PRONTO) "
                            "      values (:id, 2, '2', 'Suco', 'pronto', dateadd(120 second to :relayed)); "
                            "    n = n + 1; "
                            "  end "
                            "end"),
             {cards, kFirstDay, kDays});
}

long long OldCardsLeft(Connection &main)
{
    Query query(main, Autocommit, QStringLiteral("Soak"));
    // The cutoff is 1 - kFirstDay = -124 days. Every old card is older than that, while the cards
    // the service writes are newer.
    query.Reopen(QStringLiteral("select count(*) as n from MONITOR_CARTAO where CRIADO < dateadd(? day to "
                                "current_timestamp)"),
                 {1 - kFirstDay});
    return query.FieldByName(QStringLiteral("N")).AsInteger();
}

} // namespace vantro::soak
