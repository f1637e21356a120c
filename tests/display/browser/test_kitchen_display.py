"""The kitchen display in a real browser: two screens (all stations and
station 3) against the real program on a demo installation with private
servers. Run by ctest: test_kitchen_display.py BUILD_DIR SOURCE_DIR."""
import sys
import unittest

from selenium.webdriver.common.by import By

from display_rig import Rig, browser, connected, disconnected, pair, wait_for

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
        cls.all = cls.station = None
        try:
            cls.rig.start_program()
            cls.all = browser()
            cls.station = browser()
            pair(cls.all, cls.rig)
            pair(cls.station, cls.rig, "/cozinha/3")
        except BaseException:
            for driver in (cls.all, cls.station):
                if driver:
                    driver.quit()
            cls.rig.stop()
            raise

    def setUp(self):
        # Each test starts from two connected screens with no card open,
        # whatever ran before it.
        for driver in (self.all, self.station):
            connected(driver)
        self.all.execute_script("for (const id of cards.keys()) send({acao: Action.bump, id})")
        wait_for(lambda: card_ids(self.all) == [] and card_ids(self.station) == [], what="both screens cleared")

    @classmethod
    def tearDownClass(cls):
        for driver in (cls.all, cls.station):
            driver.quit()
        cls.rig.stop()

    def order(self, table="12", items="2"):
        before = set(card_ids(self.all))
        self.rig.waiter("--table", table, "--slot", "3", "--waiter", "1", "--items", items)
        new = wait_for(lambda: set(card_ids(self.all)) - before, 20, "the phone's order on the screen")
        self.assertEqual(len(new), 1, "one new card expected, got %s" % new)
        return new.pop()

    def assertSameCards(self):
        wait_for(lambda: card_ids(self.all) == card_ids(self.station), what="both screens to show the same cards")
        self.assertEqual(len(set(card_ids(self.all))), len(card_ids(self.all)), "a card shown twice")

    def test_1_pairing_refused_then_accepted(self):
        stranger = browser()
        try:
            stranger.get(self.rig.base + "/cozinha")
            self.assertIn("não foi pareada", stranger.page_source)
            stranger.get(self.rig.base + "/parear?codigo=errado")
            self.assertIn("não foi pareada", stranger.page_source)
            stranger.get(self.rig.base + "/cozinha.js")
            self.assertIn("não foi pareada", stranger.page_source)
            pair(stranger, self.rig)
            self.assertEqual(stranger.current_url, self.rig.base + "/cozinha")
            health = stranger.execute_script("return fetch('/saude').then(r => r.json())")
            self.assertEqual(health["telas"], 3)
            self.assertIn("relay", health)
        finally:
            stranger.quit()

    def test_2_card_on_both_item_done_bump_undo_recall(self):
        card = self.order()
        wait_for(lambda: card in card_ids(self.station), what="the card on the station's screen")
        self.assertSameCards()
        text = card_texts(self.station)[card_ids(self.station).index(card)]
        self.assertIn("Mesa 000012", text)

        # Item started, then done on one screen: em preparo, then struck
        # through on the other.
        for state, seen in (("preparo", "em preparo"), ("pronto", "struck through")):
            self.all.find_element(By.CSS_SELECTOR, ".cartao[data-id='%s'] .item" % card).click()
            wait_for(lambda: self.station.find_elements(By.CSS_SELECTOR, ".cartao[data-id='%s'] .item.%s"
                                                        % (card, state)),
                     what="the item %s on the other screen" % seen)

        # Bump with its number key on one screen: gone from both.
        position = card_ids(self.all).index(card) + 1
        press(self.all, str(position))
        wait_for(lambda: card not in card_ids(self.station) and card not in card_ids(self.all),
                 what="the bumped card gone from both screens")

        # Undo on the other screen: back on both, once.
        press(self.station, "-")
        wait_for(lambda: card in card_ids(self.all) and card in card_ids(self.station),
                 what="the card back on both screens after the undo")
        self.assertSameCards()

        # Bump with Enter on the selected card, then recall it from the list.
        self.station.find_element(By.CSS_SELECTOR, ".cartao[data-id='%s'] .sub" % card).click()
        press(self.station, "\ue007")  # Enter
        wait_for(lambda: card not in card_ids(self.all), what="the card bumped with Enter gone")
        self.all.find_element(By.ID, "recuperar").click()
        line = wait_for(lambda: self.all.find_elements(By.CSS_SELECTOR, "#painel .linha"),
                        what="the list of bumped cards")
        line[0].click()
        wait_for(lambda: card in card_ids(self.all) and card in card_ids(self.station),
                 what="the recalled card back on both screens")
        self.assertSameCards()

    def test_3_timer_colours_with_an_injected_clock(self):
        card = self.order()
        selector = ".cartao[data-id='%s']" % card
        classes = lambda: self.all.find_element(By.CSS_SELECTOR, selector).get_attribute("class")
        self.assertNotIn("amarelo", classes())
        try:
            for minutes, colour in ((6, "amarelo"), (11, "vermelho")):
                self.all.execute_script(
                    "window.realNow = window.realNow || Date.now.bind(Date);"
                    "Date.now = () => window.realNow() + arguments[0] * 60000;", minutes)
                wait_for(lambda: colour in classes(), 5, "the card %s after %d minutes" % (colour, minutes))
        finally:
            self.all.execute_script("if (window.realNow) Date.now = window.realNow;")  # the screen's own clock again

    def test_4_phone_text_shown_as_text(self):
        name = "<script>window.pwned=1</script>"  # the column holds 35
        self.rig.handheld_sql(
            "insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) values "
            "(990001, '000012', '9', '3', '1', '%s', '1', '1', '10', '<img src=x onerror=pwned=2>')" % name)
        wait_for(lambda: any(name in text for text in card_texts(self.station)), 20, "the phone's text on the screen")
        self.assertTrue(any("<img src=x onerror=pwned=2>" in text for text in card_texts(self.all)))
        for driver in (self.all, self.station):
            self.assertIsNone(driver.execute_script("return window.pwned"))
            self.assertFalse(driver.find_elements(By.CSS_SELECTOR, "#cartoes script, #cartoes img"))

    # The screen's network goes away (its open socket is cut and it cannot
    # come back) while cards arrive and are bumped elsewhere.
    def test_5_reconnect_after_a_dropped_connection(self):
        bumped = self.order()  # to be bumped while the screen is away
        offline = {"offline": True, "latency": 0, "downloadThroughput": -1, "uploadThroughput": -1}
        self.station.execute_cdp_cmd("Network.enable", {})
        self.station.execute_cdp_cmd("Network.emulateNetworkConditions", offline)  # it cannot come back yet
        try:
            self.station.execute_script("socket.close()")  # the connection the network loses
            disconnected(self.station, 20)
            connected(self.all)
            card = self.order()
            press(self.all, str(card_ids(self.all).index(bumped) + 1))
            wait_for(lambda: bumped not in card_ids(self.all), what="the card bumped on the other screen")
        finally:
            self.station.execute_cdp_cmd("Network.emulateNetworkConditions", dict(offline, offline=False))
        wait_for(lambda: card in card_ids(self.station) and bumped not in card_ids(self.station),
                 what="the screen back with what it missed")
        self.assertSameCards()

    def test_6_reconnect_after_a_program_restart(self):
        shown = card_ids(self.all)
        self.rig.stop_program()
        for driver in (self.all, self.station):
            disconnected(driver)
        self.rig.waiter("--table", "12", "--slot", "3", "--waiter", "1", "--items", "1")  # relayed after the start
        self.rig.start_program()
        wait_for(lambda: len(card_ids(self.all)) == len(shown) + 1, 30, "the card relayed while the program was down")
        self.assertEqual(card_ids(self.all)[:len(shown)], shown)
        self.assertSameCards()
        self.all.refresh()  # a reload loses nothing either
        wait_for(lambda: len(card_ids(self.all)) == len(shown) + 1, what="every card again after a reload")
        self.assertSameCards()


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
