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
