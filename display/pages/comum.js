// What the display's pages share: elements made from plain text (phones
// wrote much of it: never HTML), the connection label, the socket to the
// server and the tones they play.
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
// handed to onMessage, opened again a second after it closes.
let socket = null;

function connect(query, onMessage) {
  const scheme = location.protocol === "https:" ? "wss:" : "ws:";
  socket = new WebSocket(scheme + "//" + location.host + "/ws?" + query());
  socket.onopen = () => showConnected(true);
  socket.onmessage = (event) => onMessage(JSON.parse(event.data));
  socket.onclose = () => {
    showConnected(false);
    setTimeout(() => connect(query, onMessage), 1000);
  };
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
