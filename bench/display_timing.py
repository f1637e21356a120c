"""What the kitchen display's benchmarks note in each screen's page and read
from the program's debug log: each card's moments on the shared system clock
(milliseconds since the epoch)."""
import bisect
import datetime

from display_rig import wait_for

# Each screen notes when a card element arrives, is drawn again (a change)
# or leaves, and the product of its first item when it arrives.
OBSERVE = """
window.arrived = {}; window.left = {}; window.drawn = {}; window.products = {};
new MutationObserver((changes) => {
  const at = performance.timeOrigin + performance.now();
  for (const change of changes) {
    for (const node of change.addedNodes) {
      if (!node.dataset || !node.dataset.id) continue;
      if (!(node.dataset.id in arrived)) {
        arrived[node.dataset.id] = at;
        const card = cards.get(Number(node.dataset.id));
        if (card) products[node.dataset.id] = card.itens.map((item) => item.produto);
      }
      drawn[node.dataset.id] = at;
    }
    for (const node of change.removedNodes) {
      // Drawn again replaces the element; gone when none with its id is left.
      const id = node.dataset && node.dataset.id;
      if (id && !document.querySelector(`.cartao[data-id="${id}"]`)) left[id] = at;
    }
  }
}).observe(document.getElementById('cartoes'), {childList: true});
"""

# Each screen notes when a message arrives, before the page reads it.
RECEIVE = """
window.received = [];
const pageHandler = socket.onmessage;
socket.onmessage = (event) => {
  received.push([performance.timeOrigin + performance.now(), event.data]);
  pageHandler(event);
};
"""

# Per card id, when the first message holding it arrived.
RECEIVED_AT = """
const at = {};
for (const [moment, data] of received)
  for (const card of (JSON.parse(data).cartoes || [])) if (!(card.id in at)) at[card.id] = moment;
return at;
"""

# The program's log lines, each with its moment to the millisecond.
LOG_RULES = "vantro.relay.debug=true;vantro.monitor.debug=true"
LOG_PATTERN = "%{time yyyy-MM-dd HH:mm:ss.zzz} %{category} %{message}"


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def window(driver, path, observer):
    """A new window of the browser at the path, connected, with the script run."""
    driver.switch_to.new_window("window")
    driver.get(path)
    handle = driver.current_window_handle
    wait_for(lambda: driver.execute_script("return document.getElementById('conexao').className") == "ligado")
    driver.execute_script(observer)
    return handle


class CardLog:
    """Each card's way through the program from its debug log: the relay's
    commit, the display's receipt of the committed cards and their push to
    the screens' sockets; None where the log does not tell."""

    def __init__(self, path):
        self.commits = []
        self.handed = {}
        self.sent = {}
        with open(path, encoding="utf-8", errors="replace") as log:
            for line in log:
                try:
                    moment = datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f").timestamp() * 1000
                except ValueError:
                    continue
                text = line[24:]
                if "transação da cozinha confirmada" in text:
                    self.commits.append(moment)
                elif " cartões " in text:
                    first = {"confirmados pelo repasse": self.handed, "enviados a": self.sent}
                    for words, moments in first.items():
                        if words in text:
                            for card in text.split(" cartões ", 1)[1].split()[0].split(","):
                                moments.setdefault(card, moment)
        self.commits.sort()

    def way(self, card):
        """(relay commit, handed to the display, written to the sockets)."""
        handed = self.handed.get(card)
        sent = self.sent.get(card)
        at = bisect.bisect_right(self.commits, handed) if handed is not None else 0
        return (self.commits[at - 1] if at else None), handed, sent
