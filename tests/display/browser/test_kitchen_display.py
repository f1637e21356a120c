"""The kitchen display in a real browser: two screens (all stations and
station 3) against the real program on a demo installation with private
servers. Run by ctest: test_kitchen_display.py BUILD_DIR SOURCE_DIR."""
import sys
import time
import unittest

from selenium.webdriver.common.by import By

from display_rig import Rig, browser, pair, wait_for

BUILD, SOURCE = sys.argv[1], sys.argv[2]
CARDS = "return [...document.querySelectorAll('.cartao')].map(c => c.dataset.id)"


def card_ids(driver):
    return driver.execute_script(CARDS)


def card_texts(driver):
    return driver.execute_script("return [...document.querySelectorAll('.cartao')].map(c => c.innerText)")


def press(driver, key):
    driver.find_element(By.TAG_NAME, "body").send_keys(key)


class TestKitchenDisplay(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(BUILD, SOURCE)
        try:
            cls.rig.start_program()
            cls.all = browser()
            cls.station = browser()
        except BaseException:
            cls.rig.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        for driver in (cls.all, cls.station):
            driver.quit()
        cls.rig.stop()

    def order(self, table="12", items="2"):
        before = set(card_ids(self.all))
        self.rig.waiter("--table", table, "--slot", "3", "--waiter", "1", "--items", items)
        new = wait_for(lambda: set(card_ids(self.all)) - before, 20)
        self.assertEqual(len(new), 1, "one new card expected, got %s" % new)
        return new.pop()

    def assertSameCards(self):
        wait_for(lambda: card_ids(self.all) == card_ids(self.station))
        self.assertEqual(card_ids(self.all), card_ids(self.station))
        self.assertEqual(len(set(card_ids(self.all))), len(card_ids(self.all)), "a card shown twice")

    def test_1_pairing_refused_then_accepted(self):
        for driver in (self.all, self.station):
            driver.get(self.rig.base + "/cozinha")
            self.assertIn("não foi pareada", driver.page_source)
            driver.get(self.rig.base + "/parear?codigo=errado")
            self.assertIn("não foi pareada", driver.page_source)
            driver.get(self.rig.base + "/cozinha.js")
            self.assertIn("não foi pareada", driver.page_source)
        pair(self.all, self.rig)
        pair(self.station, self.rig, "/cozinha/3")
        self.assertEqual(self.all.current_url, self.rig.base + "/cozinha")
        self.assertTrue(wait_for(lambda: self.station.execute_script(
            "return document.getElementById('conexao').className") == "ligado"))
        health = self.all.execute_script("return fetch('/saude').then(r => r.json())")
        self.assertEqual(health["telas"], 2)
        self.assertIn("relay", health)

    def test_2_card_on_both_item_done_bump_undo_recall(self):
        card = self.order()
        self.assertTrue(wait_for(lambda: card in card_ids(self.station)))
        self.assertSameCards()
        text = card_texts(self.station)[card_ids(self.station).index(card)]
        self.assertIn("Mesa 000012", text)

        # Item started, then done on one screen: em preparo, then struck
        # through on the other.
        for state in ("preparo", "pronto"):
            self.all.find_element(By.CSS_SELECTOR, ".cartao[data-id='%s'] .item" % card).click()
            self.assertTrue(wait_for(lambda: self.station.find_elements(
                By.CSS_SELECTOR, ".cartao[data-id='%s'] .item.%s" % (card, state))))

        # Bump with its number key on one screen: gone from both.
        position = card_ids(self.all).index(card) + 1
        press(self.all, str(position))
        self.assertTrue(wait_for(lambda: card not in card_ids(self.station) and card not in card_ids(self.all)))

        # Undo on the other screen: back on both, once.
        press(self.station, "-")
        self.assertTrue(wait_for(lambda: card in card_ids(self.all) and card in card_ids(self.station)))
        self.assertSameCards()

        # Bump with Enter on the selected card, then recall it from the list.
        self.station.find_element(By.CSS_SELECTOR, ".cartao[data-id='%s'] .sub" % card).click()
        press(self.station, "\ue007")  # Enter
        self.assertTrue(wait_for(lambda: card not in card_ids(self.all)))
        self.all.find_element(By.ID, "recuperar").click()
        line = wait_for(lambda: self.all.find_elements(By.CSS_SELECTOR, "#painel .linha"))
        self.assertTrue(line)
        line[0].click()
        self.assertTrue(wait_for(lambda: card in card_ids(self.all) and card in card_ids(self.station)))
        self.assertSameCards()

    def test_3_timer_colours_with_an_injected_clock(self):
        card = self.order()
        selector = ".cartao[data-id='%s']" % card
        classes = lambda: self.all.find_element(By.CSS_SELECTOR, selector).get_attribute("class")
        self.assertNotIn("amarelo", classes())
        for minutes, colour in ((6, "amarelo"), (11, "vermelho")):
            self.all.execute_script(
                "window.realNow = window.realNow || Date.now.bind(Date);"
                "Date.now = () => window.realNow() + arguments[0] * 60000;", minutes)
            self.assertTrue(wait_for(lambda: colour in classes(), 5), classes())

    def test_4_phone_text_shown_as_text(self):
        name = "<script>window.pwned=1</script>"  # the column holds 35
        self.rig.handheld_sql(
            "insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) values "
            "(990001, '000012', '9', '3', '1', '%s', '1', '1', '10', '<img src=x onerror=pwned=2>')" % name)
        self.assertTrue(wait_for(lambda: any(name in text for text in card_texts(self.station)), 20))
        self.assertTrue(any("<img src=x onerror=pwned=2>" in text for text in card_texts(self.all)))
        for driver in (self.all, self.station):
            self.assertIsNone(driver.execute_script("return window.pwned"))
            self.assertFalse(driver.find_elements(By.CSS_SELECTOR, "#cartoes script, #cartoes img"))

    # The screen's network goes away (its open socket is cut and it cannot
    # come back) while cards arrive and are bumped elsewhere.
    def test_5_reconnect_after_a_dropped_connection(self):
        before = card_ids(self.all)
        offline = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
        self.station.execute_cdp_cmd("Network.enable", {})
        self.station.execute_cdp_cmd("Network.emulateNetworkConditions", offline)  # it cannot come back yet
        self.station.execute_script("link.socket.close()")  # the connection the network loses
        self.assertTrue(wait_for(lambda: self.station.execute_script(
            "return document.getElementById('conexao').textContent") == "Sem conexão", 20))
        self.assertTrue(wait_for(lambda: self.all.execute_script(
            "return document.getElementById('conexao').className") == "ligado"))
        card = self.order()
        press(self.all, str(card_ids(self.all).index(before[0]) + 1))  # bumped while the screen is away
        self.assertTrue(wait_for(lambda: before[0] not in card_ids(self.all)))
        self.station.execute_cdp_cmd("Network.emulateNetworkConditions", dict(offline, offline=False))
        self.assertTrue(wait_for(lambda: card in card_ids(self.station) and before[0] not in card_ids(self.station)))
        self.assertSameCards()

    def test_6_reconnect_after_a_program_restart(self):
        shown = card_ids(self.all)
        self.rig.stop_program()
        for driver in (self.all, self.station):
            self.assertTrue(wait_for(lambda: driver.execute_script(
                "return document.getElementById('conexao').textContent") == "Sem conexão"))
        self.rig.waiter("--table", "12", "--slot", "3", "--waiter", "1", "--items", "1")  # relayed after the start
        self.rig.start_program()
        self.assertTrue(wait_for(lambda: len(card_ids(self.all)) == len(shown) + 1, 30), card_ids(self.all))
        self.assertEqual(card_ids(self.all)[:len(shown)], shown)
        self.assertSameCards()
        self.all.refresh()  # a reload loses nothing either
        self.assertTrue(wait_for(lambda: len(card_ids(self.all)) == len(shown) + 1))
        self.assertSameCards()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
