// What the display's pages share: elements made from plain text (phones
// wrote much of it: never HTML), the connection label, the connection to
// the program and the error notice.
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

// The program sends a heartbeat every 5 s: this long without a word from it
// and the connection is taken for dead, said over the page and made again.
const SILENCE_MS = 10000;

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

// The socket to the program. query() gives what the page asks for when it
// (re)connects; onMessage gets every message but the heartbeats, which are
// answered here with whether the page is hidden (a hidden screen watches
// nothing). Returns send(message): false when the socket is not open.
function connectToProgram(query, onMessage) {
  let socket = null;
  let openedAt = 0;
  let lastHeard = Date.now();
  const send = (message) => {
    if (!socket || socket.readyState !== WebSocket.OPEN) return false;
    socket.send(JSON.stringify(message));
    return true;
  };
  const answer = () => send({ acao: "sinal", escondida: document.visibilityState === "hidden" });
  const open = () => {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const current = new WebSocket(scheme + "//" + location.host + "/ws?" + query());
    socket = current;
    openedAt = Date.now();
    current.onopen = () => {
      showConnected(true);
      answer();
    };
    current.onmessage = (event) => {
      lastHeard = Date.now();
      showSilence(0);
      const message = JSON.parse(event.data);
      if (message.tipo === "sinal") answer();
      else onMessage(message);
    };
    current.onclose = () => {
      if (socket !== current) return; // given up on already
      showConnected(false);
      setTimeout(open, 1000);
    };
  };
  setInterval(() => {
    const silent = Date.now() - lastHeard;
    showSilence(silent);
    // A socket that hears nothing (a network gone without a word) or never
    // opens is given up; its close may take long, the new one does not wait.
    if (silent >= SILENCE_MS && Date.now() - openedAt >= SILENCE_MS) {
      const stale = socket;
      socket = null;
      showConnected(false);
      if (stale) stale.close();
      open();
    }
  }, 1000);
  document.addEventListener("visibilitychange", answer);
  open();
  return send;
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
