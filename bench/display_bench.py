"""Kitchen display latency against the real program on private servers:
phone commit -> card on each of 8 screens (tabs of one headless Chromium),
bump on one screen -> gone on the 7 others, the same bump (the order's last
card, so the order is ready) -> on each of 2 pass boards, and the browser's
time to apply one update while it holds 100 open cards. Run through
scripts/bench-display.sh.

    python3 bench/display_bench.py BUILD_DIR SOURCE_DIR [SAMPLES]
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web", "browser"))
from display_rig import Rig, browser, pair, wait_for  # noqa: E402

BUILD, SOURCE = sys.argv[1], sys.argv[2]
SAMPLES = int(sys.argv[3]) if len(sys.argv) > 3 else 100
SCREENS = 8
BOARDS = 2

# Each screen notes when a card element arrives or leaves, on the shared
# system clock (milliseconds since the epoch).
OBSERVE = """
window.arrived = {}; window.left = {};
new MutationObserver((changes) => {
  const at = performance.timeOrigin + performance.now();
  for (const change of changes) {
    for (const node of change.addedNodes) if (node.dataset && node.dataset.id && !(node.dataset.id in arrived)) arrived[node.dataset.id] = at;
    for (const node of change.removedNodes) if (node.dataset && node.dataset.id) left[node.dataset.id] = at;
  }
}).observe(document.getElementById('cartoes'), {childList: true});
"""

# Each pass board notes when an order (its cards' ids) is first shown.
OBSERVE_BOARD = """
window.shownAt = {};
new MutationObserver(() => {
  const at = performance.timeOrigin + performance.now();
  for (const node of document.querySelectorAll('.pedido')) if (!(node.dataset.cartoes in shownAt)) shownAt[node.dataset.cartoes] = at;
}).observe(document.getElementById('pedidos'), {childList: true});
"""


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def summary(name, values):
    return "| %s | %d | %.1f | %.1f | %.1f |" % (name, len(values), statistics.median(values),
                                                 percentile(values, 95), max(values))


class Phone:
    """One isql session on the handheld database: the insert, then the commit
    whose moment is taken just before it is sent (an upper bound)."""

    def __init__(self, rig):
        database = "%s:%s" % (rig.env["VANTRO_DB_SERVER"], os.path.join(rig.root, "bares", "QORVPALMS.FDB"))
        env = dict(rig.env, ISC_USER="SYSDBA", ISC_PASSWORD="qelvorint")
        self.isql = subprocess.Popen(["isql-fb", "-q", database], stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                     text=True, env=env)
        self.next_id = 980000

    def order(self):
        self.next_id += 1
        self.isql.stdin.write("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) "
                              "values (%d, '000012', '9', '3', '1', 'Pizza %d', '1', '1', '10', '');\n"
                              % (self.next_id, self.next_id))
        self.isql.stdin.flush()
        time.sleep(0.05)  # the insert is done; only the commit is timed
        committed = time.time() * 1000
        self.isql.stdin.write("commit;\n")
        self.isql.stdin.flush()
        return committed

    def close(self):
        self.isql.stdin.close()
        self.isql.wait(30)


def main():
    rig = Rig(BUILD, SOURCE)
    driver = None
    try:
        rig.start_program()
        driver = browser()
        pair(driver, rig)
        handles = [driver.current_window_handle]
        for _ in range(SCREENS - 1):
            driver.switch_to.new_window("window")
            driver.get(rig.base + "/cozinha")
            handles.append(driver.current_window_handle)
        boards = []
        for _ in range(BOARDS):
            driver.switch_to.new_window("window")
            driver.get(rig.base + "/pronto")
            boards.append(driver.current_window_handle)
        for handle in handles + boards:
            driver.switch_to.window(handle)
            wait_for(lambda: driver.execute_script("return document.getElementById('conexao').className") == "ligado")
            driver.execute_script(OBSERVE if handle in handles else OBSERVE_BOARD)
        phone = Phone(rig)
        arrival, removal, ready = [], [], []
        for sample in range(SAMPLES):
            driver.switch_to.window(handles[0])
            before = set(driver.execute_script("return Object.keys(arrived)"))
            committed = phone.order()
            card = wait_for(lambda: set(driver.execute_script("return Object.keys(arrived)")) - before, 20)
            card = card.pop()
            for handle in handles:
                driver.switch_to.window(handle)
                seen = wait_for(lambda: driver.execute_script("return arrived[arguments[0]]", card), 20)
                arrival.append(seen - committed)
            # Bump it on the first screen, timed there just before the key.
            driver.switch_to.window(handles[0])
            pressed = driver.execute_script(
                "const index = [...document.querySelectorAll('.cartao')].findIndex(c => c.dataset.id === arguments[0]);"
                "const at = performance.timeOrigin + performance.now();"
                "send({acao: Action.bump, id: Number(arguments[0])}); return at;", card)
            for handle in handles[1:]:
                driver.switch_to.window(handle)
                gone = wait_for(lambda: driver.execute_script("return left[arguments[0]]", card), 20)
                removal.append(gone - pressed)
            for handle in boards:
                driver.switch_to.window(handle)
                shown = wait_for(lambda: driver.execute_script("return shownAt[arguments[0]]", card), 20)
                ready.append(shown - pressed)
            # Delivered, so the boards hold what a pass holds, not every sample.
            driver.execute_script("send({acao: Action.deliver, cartoes: [Number(arguments[0])]})",
                                  card)
            wait_for(lambda: driver.execute_script("return document.querySelectorAll('.pedido').length") == 0, 20)
        phone.close()

        # One screen holding 100 open cards: one card's update, layout included.
        driver.switch_to.window(handles[0])
        update = driver.execute_script("""
          const card = (id) => ({id, pedido: String(id), mesa: '000012', garcom: 'ANA', estacao: 3,
            criado: Date.now(), estado: 'novo', seq: id, itens: [1, 2, 3].map((n) => ({id: id * 10 + n,
            quant: '1', produto: 'Prato ' + n, complementos: ['borda'], nota: 'sem sal', estado: 'novo'}))});
          const message = (cards) => ({tipo: 'cartoes', completo: false, seq: 0, agora: Date.now(), amarelo: 5,
            vermelho: 10, cartoes: cards});
          apply(Object.assign(message([...Array(100).keys()].map((n) => card(900000 + n))), {completo: true}));
          document.body.offsetHeight;
          const times = [];
          for (let n = 0; n < 50; n++) {
            const changed = card(900000 + (n * 7) % 100);
            changed.itens[0].estado = 'pronto';
            const start = performance.now();
            apply(message([changed]));
            document.body.offsetHeight;
            times.push(performance.now() - start);
          }
          return times;""")
        print("| measure | samples | p50 ms | p95 ms | max ms |")
        print("|---|---|---|---|---|")
        print(summary("phone commit -> card on each of %d screens" % SCREENS, arrival))
        print(summary("bump on one screen -> gone on the %d others" % (SCREENS - 1), removal))
        print(summary("order ready (last card bumped) -> on each of %d pass boards" % BOARDS, ready))
        print(summary("one update applied with 100 open cards", update))
    finally:
        if driver:
            driver.quit()
        rig.stop()


if __name__ == "__main__":
    main()
