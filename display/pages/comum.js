// What the display's pages share: elements made from plain text (phones
// wrote much of it: never HTML), the connection label, the socket to the
// server with its heartbeat, the notice of a change not saved and the tones
// they play.
"use strict";

const $ = (id) => document.getElementById(id);

function element(tag, className, text) {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

function showConnected(connected) {
  const label = $("conexao");
  label.className = connected ? "ligado" : "desligado";
  label.textContent = connected ? "Conectado" : "Sem conexão";
}

// The page's socket: opened with the query `query()` gives at that moment
// (a screen asks for what came after what it has), each message parsed and
// handed to onMessage, opened again a second after it closes. The program
// sends a heartbeat every 5 s, answered here with whether the page is
// hidden (a hidden screen watches nothing); SILENCE_MS without a word from
// it and the socket is taken for dead (a network gone without a word), said
// over the page and opened again. Silence is timed on the monotonic clock:
// a screen whose wall clock is set or synchronised keeps its socket.
const SILENCE_MS = 10000;
let socket = null;

// Sends a message; false when the socket is not open.
function send(message) {
  if (!socket || socket.readyState !== WebSocket.OPEN) return false;
  socket.send(JSON.stringify(message));
  return true;
}

function connect(query, onMessage) {
  let openedAt = 0;
  let lastHeard = performance.now();
  const answer = () => send({ acao: Action.heartbeat, escondida: document.visibilityState === "hidden" });
  // One socket at a time: a new one gives up the one before, and anything
  // late from a socket given up is ignored (it would count as a second screen).
  const open = () => {
    const stale = socket;
    socket = null;
    if (stale) stale.close();
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const current = new WebSocket(scheme + "//" + location.host + "/ws?" + query());
    socket = current;
    openedAt = performance.now();
    current.onopen = () => {
      if (socket !== current) return;
      showConnected(true);
      answer();
    };
    current.onmessage = (event) => {
      if (socket !== current) return;
      lastHeard = performance.now();
      showSilence(0);
      const message = JSON.parse(event.data);
      if (message.tipo === Message.heartbeat) answer();
      else onMessage(message);
    };
    current.onclose = () => {
      if (socket !== current) return;
      socket = null;
      showConnected(false);
      setTimeout(() => socket || open(), 1000);
    };
  };
  setInterval(() => {
    const silent = performance.now() - lastHeard;
    showSilence(silent);
    // One that hears nothing or never opens is given up: its close may
    // take long, the new one does not wait for it.
    if (silent >= SILENCE_MS && performance.now() - openedAt >= SILENCE_MS) {
      showConnected(false);
      open();
    }
  }, 1000);
  document.addEventListener("visibilitychange", answer);
  open();
}

// A red bar over the page while the program has been silent too long.
function showSilence(silentMs) {
  let bar = $("sem-conexao");
  if (!bar) {
    bar = element("div", "");
    bar.id = "sem-conexao";
    bar.setAttribute("role", "alert");
    document.body.append(bar);
  }
  bar.hidden = silentMs < SILENCE_MS;
  if (!bar.hidden) bar.textContent = "Sem conexão há " + Math.floor(silentMs / 1000) + " s";
}

// A change the program did not save: said for a few seconds.
function showNotSaved(reason) {
  let notice = $("nao-gravado");
  if (!notice) {
    notice = element("div", "");
    notice.id = "nao-gravado";
    notice.setAttribute("role", "alert");
    document.body.append(notice);
  }
  notice.replaceChildren(element("strong", "", "Não gravado, toque de novo"), element("span", "motivo", reason || ""));
  notice.hidden = false;
  clearTimeout(showNotSaved.timer);
  showNotSaved.timer = setTimeout(() => (notice.hidden = true), 5000);
}

// Browsers play sound only after a person touched the page: made then.
function makeAudio() {
  const Context = window.AudioContext || window.webkitAudioContext;
  return Context ? new Context() : null;
}

// One tone, made here: nothing to fetch.
function tone(audio, frequency, start, length) {
  const oscillator = audio.createOscillator();
  const gain = audio.createGain();
  oscillator.frequency.value = frequency;
  gain.gain.setValueAtTime(0.3, start);
  gain.gain.exponentialRampToValueAtTime(0.001, start + length);
  oscillator.connect(gain).connect(audio.destination);
  oscillator.start(start);
  oscillator.stop(start + length);
}

function send(action) {
  if (socket && socket.readyState === WebSocket.OPEN) socket.send(JSON.stringify(action));
}

// "~N min" until `readyAt` (ms, the server's clock); a time already past
// says "~1 min": the order is about to be ready.
function estimateText(readyAt, now) {
  return "~" + Math.max(1, Math.round((readyAt - now) / 60000)) + " min";
}

// Arrows move the focus among `nodes`; Enter or space runs `activate` on the
// focused one. True when the key was one of these.
function listKeys(event, nodes, activate) {
  const at = nodes.indexOf(document.activeElement);
  let next = -1;
  if (event.key === "ArrowRight" || event.key === "ArrowDown") next = Math.min(at + 1, nodes.length - 1);
  else if (event.key === "ArrowLeft" || event.key === "ArrowUp") next = Math.max(at - 1, 0);
  else if (event.key === "Enter" || event.key === " ") {
    if (at >= 0) activate(nodes[at], at);
  } else return false;
  if (next >= 0 && nodes[next]) nodes[next].focus();
  event.preventDefault();
  return true;
}
