// Kitchen display screen: cards pushed over a WebSocket, actions sent back.
// Every text that came from a phone goes in with textContent, never as HTML.
"use strict";

const station = Number((location.pathname.match(/^\/cozinha\/([1-4])$/) || [0, 0])[1]);
const cards = new Map(); // id -> card, in arrival order (ids grow)
const elements = new Map(); // id -> element
let lastSeq = 0;
let clockOffset = 0; // server time minus this screen's time
let yellow = 5, red = 10; // minutes
let selected = 0; // index among the cards shown
// Changes shown before the program saved them, by the number sent with
// each: undone when the program answers that it could not save one.
const unsaved = new Map(); // ref -> { card, undo }
let nextRef = 1;
// Cards drawn and acknowledged to the program; those drawn but not yet.
const acknowledged = new Set();
const toAcknowledge = new Set();
let audio = null;

function now() {
  return Date.now() + clockOffset;
}

function elapsedText(ms) {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  const m = Math.floor(seconds / 60), s = seconds % 60;
  return m + ":" + String(s).padStart(2, "0");
}

function colourCard(node, card) {
  const elapsed = now() - card.criado;
  node.classList.toggle("vermelho", elapsed >= red * 60000);
  node.classList.toggle("amarelo", elapsed >= yellow * 60000 && elapsed < red * 60000);
  node.querySelector(".tempo").textContent = elapsedText(elapsed);
}

function renderCard(card) {
  const node = element("article", "cartao");
  node.dataset.id = card.id;
  const head = element("div", "cabeca");
  head.append(element("span", "numero", "Mesa " + card.mesa), element("span", "tempo", ""));
  head.addEventListener("click", () => bump(card.id));
  const sub = element("div", "sub");
  sub.append(element("span", "pedido", "Pedido " + card.pedido), document.createTextNode(" · "),
             element("span", "garcom", card.garcom));
  const list = element("ul", "itens");
  for (const item of card.itens) {
    const line = element("li", "item" + (item.estado === ItemState.done ? " pronto" : ""));
    line.dataset.id = item.id;
    line.append(element("span", "quant", item.quant), element("span", "produto", item.produto));
    for (const complement of item.complementos) line.append(element("span", "compl", complement));
    if (item.nota) line.append(element("span", "nota", item.nota));
    line.addEventListener("click", (event) => {
      event.stopPropagation();
      change({ acao: Action.itemDone, id: item.id }, card.id, () => line.classList.toggle("pronto"));
    });
    list.append(line);
  }
  node.append(head, sub, list);
  node.addEventListener("click", () => select([...cards.keys()].indexOf(card.id)));
  colourCard(node, card);
  return node;
}

// Only the cards that changed are drawn again; the rest keep their elements.
function apply(message) {
  clockOffset = message.agora - Date.now();
  yellow = message.amarelo;
  red = message.vermelho;
  if (message.completo) {
    for (const id of cards.keys()) if (!message.cartoes.some((c) => c.id === id)) remove(id);
  }
  let arrived = false;
  for (const card of message.cartoes) {
    if (card.estado === CardState.bumped) {
      remove(card.id);
      continue;
    }
    arrived = arrived || (!cards.has(card.id) && !message.completo);
    cards.set(card.id, card);
    const node = renderCard(card);
    const old = elements.get(card.id);
    if (old) old.replaceWith(node);
    elements.set(card.id, node);
  }
  lastSeq = Math.max(lastSeq, message.seq);
  placeInOrder();
  if (arrived) beep();
  for (const card of message.cartoes) {
    forgetUnsaved(card.id); // the program's own state of it is shown now
    if (cards.has(card.id) && !acknowledged.has(card.id)) toAcknowledge.add(card.id);
  }
  acknowledgeWhenDrawn();
}

// Each card is acknowledged once the screen has drawn it (two frames on:
// the first runs before the paint), and only while the page is shown, so
// the program knows a cook could see it. A hidden page draws no frames.
function acknowledgeWhenDrawn() {
  requestAnimationFrame(() => requestAnimationFrame(acknowledgeDrawn));
}

function acknowledgeDrawn() {
  if (document.visibilityState !== "visible") return;
  const ids = [...toAcknowledge].filter((id) => cards.has(id));
  toAcknowledge.clear();
  for (let from = 0; from < ids.length; from += 200) {
    const some = ids.slice(from, from + 200);
    if (send({ acao: Action.seen, cartoes: some })) some.forEach((id) => acknowledged.add(id));
    else some.forEach((id) => toAcknowledge.add(id));
  }
}

// Shows a change at once and sends it; undone if the program says it was not saved.
function change(action, cardId, show) {
  const ref = nextRef++;
  if (!send({ ...action, ref })) return;
  show();
  unsaved.set(ref, { card: cardId, undo: show });
}

function forgetUnsaved(cardId) {
  for (const [ref, change] of unsaved) if (change.card === cardId) unsaved.delete(ref);
}

function notSaved(message) {
  const change = unsaved.get(message.ref);
  if (change) change.undo();
  unsaved.delete(message.ref);
  showNotSaved(message.motivo);
}

function bump(id) {
  const node = elements.get(id);
  if (node) change({ acao: Action.bump, id }, id, () => node.classList.toggle("saindo"));
}

function remove(id) {
  cards.delete(id);
  acknowledged.delete(id);
  const node = elements.get(id);
  if (node) node.remove();
  elements.delete(id);
}

function placeInOrder() {
  const ids = [...cards.keys()].sort((a, b) => a - b);
  const sorted = new Map(ids.map((id) => [id, cards.get(id)]));
  cards.clear();
  for (const [id, card] of sorted) cards.set(id, card);
  const container = $("cartoes");
  let previous = null;
  for (const id of ids) {
    const node = elements.get(id);
    const expected = previous ? previous.nextSibling : container.firstChild;
    if (node !== expected) container.insertBefore(node, expected);
    previous = node;
  }
  select(Math.min(selected, cards.size - 1));
}

function select(index) {
  selected = Math.max(0, index);
  [...elements.values()].forEach((node) => node.classList.remove("selecionado"));
  const id = [...cards.keys()][selected];
  if (id !== undefined) elements.get(id).classList.add("selecionado");
}

function receive(message) {
  if (message.tipo === Message.cards) apply(message);
  else if (message.tipo === Message.bumped) showBumped(message.cartoes);
  else if (message.tipo === Message.error) notSaved(message);
}

function panel(title, lines) {
  $("painel-titulo").textContent = title;
  const content = $("painel-conteudo");
  content.replaceChildren(...lines);
  $("painel").hidden = false;
}

function closePanel() {
  $("painel").hidden = true;
}

function showBumped(list) {
  panel("Recuperar pedido", list.map((card) => {
    const line = element("div", "linha", "Mesa " + card.mesa + " · Pedido " + card.pedido + " · " + card.garcom);
    line.addEventListener("click", () => {
      send({ acao: Action.recall, id: card.id });
      closePanel();
    });
    return line;
  }));
}

// How many of each product are still to make, over the open cards.
function showCounts() {
  const counts = new Map();
  for (const card of cards.values()) {
    for (const item of card.itens) {
      if (item.estado === ItemState.done) continue;
      const quantity = parseFloat(String(item.quant).replace(",", ".")) || 0;
      counts.set(item.produto, (counts.get(item.produto) || 0) + quantity);
    }
  }
  const lines = [...counts].sort((a, b) => b[1] - a[1]).map(([product, quantity]) => {
    const line = element("div", "linha");
    line.append(element("span", "quant", String(quantity).replace(".", ",")), element("span", "produto", product));
    return line;
  });
  panel("Total do dia a fazer", lines);
}

function bumpAt(index) {
  const id = [...cards.keys()][index];
  if (id !== undefined) bump(id);
}

function beep() {
  if (audio) tone(audio, 880, audio.currentTime, 0.4);
}

function enableSound() {
  if (audio) return;
  audio = makeAudio();
  $("som").classList.add("ligado");
}

document.addEventListener("keydown", (event) => {
  enableSound();
  const columns = Math.max(1, Math.round($("cartoes").clientWidth / (elements.values().next().value?.offsetWidth || 1)));
  if (event.key >= "1" && event.key <= "9") bumpAt(Number(event.key) - 1);
  else if (event.key === "0") $("painel").hidden ? showCounts() : closePanel();
  else if (event.key === "ArrowRight") select(Math.min(selected + 1, cards.size - 1));
  else if (event.key === "ArrowLeft") select(selected - 1);
  else if (event.key === "ArrowDown") select(Math.min(selected + columns, cards.size - 1));
  else if (event.key === "ArrowUp") select(selected - columns);
  else if (event.key === "Enter") bumpAt(selected);
  else if (event.key === "-" || event.key === "Backspace") send({ acao: Action.undoBump });
  else if (event.key === "Escape") closePanel();
  else return;
  event.preventDefault();
});
document.addEventListener("pointerdown", enableSound);
$("desfazer").addEventListener("click", () => send({ acao: Action.undoBump }));
$("recuperar").addEventListener("click", () => send({ acao: Action.listBumped }));
$("contagem").addEventListener("click", showCounts);
$("painel-fechar").addEventListener("click", closePanel);
$("titulo").textContent = station ? "Cozinha " + station : "Cozinha (todas)";
setInterval(() => {
  for (const [id, node] of elements) colourCard(node, cards.get(id));
}, 1000);
document.addEventListener("visibilitychange", () => {
  // Shown again: what was drawn meanwhile is acknowledged now.
  if (document.visibilityState === "visible") {
    for (const id of cards.keys()) if (!acknowledged.has(id)) toAcknowledge.add(id);
    acknowledgeWhenDrawn();
  }
});
connect(() => "estacao=" + station + "&desde=" + lastSeq, receive);
