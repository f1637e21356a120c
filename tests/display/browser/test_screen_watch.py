"""Screens that prove they are alive, and paper when none is: the real
program with kitchens 2 and 3 on the display, each with a simulated ESC/POS
backup printer, and headless Chromium screens reaching it through links
whose network a test can cut; a card a cook prints with p comes out of the
station's backup printer too. Run by ctest: test_screen_watch.py BUILD_DIR
SOURCE_DIR."""
import collections
import random
import re
import sys
import threading
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from display_rig import Rig, browser, pair, wait_for
from network_faults import CuttableLink, EscPosSink

BUILD, SOURCE = sys.argv[1], sys.argv[2]
PAPER_SECONDS = 5  # PortaMonitor.ini line 4: unseen this long, on paper
HEADING = "*** TELA SEM RESPOSTA ***"


def printed_cards(sink):
    """(station, order) of every card printed for want of a screen."""
    cards = []
    for text in sink.texts():
        if HEADING in text:
            station = re.search(r"Cozinha (\d)", text).group(1)
            order = re.search(r"PEDIDO {7}:(\d+)", text).group(1)
            cards.append((int(station), order))
    return cards


class TestScreenWatch(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.sink = EscPosSink()
        cls.rig = Rig(BUILD, SOURCE, paper_seconds=PAPER_SECONDS)
        cls.drivers = []
        cls.links = []
        try:
            cls.rig.use_display(2, 3)
            for kitchen in (2, 3):
                cls.rig.backup_printer(kitchen, cls.sink.port_path())
            cls.rig.start_program()
        except BaseException:
            cls.rig.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        for driver in cls.drivers:
            driver.quit()
        for link in cls.links:
            link.close()
        cls.rig.stop()
        cls.sink.close()

    def screen(self, station):
        """A screen of the station behind a link of its own."""
        link = CuttableLink(self.rig.port)
        driver = browser()
        self.links.append(link)
        self.drivers.append(driver)
        pair(driver, self.rig, "/cozinha/%d" % station, "http://127.0.0.1:%d" % link.port)
        return driver, link

    def last_card(self):
        last = self.rig.main_rows("select max(ID) from MONITOR_CARTAO")[0][0]
        return 0 if last == "<null>" else int(last)

    def order(self, table, items):
        """The card of a new order on kitchen 3."""
        before = self.last_card()
        self.rig.waiter("--table", table, "--slot", "3", "--waiter", "1", "--items", items)
        return wait_for(lambda: self.last_card() > before and self.last_card(), 20)

    def card(self, id):
        """PEDIDO, ESTACAO, VISTO, SEM_TELA of a card."""
        return self.rig.main_rows("select PEDIDO, ESTACAO, VISTO, SEM_TELA from MONITOR_CARTAO where ID = %s" % id)[0]

    # The network of the only screen of kitchen 3 goes without a word: its
    # page says so within 10 s, the program within 15 s; an order committed
    # meanwhile comes out of the backup printer within N + 5 s, once; the
    # screen back shows and acknowledges it, and it is not printed again.
    def test_1_dead_screen_alarm_paper_and_back(self):
        driver, link = self.screen(3)
        self.assertTrue(wait_for(lambda: (self.rig.station_health(3) or {}).get("telas") == 1, 20))
        first = self.order("12", "1")
        seen = wait_for(lambda: self.card(first)[2] != "<null>", 20)
        self.assertTrue(seen, "a card drawn is acknowledged")

        cut = time.monotonic()
        link.cut()
        self.assertTrue(wait_for(lambda: driver.execute_script(
            "const bar = document.getElementById('sem-conexao'); return bar && !bar.hidden && bar.textContent"), 12))
        bar_after = time.monotonic() - cut
        self.assertIn("Sem conexão há", driver.find_element(By.ID, "sem-conexao").text)
        self.assertTrue(wait_for(lambda: self.rig.station_health(3)["semTelaDesde"], 17))
        alarm_after = time.monotonic() - cut
        self.assertLessEqual(alarm_after, 16.5)
        self.assertEqual(self.rig.station_health(3)["telas"], 0)
        self.assertIn("Cozinha 3: sem tela desde", self.rig.log_text())

        committed = time.monotonic()
        card = self.order("15", "2")
        order = self.card(card)[0]
        self.assertTrue(wait_for(lambda: (3, order) in printed_cards(self.sink), PAPER_SECONDS + 7))
        paper_after = time.monotonic() - committed
        self.assertLessEqual(paper_after, PAPER_SECONDS + 5.5)

        link.restore()
        self.assertTrue(wait_for(lambda: str(card) in driver.execute_script(
            "return [...document.querySelectorAll('.cartao')].map(c => c.dataset.id)"), 25))
        self.assertTrue(wait_for(lambda: self.card(card)[2] != "<null>", 10), "acknowledged once back")
        self.assertTrue(wait_for(lambda: self.rig.station_health(3)["telas"] == 1, 10))
        time.sleep(2)  # a second print would come out now
        self.assertEqual(printed_cards(self.sink).count((3, order)), 1)
        print("\npage's bar %.1f s, station alarm %.1f s after the cut; paper %.1f s after the commit"
              % (bar_after, alarm_after, paper_after))
        driver.quit()
        self.drivers.remove(driver)

    # 200 orders on kitchens 2 and 3 while their screens die and come back
    # at random: every card is acknowledged by a screen or printed, none is
    # printed twice.
    def test_2_orders_while_screens_come_and_go(self):
        screens = [self.screen(2), self.screen(3)]
        for station in (2, 3):
            self.assertTrue(wait_for(lambda: (self.rig.station_health(station) or {}).get("telas") == 1, 20))
        tables = range(300, 500)  # an open bill each, so their orders go out
        self.rig.main_sql(";\n".join("insert into CABMESA (MESA, VENDEDOR, HORA, DELIVERY, VALOR, STATUS) values "
                                      "('%d', 1, '20:00:00', 0, 0, 0)" % table for table in tables))
        first = self.last_card()
        printed_before = len(printed_cards(self.sink))
        done = threading.Event()

        # Each screen dies now for longer than a card may go unseen, now
        # for less, and comes back, at random moments.
        def chaos(link):
            randomness = random.Random(link.port)
            long_death = True
            while not done.is_set():
                done.wait(randomness.uniform(0.5, 2))
                link.cut()
                done.wait(randomness.uniform(PAPER_SECONDS + 1.5, PAPER_SECONDS + 4) if long_death
                          else randomness.uniform(1, 3))
                link.restore()
                long_death = not long_death

        threads = [threading.Thread(target=chaos, args=(link,), daemon=True) for _, link in screens]
        for thread in threads:
            thread.start()
        try:
            for batch in range(20):
                rows = []
                for n in range(10):
                    order = batch * 10 + n
                    rows.append("insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor) values "
                                "(%d, '%06d', '9', '%d', '1', 'Prato %d', '1', '1', '10')"
                                % (991000 + order, tables[order], 2 + order % 2, order))
                self.rig.handheld_sql(";\n".join(rows))
                time.sleep(0.75)
        finally:
            done.set()
            for thread in threads:
                thread.join()
            for _, link in screens:
                link.restore()

        def cards():
            return self.rig.main_rows("select ID, ESTACAO, PEDIDO, VISTO, SEM_TELA from MONITOR_CARTAO where ID > %d"
                                      % first)
        self.assertTrue(wait_for(lambda: len(cards()) == 200, 60), len(cards()))
        self.assertTrue(wait_for(lambda: all(c[3] != "<null>" or c[4] != "<null>" for c in cards()), 60),
                        [c for c in cards() if c[3] == "<null>" and c[4] == "<null>"])
        on_paper = [(int(c[1]), c[2]) for c in cards() if c[4] != "<null>"]
        self.assertTrue(wait_for(lambda: len(printed_cards(self.sink)) - printed_before >= len(on_paper), 60))
        time.sleep(2)
        printed = collections.Counter(printed_cards(self.sink)[printed_before:])
        self.assertEqual(sorted(printed), sorted(on_paper))
        self.assertEqual(max(printed.values(), default=1), 1, "a card printed twice")
        self.assertTrue(on_paper and len(on_paper) < 200, "some cards printed, the others seen")
        print("\n200 orders: %d seen on a screen only, %d printed (%d of them seen later), 0 printed twice"
              % (sum(c[4] == "<null>" for c in cards()), len(on_paper),
                 sum(c[3] != "<null>" and c[4] != "<null>" for c in cards())))

    # A change the program cannot save (the card is gone from the database
    # behind its back) is undone on the screen that made it, with the notice.
    def test_3_unsaved_change_undone_on_the_screen(self):
        driver, _ = self.screen(3)
        card = self.order("12", "1")
        selector = ".cartao[data-id='%d']" % card
        wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, selector), what="the card on the screen")
        self.rig.main_sql("delete from MONITOR_ITEM where CARTAO = %d;\ndelete from MONITOR_CARTAO where ID = %d"
                          % (card, card))
        driver.execute_script("arguments[0].click()", driver.find_element(By.CSS_SELECTOR, selector + " .cabeca"))
        notice = wait_for(lambda: driver.execute_script(
            "const n = document.getElementById('nao-gravado'); return n && !n.hidden && n.textContent"),
            10, "the notice of a change not saved")
        self.assertIn("Não gravado, toque de novo", notice)
        self.assertIn("cartão %d não existe" % card, notice)
        self.assertNotIn("saindo", driver.find_element(By.CSS_SELECTOR, selector).get_attribute("class"))

    # Key p prints the selected card on the station's backup printer, headed
    # as printed from the screen; the card stays.
    def test_4_card_printed_from_the_screen(self):
        driver, _ = self.screen(3)
        card = self.order("12", "1")
        order = self.card(card)[0]
        selector = ".cartao[data-id='%d']" % card
        wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, selector), what="the card on the screen")
        driver.find_element(By.CSS_SELECTOR, selector + " .sub").click()  # selects it
        ActionChains(driver).send_keys("p").perform()
        printed = lambda: [text for text in self.sink.texts()
                           if "*** IMPRESSO DA TELA ***" in text and re.search(r"PEDIDO {7}:%s\b" % order, text)]
        self.assertTrue(wait_for(lambda: "Na fila da impressora" in driver.find_element(By.ID, "aviso").text, 10))
        self.assertTrue(wait_for(printed, 15), "the card out of the backup printer")
        self.assertIn("Cozinha 3", printed()[0])
        self.assertTrue(driver.find_elements(By.CSS_SELECTOR, selector))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
