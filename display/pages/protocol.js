// The words of the display's socket, for every page: what a page sends
// ("acao"), what the server sends ("tipo"), the states of cards and items.
// The server's tables hold the same words (display/server/screen_protocol.h,
// display/store/card_columns.h); a unit test keeps the two alike.
"use strict";

const Action = Object.freeze({
  itemDone: "pronto",
  itemForward: "avancar",
  itemBack: "voltar",
  startCard: "iniciar",
  acknowledge: "ciente",
  rush: "urgente",
  print: "imprimir",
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
  expo: "expo",
  error: "erro",
  printed: "impresso",
  heartbeat: "sinal",
});

const CardState = Object.freeze({
  new: "novo",
  bumped: "baixado",
  recalled: "recuperado",
});

const ItemState = Object.freeze({
  new: "novo",
  cooking: "preparo",
  done: "pronto",
});

// Where a card stands on the expo (display/model/orders.h).
const CardProgress = Object.freeze({
  waiting: "aguardando",
  cooking: "preparo",
  ready: "pronto",
  bumped: "baixado",
});
