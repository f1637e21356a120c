// The expeditor's screen: every open order, oldest first (rushed ones
// before), each station's state, the estimate; green when every station is
// done. A tap or Enter marks an order delivered, as on the pass board.
// Every text that came from a phone goes in with textContent, never as HTML.
"use strict";

const PROGRESS = {
  [CardProgress.waiting]: "aguardando",
  [CardProgress.cooking]: "em preparo",
  [CardProgress.ready]: "pronto",
  [CardProgress.bumped]: "baixado",
};
let orders = [];
let loads = [];
let clockOffset = 0; // server time minus this screen's time

function serverNow() {
  return Date.now() + clockOffset;
}

function minutes(ms) {
  return Math.max(0, Math.floor(ms / 60000)) + " min";
}

function renderOrder(order) {
  const node = element("article", "pedido" + (order.pronto ? " pronto" : "") + (order.urgente ? " urgente" : ""));
  node.tabIndex = 0;
  node.dataset.pedido = order.pedido;
  node.dataset.cartoes = order.cartoes.join(",");
  const stations = element("span", "estacoes");
  for (const station of order.estacoes) {
    const chip = element("span", "estacao " + station.estado, station.nome + ": " + PROGRESS[station.estado]);
    chip.dataset.estacao = station.estacao;
    stations.append(chip);
  }
  node.append(element("span", "mesa", "Mesa " + order.mesa), element("span", "numero", "Pedido " + order.pedido),
              element("span", "garcom", order.garcom),
              element("span", "idade", ""), element("span", "estimativa", ""));
  // Allergies: the expeditor checks them too; a cook has not seen them yet while flagged.
  if (order.alergias) {
    node.append(element("span", "alergia" + (order.aguardaCiente ? " aguarda-ciente" : ""),
                        "ALERGIA: " + order.alergias + (order.aguardaCiente ? " (sem ciente)" : "")));
  }
  node.append(stations);
  node.addEventListener("click", () => deliver(node, order));
  return node;
}

function renderLoad(load) {
  const node = element("span", "carga");
  node.append(element("b", "", load.nome), document.createTextNode(" " + load.abertos + " aberto(s), " +
                                                                   minutes(serverNow() - load.desde)));
  return node;
}

// Ages and estimates move on with the clock.
function tick() {
  document.querySelectorAll(".pedido").forEach((node, n) => {
    const order = orders[n];
    node.querySelector(".idade").textContent = minutes(serverNow() - order.criado);
    node.querySelector(".estimativa").textContent =
      order.estimativa === null ? "" : estimateText(order.estimativa, serverNow());
  });
  $("estacoes").replaceChildren(...loads.map(renderLoad));
}

function show(message) {
  clockOffset = message.agora - Date.now();
  const focused = document.activeElement?.dataset?.cartoes;
  orders = message.pedidos;
  loads = message.estacoes;
  const nodes = orders.map(renderOrder);
  $("pedidos").replaceChildren(...nodes);
  $("vazio").hidden = orders.length > 0;
  const again = nodes.find((node) => node.dataset.cartoes === focused);
  if (again) again.focus();
  tick();
}

function deliver(node, order) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return;
  node.classList.add("entregando");
  send({ acao: Action.deliver, cartoes: order.cartoes });
}

document.addEventListener("keydown", (event) => {
  listKeys(event, [...document.querySelectorAll(".pedido")], (node, at) => deliver(node, orders[at]));
});
setInterval(tick, 5000);
connect(() => "painel=expo", (message) => {
  if (message.tipo === Message.expo) show(message);
});
