"""The kitchen display under clients that misbehave, against the real program
on private servers: one paired screen (headless Chromium) notes when each new
card arrives while an order is committed every 0.2 s, first with nothing
else going on, then during each row of the abuse table:

  - 500 slow clients (from 20 loopback addresses) that open a connection and
    send a request a byte every 2 s, never finishing it; how many the program
    still holds 10.5 s after the last came;
  - one paired client that sends 10,000 socket messages as fast as it can,
    opening a new socket whenever one is closed, never reading;
  - the malformed requests: a 100 KB request line, a 1 MB header with the
    pairing cookie, a body announced as 50 MB, a 10 MB socket message (20 of
    each).

Then the program's memory and open descriptors after the table beside their
values before it. Last, the program's CPU with 8 screens idle for a while
against none (the heartbeat's cost). Run by scripts/bench-display-abuse.sh
for this tree and the code before, in turns.

    python3 bench/display_abuse.py BUILD_DIR SOURCE_DIR [IDLE_SECONDS]
"""
import base64
import os
import socket
import statistics
import sys
import threading
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "tests", "display", "browser"))
sys.path.insert(0, here)
from display_bench import OBSERVE, Phone, percentile  # noqa: E402
from display_rig import Rig, browser, pair, wait_for  # noqa: E402

BUILD, SOURCE = sys.argv[1], sys.argv[2]
IDLE_SECONDS = int(sys.argv[3]) if len(sys.argv) > 3 else 120


def connect(port, source="127.0.0.1"):
    client = socket.socket()
    client.bind((source, 0))
    client.settimeout(5)
    client.connect(("127.0.0.1", port))
    return client


def websocket(port, cookie, query="estacao=0"):
    """A paired socket, after its handshake."""
    client = connect(port)
    key = base64.b64encode(os.urandom(16)).decode()
    client.sendall(("GET /ws?%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                    "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\nCookie: vantro_monitor=%s\r\n\r\n"
                    % (query, port, key, cookie)).encode())
    answer = b""
    while b"\r\n\r\n" not in answer:
        chunk = client.recv(4096)
        if not chunk:
            raise ConnectionError("closed during the handshake")
        answer += chunk
    if not answer.startswith(b"HTTP/1.1 101"):
        raise ConnectionError(answer.split(b"\r\n")[0].decode())
    return client


def frame(text):
    """A masked text frame, as a browser sends it."""
    payload = text.encode() if isinstance(text, str) else text
    mask = os.urandom(4)
    size = len(payload)
    head = b"\x81" + (bytes([0x80 | size]) if size < 126 else
                      bytes([0x80 | 126]) + size.to_bytes(2, "big") if size < 65536 else
                      bytes([0x80 | 127]) + size.to_bytes(8, "big"))
    return head + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload))


def quiet(action):
    try:
        action()
    except OSError:
        pass


class Program:
    """Memory, descriptors and CPU time of the running program."""

    def __init__(self, pid):
        self.pid = pid

    def rss_mb(self):
        with open("/proc/%d/status" % self.pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1]) / 1024
        return 0.0

    def descriptors(self):
        return len(os.listdir("/proc/%d/fd" % self.pid))

    def cpu_seconds(self):
        with open("/proc/%d/stat" % self.pid) as stat:
            fields = stat.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class Screen:
    """The paired screen: the time each new card appears on it."""

    def __init__(self, rig):
        self.driver = browser()
        pair(self.driver, rig)
        self.driver.execute_script(OBSERVE)
        self.phone = Phone(rig)

    def latencies(self, seconds):
        """Card latencies of orders committed every 0.2 s for `seconds`."""
        latencies = []
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            before = set(self.driver.execute_script("return Object.keys(arrived)"))
            committed = self.phone.order()
            card = wait_for(lambda: set(self.driver.execute_script("return Object.keys(arrived)")) - before, 30)
            if card:
                latencies.append(self.driver.execute_script("return arrived[arguments[0]]", card.pop()) - committed)
            time.sleep(0.2)
        return latencies

    def close(self):
        self.phone.close()
        self.driver.quit()


def slow_clients(port, count, held):
    """`count` connections that never finish their request."""
    for n in range(count):
        try:
            client = connect(port, "127.0.0.%d" % (2 + n % 20))
            client.sendall(b"GET /cozinha HTTP/1.1\r\n")
            held.append(client)
        except OSError:
            pass


def trickle(held, stop):
    while not stop.wait(2):
        for client in list(held):
            quiet(lambda: client.sendall(b"X"))


def still_open(clients):
    """Connections the program has not closed (what it answered is read)."""
    open_ = 0
    for client in clients:
        client.setblocking(False)
        try:
            while client.recv(65536):
                pass
        except BlockingIOError:
            open_ += 1
        except OSError:
            pass
    return open_


def flood(port, cookie, messages, stop, tally):
    while tally["sent"] < messages and not stop.is_set():
        try:
            client = websocket(port, cookie)
            tally["sockets"] += 1
            while tally["sent"] < messages:
                client.sendall(frame('{"acao":"baixados"}'))
                tally["sent"] += 1
        except OSError:
            time.sleep(0.01)


def malformed(port, cookie):
    big_socket_message = frame("x" * (10 * 1024 * 1024))
    for _ in range(20):
        for request in (b"GET /cozinha?" + b"a" * 100 * 1024 + b" HTTP/1.1\r\n\r\n",
                        b"GET /cozinha HTTP/1.1\r\nX: " + b"b" * 1024 * 1024 + b"\r\nCookie: vantro_monitor="
                        + cookie.encode() + b"\r\n\r\n",
                        b"GET /cozinha HTTP/1.1\r\nContent-Length: 52428800\r\n\r\n"):
            client = connect(port)
            quiet(lambda: client.sendall(request))
            quiet(lambda: client.recv(4096))
            client.close()
        try:
            client = websocket(port, cookie)
            quiet(lambda: client.sendall(big_socket_message))
            quiet(lambda: client.recv(4096))
            client.close()
        except OSError:
            pass


def row(name, latencies, note=""):
    if not latencies:
        return "| %s | 0 | | | | %s |" % (name, note)
    return "| %s | %d | %.1f | %.1f | %.1f | %s |" % (name, len(latencies), statistics.median(latencies),
                                                    percentile(latencies, 95), max(latencies), note)


def main():
    rig = Rig(BUILD, SOURCE)
    screen = None
    try:
        rig.start_program()
        program = Program(rig.program.pid)
        cookie = rig.code()
        screen = Screen(rig)
        screen.latencies(3)  # warm
        rss_start, fds_start = program.rss_mb(), program.descriptors()
        lines = ["| while | cards | p50 ms | p95 ms | max ms | note |", "|---|---|---|---|---|---|"]
        lines.append(row("nothing else", screen.latencies(10)))

        held, stop = [], threading.Event()
        slow_clients(rig.port, 500, held)
        came = time.monotonic()  # the last of them
        threading.Thread(target=trickle, args=(held, stop), daemon=True).start()
        latencies = screen.latencies(max(0.0, 10 - (time.monotonic() - came)))
        time.sleep(max(0.0, 10.5 - (time.monotonic() - came)))
        left = still_open(held)
        stop.set()
        for client in held:
            client.close()
        lines.append(row("500 slow clients", latencies, "%d of 500 still open 10.5 s after the last came" % left))

        stop, tally = threading.Event(), {"sent": 0, "sockets": 0}
        flooding = threading.Thread(target=flood, args=(rig.port, cookie, 10000, stop, tally), daemon=True)
        flooding.start()
        latencies = screen.latencies(10)
        stop.set()
        flooding.join(60)
        lines.append(row("a paired client sending 10,000 messages", latencies,
                         "%d sent, on %d socket(s)" % (tally["sent"], tally["sockets"])))

        malforming = threading.Thread(target=malformed, args=(rig.port, cookie), daemon=True)
        malforming.start()
        latencies = screen.latencies(5)
        malforming.join(120)
        lines.append(row("malformed requests and messages", latencies))
        time.sleep(12)  # whatever is held is let go
        lines.append(row("after the table", screen.latencies(5),
                         "memory %+.1f MB (%.1f → %.1f), descriptors %d → %d"
                         % (program.rss_mb() - rss_start, rss_start, program.rss_mb(), fds_start,
                            program.descriptors())))
        screen.close()
        screen = None

        # The heartbeat's cost: the program's CPU with no screen, then 8.
        idle = []
        for count in (0, 8):
            drivers = []
            if count:
                drivers.append(browser())
                pair(drivers[0], rig)
                for _ in range(count - 1):
                    drivers[0].switch_to.new_window("window")
                    drivers[0].get(rig.base + "/cozinha")
            time.sleep(3)
            before = program.cpu_seconds()
            time.sleep(IDLE_SECONDS)
            idle.append((program.cpu_seconds() - before) / IDLE_SECONDS * 100)
            for driver in drivers:
                driver.quit()
        lines.append("")
        lines.append("program's CPU over %d s: no screen %.3f %%, 8 idle screens %.3f %%, the screens add %.3f %%"
                     % (IDLE_SECONDS, idle[0], idle[1], idle[1] - idle[0]))
        print("\n".join(lines))
    finally:
        if screen:
            screen.close()
        rig.stop()


if __name__ == "__main__":
    main()
