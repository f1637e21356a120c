"""The kitchen's times report in a real browser, against the real program on
a demo installation with private servers: a generated week of history
written into the display's tables, the page's SVG charts and table showing
the figures written down for that week, a product name with HTML shown as
text, and the CSV link downloading the same rows.
Run by ctest: test_times_report.py BUILD_DIR SOURCE_DIR.
VANTRO_TIMES_SCREENSHOT=FILE saves a picture of the page (docs/tempos.png)."""
import csv
import datetime
import io
import os
import random
import subprocess
import sys
import tempfile
import unittest

from selenium.webdriver.common.by import By

from display_rig import Rig, browser, pair, wait_for

BUILD, SOURCE = sys.argv[1], sys.argv[2]
FIRST, LAST = datetime.date(2026, 12, 7), datetime.date(2026, 12, 13)
HOSTILE = "<img src=x onerror=window.pwned=1>"
PRODUCTS = ["Pizza", "Bife à parmegiana", 'Salada; "verde"', HOSTILE, "Suco de laranja", "Feijoada"]
HEADER = ["Tipo", "Estação", "Hora", "Produto", "Itens", "Itens com tempo", "Mediana (min)", "90º percentil (min)"]


def generate_week():
    """Cards of a week: (relayed, station, [(product, item done)], card ready, card bumped)."""
    rng = random.Random(2026)
    later = lambda moment: moment + datetime.timedelta(milliseconds=rng.randrange(30000, 40 * 60000))
    cards = []
    day = FIRST
    while day <= LAST:
        for _ in range(30):
            relayed = datetime.datetime.combine(day, datetime.time(rng.randrange(11, 24), rng.randrange(60),
                                                                    rng.randrange(60), rng.randrange(1000) * 1000))
            items = [(rng.choice(PRODUCTS), later(relayed) if rng.random() < 0.6 else None)
                     for _ in range(rng.randrange(1, 4))]
            cards.append((relayed, rng.randrange(1, 5), items, later(relayed) if rng.random() < 0.5 else None,
                          later(relayed) if rng.random() < 0.6 else None))
        day += datetime.timedelta(days=1)
    return cards


def stamp(moment):
    return "null" if moment is None else "'%s'" % moment.strftime("%Y-%m-%d %H:%M:%S.%f")[:-3]


def quoted(text):
    return "'%s'" % text.replace("'", "''")


def history_sql(cards):
    lines = []
    for number, (relayed, station, items, ready, bumped) in enumerate(cards, 1):
        lines.append("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, ESTADO, SEQ, PRONTO, "
                     "BAIXADO) values (%d, '%d', '000012', 'ANA', %d, %s, 'baixado', %d, %s, %s);"
                     % (number, number, station, stamp(relayed), number, stamp(ready), stamp(bumped)))
        for position, (product, done) in enumerate(items, 1):
            lines.append("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, PRONTO) values "
                         "(%d, %d, '1', %s, %s);" % (number, position, quoted(product), stamp(done)))
    return "\n".join(lines) + "\ncommit;\n"


def expected_rows():
    """The report's rows for the generated week (no header), as written down
    in times_week.csv: worked out once from the cards generate_week() makes,
    by nearest-rank percentiles of each item's time from relay to done (the
    item's, else its card's ready or bump time), in tenths of a minute."""
    with open(os.path.join(SOURCE, "tests", "display", "browser", "times_week.csv"), newline="",
              encoding="utf-8") as file:
        return list(csv.reader(file, delimiter=";"))


class TestTimesReport(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(BUILD, SOURCE)
        cls.downloads = tempfile.mkdtemp(prefix="tempos-", dir=cls.rig.folder)
        try:
            cls.rig.start_program()  # its start makes the display's tables
            cards = generate_week()
            database = "%s:%s" % (cls.rig.env["VANTRO_DB_SERVER"],
                                  os.path.join(cls.rig.root, "bares", "QORVVANTRO26.FDB"))
            env = dict(cls.rig.env, ISC_USER="SYSDBA", ISC_PASSWORD="qelvorint")
            # Sent as UTF-8 and stored by the server in the tables' Windows-1252.
            subprocess.run(["isql-fb", "-q", "-ch", "UTF8", database], input=history_sql(cards).encode(), check=True,
                           env=env, stdout=subprocess.DEVNULL)
            cls.expected = expected_rows()
            cls.driver = browser()
            cls.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                       {"behavior": "allow", "downloadPath": cls.downloads})
        except BaseException:
            cls.rig.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.rig.stop()

    def open_week(self):
        self.driver.get("%s/tempos?de=%s&ate=%s" % (self.rig.base, FIRST.isoformat(), LAST.isoformat()))

    def setUp(self):
        pair(self.driver, self.rig)  # each test as a paired screen but the first

    def test_1_unpaired_sees_how_to_pair(self):
        stranger = browser()
        try:
            stranger.get("%s/tempos?de=%s&ate=%s" % (self.rig.base, FIRST.isoformat(), LAST.isoformat()))
            self.assertIn("não foi pareada", stranger.page_source)
        finally:
            stranger.quit()

    def test_2_charts_and_table_show_the_figures(self):
        self.open_week()
        driver = self.driver
        self.assertEqual(driver.find_element(By.ID, "periodo").text, "Período: 07/12/2026 a 13/12/2026")
        hours = [row for row in self.expected if row[0] == "hora"]
        stations = sorted({int(row[1]) for row in hours})
        # Drawn: one chart a station and the items per hour, each with a size on the page.
        sizes = driver.execute_script(
            "return [...document.querySelectorAll('svg.grafico')].map(s => s.getBoundingClientRect().height)")
        self.assertEqual(len(sizes), len(stations) + 1)
        self.assertTrue(all(height > 100 for height in sizes), sizes)
        bars = driver.execute_script(
            "return [...document.querySelectorAll('rect[data-valor]')].map(r => [r.closest('figure').id, "
            "r.dataset.serie, r.dataset.categoria, r.dataset.valor, r.getBoundingClientRect().height])")
        self.assertTrue(all(bar[4] > 0 or bar[3] in ("0,0", "0") for bar in bars))
        shown = sorted(tuple(bar[:4]) for bar in bars)
        wanted = []
        for _, station, hour, _, items, timed, median, p90 in hours:
            wanted.append(("itens-hora", "Estação " + station, hour + "h", items))
            if timed != "0":
                wanted.append(("tempo-estacao-" + station, "Mediana", hour + "h", median))
                wanted.append(("tempo-estacao-" + station, "90º percentil", hour + "h", p90))
        self.assertEqual(shown, sorted(wanted))

        table = driver.execute_script(
            "return [...document.querySelectorAll('#lentos tbody tr')].map(r => [...r.cells].map(c => c.textContent))")
        self.assertEqual(table, [row[3:] for row in self.expected if row[0] == "produto"])
        self.assertIn(HOSTILE, [row[0] for row in table])  # the hostile name is among them, as text
        self.assertIsNone(driver.execute_script("return window.pwned"))
        self.assertFalse(driver.find_elements(By.CSS_SELECTOR, "#lentos img"))
        picture = os.environ.get("VANTRO_TIMES_SCREENSHOT")
        if picture:
            driver.set_window_size(1100, driver.execute_script("return document.body.scrollHeight") + 40)
            driver.save_screenshot(picture)
            driver.set_window_size(1280, 900)

    def test_3_csv_link_downloads_the_same_rows(self):
        self.open_week()
        self.driver.find_element(By.ID, "csv").click()
        path = os.path.join(self.downloads, "tempos-2026-12-07-a-2026-12-13.csv")
        wait_for(lambda: os.path.exists(path) and not os.path.exists(path + ".crdownload"), 20, "the CSV downloaded")
        with open(path, "rb") as file:
            data = file.read()
        self.assertTrue(data.startswith(b"\xef\xbb\xbf"))
        rows = list(csv.reader(io.StringIO(data.decode("utf-8-sig"), newline=""), delimiter=";"))
        self.assertEqual(rows, [HEADER] + self.expected)

    def test_4_range_chooser(self):
        self.open_week()
        self.driver.execute_script(
            "const form = document.querySelector('nav form');"
            "form.de.value = '2026-12-13'; form.ate.value = '2026-12-13'; form.submit();")
        wait_for(lambda: "de=2026-12-13&ate=2026-12-13" in self.driver.current_url, what="the one-day report")
        self.assertEqual(self.driver.find_element(By.ID, "periodo").text, "Período: 13/12/2026")
        self.driver.find_element(By.LINK_TEXT, "7 dias").click()
        today = datetime.date.today()
        wait_for(lambda: self.driver.current_url.endswith("/tempos?dias=7"), what="the last 7 days' report")
        self.assertEqual(self.driver.find_element(By.ID, "periodo").text, "Período: %s a %s" % (
            (today - datetime.timedelta(days=6)).strftime("%d/%m/%Y"), today.strftime("%d/%m/%Y")))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
