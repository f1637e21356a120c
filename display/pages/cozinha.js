// Kitchen display screen: cards pushed over a WebSocket, actions sent back.
// Every text that came from a phone goes in with textContent, never as HTML.
"use strict";

const station = Number((location.pathname.match(/^\/cozinha\/([1-4])$/) || [0, 0])[1]);
const cards = new Map(); // id -> card, in the screen's order
const elements = new Map(); // id -> element
const LONG_PRESS_MS = 600;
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
let noticeTimer = 0;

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
  for (const part of [node, ...(node.parts || [])]) {
    part.classList.toggle("vermelho", elapsed >= red * 60000);
    part.classList.toggle("amarelo", elapsed >= yellow * 60000 && elapsed < red * 60000);
  }
  node.querySelector(".tempo").textContent = elapsedText(elapsed);
}

// A tap runs `tap`; holding the finger (or the mouse) runs `hold` instead.
function pressable(node, tap, hold) {
  let timer = 0, held = false;
  const cancel = () => clearTimeout(timer);
  node.addEventListener("pointerdown", () => {
    held = false;
    cancel();
    timer = setTimeout(() => { held = true; hold(); }, LONG_PRESS_MS);
  });
  for (const name of ["pointerup", "pointerleave", "pointercancel"]) node.addEventListener(name, cancel);
  node.addEventListener("contextmenu", (event) => event.preventDefault());
  node.addEventListener("click", (event) => {
    event.stopPropagation();
    if (held) held = false;
    else tap();
  });
}

function awaitsAcknowledgement(card) {
  return Boolean(card.alergias) && !card.ciente;
}

function notice(text) {
  const box = $("aviso");
  box.textContent = text;
  box.hidden = false;
  clearTimeout(noticeTimer);
  noticeTimer = setTimeout(() => { box.hidden = true; }, 4000);
}

function bump(card) {
  const node = elements.get(card.id);
  if (awaitsAcknowledgement(card)) notice("Alergia: toque em \"Ciente\" antes de baixar");
  else if (node) change({ acao: Action.bump, id: card.id }, card.id, () => node.classList.toggle("saindo"));
}

// What an item says of itself besides its look.
const ITEM_LABELS = { [ItemState.cooking]: "em preparo" };

function renderItem(item, cardId) {
  const line = element("li", "item" + (item.estado !== ItemState.new ? " " + item.estado : "") +
                       (item.alergias ? " alergico" : ""));
  line.dataset.id = item.id;
  line.append(element("span", "quant", item.quant), element("span", "produto", item.produto));
  if (ITEM_LABELS[item.estado]) line.append(element("span", "estado", ITEM_LABELS[item.estado]));
  for (const complement of item.complementos) line.append(element("span", "compl", complement));
  if (item.nota) line.append(element("span", "nota", item.nota));
  pressable(line, () => change({ acao: Action.itemForward, id: item.id }, cardId),
            () => change({ acao: Action.itemBack, id: item.id }, cardId));
  return line;
}

function renderCard(card) {
  const node = element("article", "cartao" + (card.urgente ? " urgente" : "") +
                       (awaitsAcknowledgement(card) ? " alerta" : ""));
  node.dataset.id = card.id;
  const head = element("div", "cabeca");
  head.append(element("span", "numero", "Mesa " + card.mesa), element("span", "tempo", ""));
  pressable(head, () => bump(card), () => change({ acao: Action.rush, id: card.id }, card.id));
  node.append(head);
  if (card.alergias) {
    const band = element("div", "alergia");
    band.append(element("span", "palavras", "ALERGIA: " + card.alergias));
    if (card.ciente) band.append(element("span", "visto", "ciente"));
    else {
      const button = element("button", "ciente", "Ciente");
      button.type = "button";
      button.addEventListener("click", (event) => {
        event.stopPropagation();
        change({ acao: Action.acknowledge, id: card.id }, card.id);
      });
      band.append(button);
    }
    node.append(band);
  }
  const sub = element("div", "sub");
  sub.append(element("span", "pedido", "Pedido " + card.pedido), document.createTextNode(" · "),
             element("span", "garcom", card.garcom));
  const list = element("ul", "itens");
  list.append(...card.itens.map((item) => renderItem(item, card.id)));
  node.append(sub, list);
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
    if (old) {
      for (const part of old.parts || []) part.remove();
      old.replaceWith(node);
    }
    elements.set(card.id, node);
  }
  lastSeq = Math.max(lastSeq, message.seq);
  placeInOrder();
  for (const card of message.cartoes) if (elements.has(card.id)) fit(elements.get(card.id));
  showLoad();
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

// Shows a change at once (when `show` does) and sends it; undone if the
// program says it was not saved.
function change(action, cardId, show = () => {}) {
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

function remove(id) {
  cards.delete(id);
  acknowledged.delete(id);
  const node = elements.get(id);
  if (node) {
    for (const part of node.parts || []) part.remove();
    node.remove();
  }
  elements.delete(id);
}

// Rushed cards first (earliest rush first), then in arrival order.
function ahead(a, b) {
  if (Boolean(a.urgente) !== Boolean(b.urgente)) return a.urgente ? -1 : 1;
  return (a.urgente - b.urgente) || (a.id - b.id);
}

function placeInOrder() {
  const sorted = [...cards.values()].sort(ahead);
  cards.clear();
  for (const card of sorted) cards.set(card.id, card);
  const container = $("cartoes");
  let previous = null;
  for (const card of sorted) {
    for (const node of [elements.get(card.id), ...(elements.get(card.id).parts || [])]) {
      const expected = previous ? previous.nextSibling : container.firstChild;
      if (node !== expected) container.insertBefore(node, expected);
      previous = node;
    }
  }
  select(Math.min(selected, cards.size - 1));
}

// A card taller than the screen goes on in the next column, headed
// "(continua)", instead of being cut.
function fit(node) {
  const list = node.querySelector(".itens");
  for (const part of node.parts || []) {
    list.append(...part.querySelector(".itens").children);
    part.remove();
  }
  node.parts = [];
  const box = $("cartoes");
  const limit = box.clientHeight - 2 * parseFloat(getComputedStyle(box).paddingTop);
  let last = node, from = list;
  while (last.offsetHeight > limit && from.children.length > 1) {
    const part = element("article", "continuacao");
    const rest = element("ul", "itens");
    part.append(element("div", "cabeca", "(continua) Mesa " + cards.get(Number(node.dataset.id)).mesa), rest);
    last.after(part);
    while (last.offsetHeight > limit && from.children.length > 1) rest.prepend(from.lastElementChild);
    node.parts.push(part);
    last = part;
    from = rest;
  }
  colourCard(node, cards.get(Number(node.dataset.id)));
}

function select(index) {
  selected = Math.max(0, index);
  [...elements.values()].forEach((node) => node.classList.remove("selecionado"));
  const id = [...cards.keys()][selected];
  if (id !== undefined) elements.get(id).classList.add("selecionado");
}

function selectedCard() {
  return cards.get([...cards.keys()][selected]);
}

// The card in the next column (+1) or the one before (-1) nearest in height.
function besideSelected(direction) {
  const nodes = [...cards.keys()].map((id) => elements.get(id));
  if (!nodes[selected]) return selected;
  const here = nodes[selected].getBoundingClientRect();
  let best = selected, nearest = Infinity;
  nodes.forEach((node, index) => {
    const box = node.getBoundingClientRect();
    const across = (box.left - here.left) * direction;
    const distance = across * 10 + Math.abs(box.top - here.top);
    if (across > 1 && distance < nearest) {
      nearest = distance;
      best = index;
    }
  });
  return best;
}

// Open cards and how long the oldest has waited, in the header.
function showLoad() {
  let oldest = Infinity;
  for (const card of cards.values()) oldest = Math.min(oldest, card.criado);
  $("carga").textContent = cards.size + (cards.size === 1 ? " cartão" : " cartões") +
    (cards.size ? " · mais antigo " + elapsedText(now() - oldest) : "");
}

function receive(message) {
  if (message.tipo === Message.cards) apply(message);
  else if (message.tipo === Message.bumped) showBumped(message.cartoes);
  else if (message.tipo === Message.error) notSaved(message);
  else if (message.tipo === Message.printed) notice("Na fila da impressora " + message.impressora);
}

function panel(title, lines) {
  $("painel-titulo").textContent = title;
  const content = $("painel-conteudo");
  content.replaceChildren(...lines);
  $("painel").hidden = false;
  if (lines.length) lines[0].focus();
}

function closePanel() {
  $("painel").hidden = true;
}

function showBumped(list) {
  panel("Recuperar pedido", list.map((card) => {
    const line = element("div", "linha", "Mesa " + card.mesa + " · Pedido " + card.pedido + " · " + card.garcom);
    line.tabIndex = 0;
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
  const card = cards.get([...cards.keys()][index]);
  if (card) bump(card);
}

// The selected card's item changed last goes one step back.
function stepBack(card) {
  const changed = card.itens.filter((item) => item.estado !== ItemState.new);
  if (!changed.length) return;
  const last = changed.reduce((a, b) => (b.alterado > a.alterado ? b : a));
  change({ acao: Action.itemBack, id: last.id }, card.id);
}

function beep() {
  if (audio) tone(audio, 880, audio.currentTime, 0.4);
}

function enableSound() {
  if (audio) return;
  audio = makeAudio();
  $("som").classList.add("ligado");
}

// With a card selected: s starts its items, v takes its last change back,
// * rushes it (or no longer), p prints it.
const CARD_KEYS = {
  s: (card) => change({ acao: Action.startCard, id: card.id }, card.id),
  v: stepBack,
  "*": (card) => change({ acao: Action.rush, id: card.id }, card.id),
  p: (card) => change({ acao: Action.print, id: card.id }, card.id),
};

document.addEventListener("keydown", (event) => {
  enableSound();
  if (!$("painel").hidden) {
    if (event.key === "Escape" || event.key === "0") closePanel();
    else listKeys(event, [...document.querySelectorAll("#painel .linha")], (line) => line.click());
    return;
  }
  const card = selectedCard();
  if (event.key >= "1" && event.key <= "9") bumpAt(Number(event.key) - 1);
  else if (event.key === "0") showCounts();
  else if (event.key === "ArrowDown") select(Math.min(selected + 1, cards.size - 1));
  else if (event.key === "ArrowUp") select(selected - 1);
  else if (event.key === "ArrowRight") select(besideSelected(1));
  else if (event.key === "ArrowLeft") select(besideSelected(-1));
  else if (event.key === "Enter") bumpAt(selected);
  else if (event.key === "-" || event.key === "Backspace") send({ acao: Action.undoBump });
  else if (CARD_KEYS[event.key] && card) CARD_KEYS[event.key](card);
  else return;
  event.preventDefault();
});
document.addEventListener("pointerdown", enableSound);
$("desfazer").addEventListener("click", () => send({ acao: Action.undoBump }));
$("recuperar").addEventListener("click", () => send({ acao: Action.listBumped }));
$("contagem").addEventListener("click", showCounts);
$("painel-fechar").addEventListener("click", closePanel);
$("titulo").textContent = station ? "Cozinha " + station : "Cozinha (todas)";
window.addEventListener("resize", () => { for (const node of elements.values()) fit(node); });
setInterval(() => {
  for (const [id, node] of elements) colourCard(node, cards.get(id));
  showLoad();
}, 1000);
document.addEventListener("visibilitychange", () => {
  // Shown again: what was drawn meanwhile is acknowledged now.
  if (document.visibilityState === "visible") {
    for (const id of cards.keys()) if (!acknowledged.has(id)) toAcknowledge.add(id);
    acknowledgeWhenDrawn();
  }
});
connect(() => "estacao=" + station + "&desde=" + lastSeq, receive);
