// What the display's pages share: elements made from plain text (phones
// wrote much of it: never HTML) and the connection label.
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

// The page's WebSocket on /ws?QUERY (`query` is asked at each opening),
// opened again a second after it closes. link.send drops an action while
// the socket is not open.
function openSocket(query, onMessage) {
  const link = {
    socket: null,
    send(action) {
      if (link.socket && link.socket.readyState === WebSocket.OPEN) link.socket.send(JSON.stringify(action));
    },
  };
  const open = () => {
    const scheme = location.protocol === "https:" ? "wss:" : "ws:";
    const socket = new WebSocket(scheme + "//" + location.host + "/ws?" + query());
    socket.onopen = () => showConnected(true);
    socket.onmessage = (event) => onMessage(JSON.parse(event.data));
    socket.onclose = () => {
      showConnected(false);
      setTimeout(open, 1000);
    };
    link.socket = socket;
  };
  open();
  return link;
}
