"""The real program on a demo installation with private servers, and headless
Chromium screens, for the kitchen display's browser tests and benchmark."""
import inspect
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import json
import urllib.request

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


def wait_for(predicate, timeout=15.0, what=None, step=0.02):
    """The predicate's first true value, polled until the time-out; then
    TimeoutError naming what was awaited (by default the predicate's line)."""
    end = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= end:
            if what is None:
                try:
                    what = inspect.getsource(predicate).strip()
                except (OSError, TypeError):
                    what = repr(predicate)
            raise TimeoutError("waited %g s for %s" % (timeout, what))
        time.sleep(step)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Rig:
    """Servers, installation and program; stop() ends all of them."""

    def __init__(self, build, source, paper_seconds=None):
        self.build = build
        self.paper_seconds = paper_seconds
        self.source = source
        self.folder = tempfile.mkdtemp(prefix="vantro-display-")
        self.root = os.path.join(self.folder, "root")
        self.program = None
        self.servers = None
        self.log = open(os.path.join(self.folder, "program.log"), "ab")
        try:
            self._set_up()
        except BaseException:
            self.stop()  # the servers must not outlive a failed start
            raise

    def _set_up(self):
        env_file = os.path.join(self.folder, "servers.env")
        self.servers = subprocess.Popen([os.path.join(self.build, "testkit", "vantro-test-servers"), "--env", env_file])
        wait_for(lambda: os.path.exists(env_file) and os.path.getsize(env_file) > 0, 60,
                 "the private servers to start")
        self.env = dict(os.environ)
        with open(env_file) as lines:
            for line in lines:
                key, _, value = line.strip().partition("=")
                self.env[key] = value
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(name, None)
        self.env["LANG"] = "pt_BR.UTF-8"
        self.env["XDG_RUNTIME_DIR"] = self.folder
        subprocess.run(["bash", os.path.join(self.source, "demo", "make_demo_root.sh"), "--root", self.root, "--tools",
                        os.path.join(self.build, "demo"), "--server", self.env["VANTRO_DB_SERVER"], "--queues",
                        "VANTRO_DISPLAY%d_" % os.getpid(), "--web-port", str(free_port())],
                       check=True, env=self.env, stdout=subprocess.DEVNULL)
        self.port = free_port()
        with open(os.path.join(self.root, "bares", "PortaMonitor.ini"), "w", newline="") as settings:
            settings.write("%d\r\n5\r\n10\r\n" % self.port)
            if self.paper_seconds is not None:
                settings.write("120\r\n%d\r\n" % self.paper_seconds)
        self.base = "http://127.0.0.1:%d" % self.port

    def _rewrite_lines(self, name, lines):
        path = os.path.join(self.root, "bares", name)
        old = []
        if os.path.exists(path):
            with open(path, encoding="cp1252", newline="") as file:
                old = file.read().split("\r\n")
        for row, text in lines.items():
            old += [""] * (row + 1 - len(old))
            old[row] = text
        with open(path, "w", encoding="cp1252", newline="") as file:
            file.write("\r\n".join(old))

    def use_display(self, *kitchens):
        """Kitchen destinations 1 to 4 that go to the display (ImpPalm.INI);
        call before start_program."""
        rows = {1: 1, 2: 4, 3: 5, 4: 6}
        self._rewrite_lines("ImpPalm.INI", {rows[kitchen]: "Monitor Cozinha" for kitchen in kitchens})

    def backup_printer(self, kitchen, port_path):
        """The kitchen destination's backup printer (ImpReserva.INI) on a port
        path; call before start_program."""
        self._rewrite_lines("ImpReserva.INI", {kitchen: "Informar Porta", 5 + kitchen: port_path, 10: "15",
                                               11: "30"})

    def start_program(self):
        self.program = subprocess.Popen([os.path.join(self.build, "app", "vantro-interface"), "--no-window", "--root",
                                         self.root], env=self.env, stderr=self.log, stdout=self.log)
        wait_for(self.listening, 30, "the kitchen display to listen; see " + self.log.name)

    def stop_program(self):
        if self.program:
            self.program.send_signal(signal.SIGTERM)
            self.program.wait(30)
            self.program = None

    def listening(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), 0.2):
                return True
        except OSError:
            return False

    def health(self):
        """What /saude says, as a dict."""
        with urllib.request.urlopen(self.base + "/saude?codigo=" + self.code(), timeout=5) as answer:
            return json.load(answer)

    def station_health(self, station):
        return next((entry for entry in self.health().get("estacoes", []) if entry["estacao"] == station), None)

    def log_text(self):
        self.log.flush()
        with open(self.log.name, encoding="utf-8", errors="replace") as log:
            return log.read()

    def code(self):
        with open(os.path.join(self.root, "monitor-pairing.conf")) as file:
            return file.read().strip()

    def waiter(self, *arguments):
        subprocess.run([os.path.join(self.build, "demo", "vantro-waiter"), "--root", self.root, "--once",
                        *arguments], check=True, env=self.env, stdout=subprocess.DEVNULL)

    def _isql(self, file, sql, stdout=subprocess.DEVNULL):
        database = "%s:%s" % (self.env["VANTRO_DB_SERVER"], os.path.join(self.root, "bares", file))
        env = dict(self.env, ISC_USER="SYSDBA", ISC_PASSWORD="qelvorint")
        return subprocess.run(["isql-fb", "-q", database], input=sql + ";\ncommit;\n", text=True, check=True,
                              env=env, stdout=stdout).stdout

    def handheld_sql(self, sql):
        """A statement on the handheld database, as a phone would write it."""
        self._isql("QORVPALMS.FDB", sql)

    def main_sql(self, sql):
        """Statements on the main database, as the back office would run them."""
        self._isql("QORVVANTRO26.FDB", sql)

    def main_rows(self, sql):
        """The rows of a select on the main database, each a tuple of its
        values as isql prints them (list mode; NULL as "<null>")."""
        out = self._isql("QORVVANTRO26.FDB", "set list on;\n" + sql, subprocess.PIPE)
        rows = []
        for block in out.strip().split("\n\n"):
            if block.strip():
                rows.append(tuple(line.split(None, 1)[1] if " " in line.strip() else ""
                                  for line in block.strip().splitlines()))
        return rows

    def stop(self):
        try:
            self.stop_program()
        finally:
            if self.servers:
                self.servers.send_signal(signal.SIGTERM)
                self.servers.wait(60)
            self.log.close()
            if os.environ.get("VANTRO_KEEP_DISPLAY_RIG"):
                print("kept", self.folder)
            else:
                shutil.rmtree(self.folder, ignore_errors=True)


def browser():
    options = Options()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--window-size=1280,900", "--autoplay-policy=no-user-gesture-required"):
        options.add_argument(argument)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def pair(driver, rig, path="/cozinha", base=None):
    base = base or rig.base
    driver.get(base + "/parear?codigo=" + rig.code())
    if path != "/cozinha":
        driver.get(base + path)
    connected(driver)


def connected(driver, timeout=15.0):
    """Waits until the page says its socket is connected."""
    wait_for(lambda: driver.execute_script("return document.getElementById('conexao')?.className") == "ligado",
             timeout, "the page at %s to connect" % driver.current_url)


def disconnected(driver, timeout=15.0):
    """Waits until the page says its socket is lost."""
    wait_for(lambda: driver.execute_script("return document.getElementById('conexao')?.textContent") == "Sem conexão",
             timeout, "the page at %s to show it lost its connection" % driver.current_url)
