#!/usr/bin/env bash
# Creates a demo installation root: both databases with a restaurant's data,
# the configuration files, a small web server for the phones, and two CUPS
# queues whose output lands in files. A root that already has its databases is
# kept as it is; the queues are (re)made every time.
#
#   make_demo_root.sh --root DIR --tools DIR [--server ADDRESS] [--output DIR] [--queues PREFIX] [--web-port N]
#
# --tools is the build folder holding vantro-demo-db; --server the Firebird
# server (default 127.0.0.1; "127.0.0.1/3057" for another port), written to
# SetupRede.Ini every time; the queues, on the CUPS scheduler that CUPS_SERVER
# names, are PREFIX + CAIXA (bill receipts) and PREFIX + COZINHA (kitchen 1).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root= tools= output= prefix=VANTRO_ port=8080 server=127.0.0.1
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root=$2 ;;
    --tools) tools=$2 ;;
    --server) server=$2 ;;
    --output) output=$2 ;;
    --queues) prefix=$2 ;;
    --web-port) port=$2 ;;
    *) echo "make_demo_root.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
[ -n "$root" ] && [ -n "$tools" ] || { echo "usage: make_demo_root.sh --root DIR --tools DIR [--server ADDRESS] [--output DIR] [--queues PREFIX] [--web-port N]" >&2; exit 2; }
mkdir -p "$root"
root=$(cd "$root" && pwd)
output=${output:-$root/output}
bill_queue=${prefix}CAIXA
kitchen_queue=${prefix}COZINHA

# Line-positional files as the Windows installations keep them: CR LF, Windows-1252.
write_lines() {
  local file=$1; shift
  printf '%s\r\n' "$@" | iconv -f UTF-8 -t WINDOWS-1252 >"$file"
}

mkdir -p "$output" "$output/screenshots"
chmod a+rx "$root"

if [ ! -e "$root/bares/QORVVANTRO26.FDB" ]; then
  mkdir -p "$root/bares"
  "$tools/vantro-demo-db" --root "$root" --schema "$here/../db/schema" --data "$here/demo_data.sql" --server "$server"

  # ImpPalm.INI: bill receipt and kitchen 1 on CUPS queues, kitchen 2 on a port
  # path, kitchen 3 on the kitchen monitor, kitchen 4 in the on-screen viewer.
  write_lines "$root/bares/ImpPalm.INI" \
    "$bill_queue" "$kitchen_queue" 3 3 "Informar Porta" "Monitor Cozinha" "Visualizar" N \
    "" "" "" "" "" 8 \
    "" "" "$output/cozinha2-porta.txt" "" ""
  # setup.INI: lines 0-2 service and cover charge, 10-11 footer, 12 the
  # viewer's printer, 22 the cover charge's label.
  write_lines "$root/bares/setup.INI" \
    "Taxa de Servico 10%" 10 "5,00" "" "" "" "" "" "" "" \
    "Obrigado pela preferência!" "Volte sempre - Cantina Bela Vista" "$bill_queue" \
    "" "" "" "" "" "" "" "" "" "Couvert Artistico"
  write_lines "$root/bares/fonte.INI" 8
  write_lines "$root/bares/PortaServerWeb.ini" "$port"

  cp -r "$here/webserver" "$root/webserver"
  sed -i "s|/opt/quorvel|$root|" "$root/webserver/apache/conf/httpd.conf"
fi

# The server the program and the simulator reach; its port may change between runs.
write_lines "$root/bares/SetupRede.Ini" "$server"

for queue in "$bill_queue" "$kitchen_queue"; do
  # lpadmin warns that drivers are deprecated at every call; show only real failures.
  lpadmin -p "$queue" -E -v "file://$output/$queue.out" -m lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd 2>&1 \
    | { grep -v deprecated >&2 || true; }
done
echo "demo root ready: $root (printed output in $output)"
