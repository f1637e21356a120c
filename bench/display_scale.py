"""Fifty kitchen screens under a rush, against the real program on private
servers: kitchens 1 to 4 on the display, 8 screens in headless Chromium (two
per station, windows of one browser) and 42 light socket clients (ten per
station and two showing every station), each paired like a screen,
answering the heartbeat and acknowledging ("visto") each card it gets, as a
page does; the first client of each station bumps each of its cards a while
after it came, so the screens hold what a busy kitchen holds. Meanwhile four
phones (isql sessions on the handheld database) commit 20 orders a second,
each one item for one station and table, for a minute.

Timed per order and screen: phone commit -> the card drawn in the page
(browsers) or its message received (clients). A card that should reach a
screen and never did before the end (15 s after the last order) is lost.
Where the program's debug log says so, each card's way is split as in
bench/display_bench.py.

    python3 bench/display_scale.py BUILD_DIR SOURCE_DIR [SECONDS]

Set VANTRO_ORDERS_PER_SECOND (default 20) and VANTRO_BUMP_SECONDS (default
15). With VANTRO_BENCH_RAW=1 it prints every sample ("sample MEASURE MS")
and the counts ("count NAME N") instead of the table.
"""
import asyncio
import json
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "display", "browser"))
from display_rig import Rig, browser, pair  # noqa: E402
from display_timing import (LOG_PATTERN, LOG_RULES, OBSERVE, RECEIVE, RECEIVED_AT, CardLog, percentile,  # noqa: E402
                            window)

try:  # the library's own asyncio client since version 13
    from websockets.asyncio.client import connect as open_socket
    HEADERS = "additional_headers"
except ImportError:
    from websockets.client import connect as open_socket
    HEADERS = "extra_headers"
from websockets.exceptions import WebSocketException  # noqa: E402

BUILD, SOURCE = sys.argv[1], sys.argv[2]
SECONDS = float(sys.argv[3]) if len(sys.argv) > 3 else 60
RATE = float(os.environ.get("VANTRO_ORDERS_PER_SECOND", "20"))
BUMP_AFTER = float(os.environ.get("VANTRO_BUMP_SECONDS", "15"))
RAW = os.environ.get("VANTRO_BENCH_RAW") == "1"
STATIONS = (1, 2, 3, 4)
BROWSER_STATIONS = [STATIONS[n % 4] for n in range(8)]
CLIENT_STATIONS = [0, 0] + [STATIONS[n % 4] for n in range(40)]
PHONES = 4
TABLES = range(101, 141)  # each with an open account, as a phone's order needs
DRAIN = 15.0  # seconds after the last order for every card to arrive
FRAMES = 2 / 60  # a page acknowledges what it drew two frames on
PRODUCT = "Scale "  # and the order's number: its one item, to find its card


def now():
    return time.time() * 1000


class Phone:
    """An isql session on the handheld database; each order's item inserted
    first, its commit timed just before it is sent."""

    def __init__(self, rig):
        self.database = "%s:%s" % (rig.env["VANTRO_DB_SERVER"], os.path.join(rig.root, "bares", "QORVPALMS.FDB"))
        self.env = dict(rig.env, ISC_USER="SYSDBA", ISC_PASSWORD="qelvorint")
        self.isql = None

    async def open(self):
        # Line-buffered, so each answer comes when it is printed.
        self.isql = await asyncio.create_subprocess_exec(
            "stdbuf", "-oL", "isql-fb", "-q", self.database, stdin=asyncio.subprocess.PIPE,
            stdout=asyncio.subprocess.PIPE, env=self.env)

    async def insert(self, number):
        table = "%06d" % TABLES[number % len(TABLES)]
        station = STATIONS[number % len(STATIONS)]
        self.isql.stdin.write(("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) "
                               "values (%d, '%s', '9', '%d', '1', '%s', '1', '1', '10', 'bem passado');\n"
                               "select 'inserido %d' from rdb$database;\n"
                               % (970000 + number, table, station, PRODUCT + str(number), number)).encode())
        await self.isql.stdin.drain()
        marker = ("inserido %d" % number).encode()
        while marker not in await self.isql.stdout.readline():
            pass

    async def commit(self):
        committed = now()
        self.isql.stdin.write(b"commit;\n")
        await self.isql.stdin.drain()
        return committed

    async def close(self):
        self.isql.stdin.close()
        await self.isql.wait()


class Client:
    """A light screen: one socket, opened again a second after it closes, as
    a page's is."""

    def __init__(self, rig, number, station, bumps):
        self.url = "ws://127.0.0.1:%d/ws?estacao=%d&desde=" % (rig.port, station)
        self.headers = {"Cookie": "vantro_monitor=" + rig.code()}
        # Each station's screens from an address of their own, as devices are.
        self.address = "127.0.0.%d" % (10 + station)
        self.number = number
        self.station = station
        self.bumps = bumps
        self.arrived = {}  # card id -> when first received, not bumped
        self.products = {}  # card id -> its items' products
        self.acknowledged = set()
        self.unacknowledged = []
        self.last_seq = 0
        self.reconnects = 0
        self.refusals = 0

    async def run(self):
        while True:
            try:
                async with open_socket(self.url + str(self.last_seq), **{HEADERS: self.headers},
                                       local_addr=(self.address, 0), ping_interval=None,
                                       max_size=1 << 24) as socket:
                    await socket.send(json.dumps({"acao": "sinal", "escondida": False}))
                    async for text in socket:
                        await self.receive(socket, now(), json.loads(text))
            except (OSError, WebSocketException):
                pass
            self.reconnects += 1
            await asyncio.sleep(1)

    async def receive(self, socket, at, message):
        kind = message.get("tipo")
        if kind == "sinal":
            return await socket.send(json.dumps({"acao": "sinal", "escondida": False}))
        if kind == "erro":
            self.refusals += 1
            return
        if kind != "cartoes":
            return
        self.last_seq = max(self.last_seq, message.get("seq", 0))
        for card in message.get("cartoes", []):
            key = str(card["id"])
            if card.get("estado") == "baixado":
                continue
            if key not in self.arrived:
                self.arrived[key] = at
                self.products[key] = [item.get("produto") for item in card.get("itens", [])]
                if self.bumps:
                    asyncio.get_running_loop().call_later(BUMP_AFTER, self.bump, socket, card["id"])
            if card["id"] not in self.acknowledged:
                self.acknowledged.add(card["id"])
                if not self.unacknowledged:
                    asyncio.get_running_loop().call_later(FRAMES, self.acknowledge, socket)
                self.unacknowledged.append(card["id"])

    def acknowledge(self, socket):
        """What came since the last time, in one word, as a page does two
        frames after it drew them."""
        seen, self.unacknowledged = self.unacknowledged, []
        for first in range(0, len(seen), 200):
            asyncio.ensure_future(socket.send(json.dumps({"acao": "visto", "cartoes": seen[first:first + 200]})))

    def bump(self, socket, card):
        asyncio.ensure_future(socket.send(json.dumps({"acao": "baixar", "id": card})))


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


async def rush(rig, clients):
    """The phones' orders at the rate for SECONDS, while the clients listen;
    each order's commit moment, by its number."""
    tasks = [asyncio.ensure_future(client.run()) for client in clients]
    phones = [Phone(rig) for _ in range(PHONES)]
    for phone in phones:
        await phone.open()
    await asyncio.sleep(3)  # every client connected and given what is open
    committed = {}
    orders = int(SECONDS * RATE)
    start = time.monotonic() + 0.5

    async def write(phone, numbers):
        for number in numbers:
            # The item well before its moment, the commit at it.
            await asyncio.sleep(max(0.0, start + number / RATE - 0.06 - time.monotonic()))
            await phone.insert(number)
            await asyncio.sleep(max(0.0, start + number / RATE - time.monotonic()))
            committed[number] = await phone.commit()

    cpu = cpu_seconds(rig.program.pid)
    await asyncio.gather(*(write(phone, range(n, orders, PHONES)) for n, phone in enumerate(phones)))
    elapsed = time.monotonic() - start
    cpu = cpu_seconds(rig.program.pid) - cpu
    for phone in phones:
        await phone.close()
    await asyncio.sleep(DRAIN)
    for task in tasks:
        task.cancel()
    await asyncio.gather(*tasks, return_exceptions=True)
    return committed, elapsed, cpu


def main():
    rig = Rig(BUILD, SOURCE)
    driver = None
    try:
        rig.use_display(*STATIONS)
        rig.main_sql(";\n".join("insert into CABMESA (MESA, VENDEDOR, HORA, DELIVERY, VALOR, STATUS) values "
                                "('%d', 1, '19:30:00', 0, 0, 0)" % table for table in TABLES))
        rig.env["QT_LOGGING_RULES"] = LOG_RULES
        rig.env["QT_MESSAGE_PATTERN"] = LOG_PATTERN
        rig.start_program()
        driver = browser()
        pair(driver, rig, "/cozinha/%d" % BROWSER_STATIONS[0])
        driver.execute_script(OBSERVE + RECEIVE)
        pages = [driver.current_window_handle]
        pages += [window(driver, rig.base + "/cozinha/%d" % station, OBSERVE + RECEIVE)
                  for station in BROWSER_STATIONS[1:]]
        clients = [Client(rig, n, station, n < 6 and station != 0) for n, station in enumerate(CLIENT_STATIONS)]
        committed, elapsed, cpu = asyncio.run(rush(rig, clients))

        # Every screen: its station, when each card came (drawn or received)
        # and, for pages, when its message came.
        screens = []
        for handle, station in zip(pages, BROWSER_STATIONS):
            driver.switch_to.window(handle)
            arrived = driver.execute_script("return arrived")
            products = driver.execute_script("return products")
            screens.append(("page", station, arrived, products, driver.execute_script(RECEIVED_AT)))
        screens += [("client", client.station, client.arrived, client.products, None) for client in clients]

        # Each order's card(s), by the product of its item.
        order_cards = {}
        for _, _, _, products, _ in screens:
            for card, names in products.items():
                for name in names:
                    if name and name.startswith(PRODUCT):
                        order_cards.setdefault(int(name.split()[-1]), set()).add(card)

        log = CardLog(rig.log.name)
        figures = {}
        expected = lost = 0
        for number, commit in committed.items():
            station = STATIONS[number % len(STATIONS)]
            cards = order_cards.get(number, set())
            for kind, screen_station, arrived, _, messages in screens:
                if screen_station not in (0, station):
                    continue
                expected += 1
                moments = [arrived[card] for card in cards if card in arrived]
                if not moments:
                    lost += 1
                    continue
                first = min(moments)
                figures.setdefault("arrival", []).append(first - commit)
                figures.setdefault("arrival " + kind, []).append(first - commit)
                card = next(card for card in cards if arrived.get(card) == first)
                sent = log.way(card)[2]
                if sent is not None:
                    message = messages.get(card) if messages is not None else first
                    if message is not None:
                        figures.setdefault("socket " + kind, []).append(message - sent)
                        if kind == "page":
                            figures.setdefault("page", []).append(first - message)
            relay, handed, sent = log.way(min(cards, key=int)) if cards else (None, None, None)
            if None not in (relay, handed, sent):
                figures.setdefault("relay", []).append(relay - commit)
                figures.setdefault("handover", []).append(handed - relay)
                figures.setdefault("push", []).append(sent - handed)
        counts = {
            "orders": len(committed),
            "orders per second": round(len(committed) / elapsed, 1),
            "screens": len(screens),
            "card-screen arrivals expected": expected,
            "cards lost": lost,
            "sockets closed": sum(client.reconnects for client in clients),
            "refusals": sum(client.refusals for client in clients),
            "program CPU %": round(100 * cpu / elapsed, 1),
        }
        report(figures, counts)
    finally:
        if driver:
            driver.quit()
        rig.stop()


MEASURES = (
    ("arrival", "phone commit -> card on each of its screens"),
    ("arrival page", "  on the 8 browsers (card drawn)"),
    ("arrival client", "  on the 42 light clients (message received)"),
    ("relay", "  phone commit -> the relay's commit"),
    ("handover", "  the relay's commit -> the display has the cards"),
    ("push", "  the display has them -> written to every socket"),
    ("socket page", "  written -> the message in each page"),
    ("page", "  the message -> the card in the page"),
    ("socket client", "  written -> received by each light client"),
)


def report(figures, counts):
    if RAW:
        for measure, values in figures.items():
            for value in values:
                print("sample %s %.3f" % (measure.replace(" ", "_"), value))
        for name, value in counts.items():
            print("count %s %s" % (name.replace(" ", "_"), value))
        return
    print("| measure | samples | p50 ms | p95 ms | max ms |")
    print("|---|---|---|---|---|")
    for key, label in MEASURES:
        values = figures.get(key)
        if values:
            print("| %s | %d | %.1f | %.1f | %.1f |" % (label, len(values), statistics.median(values),
                                                         percentile(values, 95), max(values)))
    print()
    for name, value in counts.items():
        print("%s: %s" % (name, value))


if __name__ == "__main__":
    main()
