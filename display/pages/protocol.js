// The words of the display's socket, for every page: what a page sends
// ("acao"), what the server sends ("tipo"), the states of cards and items.
// The server's tables hold the same words (display/server/screen_protocol.h,
// display/store/card_columns.h); a unit test keeps the two alike.
"use strict";

const Action = Object.freeze({
  itemDone: "pronto",
  bump: "baixar",
  recall: "recuperar",
  undoBump: "desfazer",
  listBumped: "baixados",
  deliver: "entregar",
  heartbeat: "sinal",
  seen: "visto",
});

const Message = Object.freeze({
  cards: "cartoes",
  bumped: "baixados",
  ready: "prontos",
  error: "erro",
  heartbeat: "sinal",
});

const CardState = Object.freeze({
  new: "novo",
  bumped: "baixado",
  recalled: "recuperado",
});

const ItemState = Object.freeze({
  new: "novo",
  done: "pronto",
});
