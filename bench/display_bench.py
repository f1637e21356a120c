"""Kitchen display latency against the real program on private servers:
phone commit -> card on each of 8 screens (tabs of one headless Chromium),
bump on one screen -> gone on the 7 others, the same bump (the order's last
card, so the order is ready) -> on each of 2 pass boards, and the browser's
time to apply one update while it holds 100 open cards. Where the program
has them (the expo, cooking states, rush, allergy alerts), each sample's
card is also started, rushed, acknowledged ("Ciente") and its item done and
undone on the first screen before the bump, each change timed to the 7
other screens and the expo. Run through scripts/bench-display.sh.

Where the program's debug log says so (this tree's), the way of each card
is split: phone commit -> the relay's commit -> the display has the cards ->
written to the screens' sockets -> the message in each page -> the card in
its page. Log lines carry milliseconds, so each step is to a millisecond.

    python3 bench/display_bench.py BUILD_DIR SOURCE_DIR [SAMPLES]

With VANTRO_BENCH_RAW=1 it prints every sample ("sample MEASURE MS")
instead of the table, for a side-by-side run.
"""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "display", "browser"))
from display_rig import Rig, browser, pair, wait_for  # noqa: E402
from display_timing import (LOG_PATTERN, LOG_RULES, OBSERVE, RECEIVE, RECEIVED_AT, CardLog, percentile,  # noqa: E402
                            window)

BUILD, SOURCE = sys.argv[1], sys.argv[2]
SAMPLES = int(sys.argv[3]) if len(sys.argv) > 3 else 100
SCREENS = 8
BOARDS = 2
RAW = os.environ.get("VANTRO_BENCH_RAW") == "1"


def add_split(figures, log, samples):
    """Each card's way in steps, where the log tells it."""
    for card, committed, screens in samples:
        relay, handed, sent = log.way(card)
        if None in (relay, handed, sent):
            continue
        figures.setdefault("relay", []).append(relay - committed)
        figures.setdefault("handover", []).append(handed - relay)
        figures.setdefault("push", []).append(sent - handed)
        for message, shown in screens:
            if message is not None:
                figures.setdefault("socket", []).append(message - sent)
                figures.setdefault("page", []).append(shown - message)


# The expo notes when an order's line first looks as it does now (its
# classes and text), per order (its cards' ids).
OBSERVE_EXPO = """
window.looks = {};
new MutationObserver(() => {
  const at = performance.timeOrigin + performance.now();
  for (const node of document.querySelectorAll('.pedido')) {
    const look = node.className + '|' + node.textContent.replace(/\\d+ min/g, '');
    const seen = looks[node.dataset.cartoes];
    if (!seen || seen.look !== look) looks[node.dataset.cartoes] = {look, at};
  }
}).observe(document.getElementById('pedidos'), {childList: true});
"""

# A state change made on the first screen, and what the expo then shows.
CHANGES = (
    ("start", "send({acao: Action.startCard, id: Number(arguments[0])})", "em preparo"),
    ("rush", "send({acao: Action.rush, id: Number(arguments[0])})", "urgente"),
    ("Ciente", "send({acao: Action.acknowledge, id: Number(arguments[0])})", "(sem ciente)"),
    ("item done", "send({acao: Action.itemDone, id: cards.get(Number(arguments[0])).itens[0].id})", "pronto"),
)

# Each pass board notes when an order (its cards' ids) is first shown.
OBSERVE_BOARD = """
window.shownAt = {};
new MutationObserver(() => {
  const at = performance.timeOrigin + performance.now();
  for (const node of document.querySelectorAll('.pedido')) if (!(node.dataset.cartoes in shownAt)) shownAt[node.dataset.cartoes] = at;
}).observe(document.getElementById('pedidos'), {childList: true});
"""


MEASURES = (
    ("arrival", "phone commit -> card on each of %d screens" % SCREENS),
    ("relay", "  phone commit -> the relay's commit"),
    ("handover", "  the relay's commit -> the display has the cards"),
    ("push", "  the display has them -> written to every socket"),
    ("socket", "  written -> the message in each page"),
    ("page", "  the message -> the card in the page"),
    ("bump", "bump on one screen -> gone on the %d others" % (SCREENS - 1)),
    ("ready", "order ready (last card bumped) -> on each of %d pass boards" % BOARDS),
    ("start", "start (s) on one screen -> the %d others" % (SCREENS - 1)),
    ("start expo", "start (s) on one screen -> the expo"),
    ("rush", "rush on one screen -> the %d others" % (SCREENS - 1)),
    ("rush expo", "rush on one screen -> the expo"),
    ("Ciente", "Ciente on one screen -> the %d others" % (SCREENS - 1)),
    ("Ciente expo", "Ciente on one screen -> the expo"),
    ("item done", "item done on one screen -> the %d others" % (SCREENS - 1)),
    ("item done expo", "item done on one screen -> the expo"),
    ("state change", "any of the four -> the %d other screens and the expo" % (SCREENS - 1)),
    ("update", "one update applied with 100 open cards"),
)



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
                              "values (%d, '000012', '9', '3', '1', 'Pizza %d', '1', '1', '10', 'sem leite');\n"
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



def timed_change(driver, screens, expo, card, change):
    """One state change on the first screen: when each other screen drew the
    card again, and when the expo showed it; the time it was sent first."""
    name, script, token = change
    driver.switch_to.window(screens[0])
    pressed = driver.execute_script("const at = performance.timeOrigin + performance.now();" + script
                                    + "; return at;", card)
    seen = []
    for handle in screens[1:]:
        driver.switch_to.window(handle)
        seen.append(wait_for(lambda: (driver.execute_script("return drawn[arguments[0]]", card) or 0) >= pressed
                             and driver.execute_script("return drawn[arguments[0]]", card), 20, name))
    driver.switch_to.window(expo)
    present = token != "(sem ciente)"  # acknowledged: the mark goes
    look = wait_for(lambda: driver.execute_script(
        "const l = looks[arguments[0]]; return l && l.at >= arguments[1] && l.look.includes(arguments[2]) === "
        "arguments[3] && l.at", card, pressed, token, present), 20, name + " on the expo")
    return [at - pressed for at in seen], look - pressed


def main():
    rig = Rig(BUILD, SOURCE)
    driver = None
    try:
        rig.env["QT_LOGGING_RULES"] = LOG_RULES
        rig.env["QT_MESSAGE_PATTERN"] = LOG_PATTERN
        rig.start_program()
        driver = browser()
        pair(driver, rig)
        driver.execute_script(OBSERVE + RECEIVE)
        screens = [driver.current_window_handle]
        screens += [window(driver, rig.base + "/cozinha", OBSERVE + RECEIVE) for _ in range(SCREENS - 1)]
        boards = [window(driver, rig.base + "/pronto", OBSERVE_BOARD) for _ in range(BOARDS)]
        driver.switch_to.window(screens[0])
        # The code before had no expo nor cooking states: its run times the rest.
        states = driver.execute_script("return typeof Action.startCard !== 'undefined'")
        expo = window(driver, rig.base + "/expo", OBSERVE_EXPO) if states else None
        phone = Phone(rig)
        figures = {}
        samples = []  # card, phone commit, per screen (message, in the page)
        for sample in range(SAMPLES):
            driver.switch_to.window(screens[0])
            before = set(driver.execute_script("return Object.keys(arrived)"))
            committed = phone.order()
            card = wait_for(lambda: set(driver.execute_script("return Object.keys(arrived)")) - before, 20)
            card = card.pop()
            arrivals = []
            for handle in screens:
                driver.switch_to.window(handle)
                seen = wait_for(lambda: driver.execute_script("return arrived[arguments[0]]", card), 20)
                figures.setdefault("arrival", []).append(seen - committed)
                arrivals.append((driver.execute_script(RECEIVED_AT).get(card), seen))
            samples.append((card, committed, arrivals))
            if states:
                driver.switch_to.window(expo)
                wait_for(lambda: driver.execute_script("return looks[arguments[0]]", card), 20, "the order on the expo")
                for change in CHANGES:
                    others, on_expo = timed_change(driver, screens, expo, card, change)
                    figures.setdefault(change[0], []).extend(others)
                    figures.setdefault(change[0] + " expo", []).append(on_expo)
                # The item undone again, so the order is ready at the bump as before.
                driver.switch_to.window(screens[0])
                driver.execute_script(CHANGES[-1][1], card)
                driver.switch_to.window(expo)
                wait_for(lambda: "aguardando" in driver.execute_script("return looks[arguments[0]].look", card), 20)
                for handle in boards:
                    driver.switch_to.window(handle)
                    wait_for(lambda: driver.execute_script(
                        "return !document.querySelector(`.pedido[data-cartoes='${arguments[0]}']`)", card), 20)
                    driver.execute_script("delete shownAt[arguments[0]]", card)
            # Bump it on the first screen, timed there just before the key.
            driver.switch_to.window(screens[0])
            pressed = driver.execute_script(
                "const at = performance.timeOrigin + performance.now();"
                "send({acao: Action.bump, id: Number(arguments[0])}); return at;", card)
            for handle in screens[1:]:
                driver.switch_to.window(handle)
                gone = wait_for(lambda: driver.execute_script("return left[arguments[0]]", card), 20)
                figures.setdefault("bump", []).append(gone - pressed)
            for handle in boards:
                driver.switch_to.window(handle)
                shown = wait_for(lambda: driver.execute_script("return shownAt[arguments[0]]", card), 20)
                figures.setdefault("ready", []).append(shown - pressed)
            # Delivered, so the boards and the expo hold what a pass holds, not every sample.
            # The socket itself: the board's page of the code before has no send().
            driver.execute_script(
                "socket.send(JSON.stringify({acao: Action.deliver, cartoes: [Number(arguments[0])]}))", card)
            wait_for(lambda: driver.execute_script("return document.querySelectorAll('.pedido').length") == 0, 20)
        phone.close()

        # One screen holding 100 open cards: one card's update, layout included.
        driver.switch_to.window(screens[0])
        figures["update"] = driver.execute_script("""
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
        add_split(figures, CardLog(rig.log.name), samples)
        if states:
            figures["state change"] = [value for change in CHANGES for key in (change[0], change[0] + " expo")
                                       for value in figures[key]]
        if RAW:
            for measure, values in figures.items():
                for value in values:
                    print("sample %s %.3f" % (measure.replace(" ", "_"), value))
            return
        print("| measure | samples | p50 ms | p95 ms | max ms |")
        print("|---|---|---|---|---|")
        for key, label in MEASURES:
            if key in figures:
                print(summary(label, figures[key]))
    finally:
        if driver:
            driver.quit()
        rig.stop()


if __name__ == "__main__":
    main()
