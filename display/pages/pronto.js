// Pass board: the orders whose food is ready, pushed over the WebSocket
// every time the list changes; a tap or Enter on one marks it delivered.
// Every text that came from a phone goes in with textContent, never as HTML.
"use strict";

const waiter = new URLSearchParams(location.search).get("garcom") || "";
let orders = []; // as last received
let clockOffset = 0; // server time minus this screen's time
let received = false; // the page's first list rings nothing
let audio = null;
let chime = localStorage.getItem("pronto.som") === "1";

function keyOf(order) {
  return JSON.stringify([order.pedido, order.mesa, order.garcom]);
}

function minutesText(order) {
  const minutes = Math.max(0, Math.floor((Date.now() + clockOffset - order.pronto) / 60000));
  return minutes + " min";
}

function renderOrder(order) {
  const node = element("article", "pedido");
  node.tabIndex = 0;
  node.dataset.chave = keyOf(order);
  node.dataset.pedido = order.pedido;
  node.dataset.cartoes = order.cartoes.join(",");
  const head = element("div", "cabeca");
  head.append(element("span", "mesa", "Mesa " + order.mesa), element("span", "tempo", minutesText(order)));
  const sub = element("div", "sub");
  sub.append(element("span", "numero", "Pedido " + order.pedido), document.createTextNode(" · "),
             element("span", "garcom", order.garcom));
  const list = element("ul", "itens");
  for (const item of order.itens) {
    const line = element("li", "item");
    line.append(element("span", "quant", item.quant), element("span", "produto", item.produto));
    list.append(line);
  }
  node.append(head, sub, list);
  node.addEventListener("click", () => deliver(node, order));
  return node;
}

function show(message) {
  clockOffset = message.agora - Date.now();
  const before = new Set(orders.map(keyOf));
  const old = [...document.querySelectorAll(".pedido")];
  const focusedAt = old.indexOf(document.activeElement);
  const focused = focusedAt >= 0 ? old[focusedAt].dataset.chave : undefined;
  orders = message.pedidos;
  const nodes = orders.map(renderOrder);
  $("pedidos").replaceChildren(...nodes);
  $("vazio").hidden = orders.length > 0;
  // Focus stays on its order, or moves to the one that took its place.
  const again = nodes.find((node) => node.dataset.chave === focused) || (focusedAt >= 0 &&
    nodes[Math.min(focusedAt, nodes.length - 1)]);
  if (again) again.focus();
  if (waiter) $("titulo").textContent = "Prontos · Garçom " + waiter + (message.garcom ? " · " + message.garcom : "");
  if (received && orders.some((order) => !before.has(keyOf(order)))) ring();
  received = true;
}

function deliver(node, order) {
  if (send({ acao: Action.deliver, cartoes: order.cartoes })) node.classList.add("entregando");
}

// A two-note chime.
function ring() {
  if (!chime || !audio) return;
  [660, 880].forEach((frequency, n) => tone(audio, frequency, audio.currentTime + n * 0.18, 0.35));
}

// Browsers play sound only after a tap; the toggle is that tap.
function showChime() {
  $("som").setAttribute("aria-pressed", String(chime));
  $("som").textContent = chime ? "Som: ligado" : "Som: desligado";
}

function enableAudio() {
  if (chime && !audio) audio = makeAudio();
}

$("som").addEventListener("click", () => {
  chime = !chime;
  localStorage.setItem("pronto.som", chime ? "1" : "0");
  enableAudio();
  showChime();
  ring();
});
document.addEventListener("pointerdown", enableAudio);

// Arrows move between orders; Enter or space delivers the focused one.
document.addEventListener("keydown", (event) => {
  enableAudio();
  const nodes = [...document.querySelectorAll(".pedido")];
  const at = nodes.indexOf(document.activeElement);
  let next = -1;
  if (event.key === "ArrowRight" || event.key === "ArrowDown") next = Math.min(at + 1, nodes.length - 1);
  else if (event.key === "ArrowLeft" || event.key === "ArrowUp") next = Math.max(at - 1, 0);
  else if ((event.key === "Enter" || event.key === " ") && at >= 0) {
    deliver(nodes[at], orders[at]);
    event.preventDefault();
    return;
  } else return;
  if (nodes[next]) nodes[next].focus();
  event.preventDefault();
});

showChime();
setInterval(() => {
  document.querySelectorAll(".pedido").forEach((node, n) => {
    node.querySelector(".tempo").textContent = minutesText(orders[n]);
  });
}, 5000);
connect(() => "painel=pronto&garcom=" + encodeURIComponent(waiter), (message) => {
  if (message.tipo === Message.ready) show(message);
  else if (message.tipo === Message.error) {
    document.querySelectorAll(".entregando").forEach((node) => node.classList.remove("entregando"));
    showNotSaved(message.motivo);
  }
});
