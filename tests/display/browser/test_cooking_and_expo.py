"""The kitchen's working states in real browsers against the real program:
items em preparo shared by two screens and kept across a restart, allergy
cards that wait for "Ciente", rushed cards, the expo following an order over
two stations to delivery, ready-time estimates from the kitchen's history on
the expo and a waiter's phone, and the small things (cards continued,
recall by keys, header on a phone). Kitchens 1, 2 and 3 are on the display.
Run by ctest: test_cooking_and_expo.py BUILD_DIR SOURCE_DIR.
VANTRO_DISPLAY_SCREENSHOTS=DIR saves pictures of a kitchen screen with an
allergy card and of the expo there (docs/kitchen-allergy.png, docs/expo.png)."""
import datetime
import os
import sys
import time
import unittest

from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

from display_rig import Rig, browser, connected, pair, wait_for

BUILD, SOURCE = sys.argv[1], sys.argv[2]
HISTORY_MINUTES = 10  # Moqueca at kitchen 2, six times in the last days
PICTURES = os.environ.get("VANTRO_DISPLAY_SCREENSHOTS")


def picture(driver, name):
    if PICTURES:
        driver.save_screenshot(os.path.join(PICTURES, name))


def card_ids(driver):
    return driver.execute_script("return [...document.querySelectorAll('.cartao')].map(c => c.dataset.id)")


def card(driver, card_id):
    return ".cartao[data-id='%s']" % card_id


def classes(driver, selector):
    return driver.execute_script("return [...document.querySelectorAll(arguments[0])].map(n => n.className)",
                                 selector)


def expo_orders(driver):
    """Each order on the expo: its cards, whether green, its stations' chips."""
    return driver.execute_script(
        "return [...document.querySelectorAll('#pedidos .pedido')].map(p => [p.dataset.cartoes,"
        " p.classList.contains('pronto'), [...p.querySelectorAll('.estacao')].map(e => e.textContent),"
        " p.querySelector('.estimativa').textContent])")


def press(driver, key):
    ActionChains(driver).send_keys(key).perform()


def tap(driver, selector):
    """Pages redraw what changed: an element found may be replaced before
    the tap lands; tapped again, found anew."""
    def attempt():
        try:
            driver.find_element(By.CSS_SELECTOR, selector).click()
            return True
        except (StaleElementReferenceException, IndexError, Exception):
            return False
    assert wait_for(attempt, 10), "nothing to tap at " + selector


def hold(driver, selector):
    """A long press: the finger stays down past the display's 600 ms."""
    ActionChains(driver).click_and_hold(driver.find_element(By.CSS_SELECTOR, selector)).pause(0.9).release().perform()


def stamp(moment):
    return "'%s'" % moment.strftime("%Y-%m-%d %H:%M:%S")


class TestCookingAndExpo(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(BUILD, SOURCE)
        cls.drivers = []
        try:
            # Kitchens 1 and 2 on the display as well (kitchen 3 is already).
            settings = os.path.join(cls.rig.root, "bares", "ImpPalm.INI")
            with open(settings, newline="", encoding="cp1252") as file:
                lines = file.read().split("\r\n")
            lines[1] = lines[4] = "Monitor Cozinha"
            with open(settings, "w", newline="", encoding="cp1252") as file:
                file.write("\r\n".join(lines))
            cls.rig.start_program()  # makes the display's tables
            cls.rig.main_rows(cls.history())
            cls.rig.stop_program()
            cls.rig.start_program()  # reads the estimates' history at its start
            cls.all, cls.three, cls.expo, cls.phone = cls.drivers = [browser() for _ in range(4)]
            pair(cls.all, cls.rig)
            pair(cls.three, cls.rig, "/cozinha/3")
            pair(cls.expo, cls.rig, "/expo")
            pair(cls.phone, cls.rig, "/pronto?garcom=1")
        except BaseException:
            for driver in cls.drivers:
                driver.quit()
            cls.rig.stop()
            raise

    def setUp(self):
        # Each test starts from connected screens, no card open and nothing
        # on the expo, whatever ran before it.
        for driver in self.drivers:
            connected(driver)
        self.all.execute_script(
            "for (const card of cards.values()) {"
            "  if (card.alergias && !card.ciente) send({acao: Action.acknowledge, id: card.id});"
            "  send({acao: Action.bump, id: card.id}); }")
        self.expo.execute_script("for (const o of orders) send({acao: Action.deliver, cartoes: o.cartoes})")
        wait_for(lambda: not card_ids(self.all) and not card_ids(self.three) and not expo_orders(self.expo),
                 what="the screens and the expo cleared")

    @classmethod
    def tearDownClass(cls):
        for driver in cls.drivers:
            driver.quit()
        cls.rig.stop()

    @staticmethod
    def history():
        """Six Moquecas done at kitchen 2 in the last days, each in 10 minutes."""
        lines = []
        for n in range(6):
            relayed = datetime.datetime.now().replace(microsecond=0) - datetime.timedelta(days=n + 1)
            done = relayed + datetime.timedelta(minutes=HISTORY_MINUTES)
            lines.append("insert into MONITOR_CARTAO (ID, PEDIDO, MESA, GARCOM, ESTACAO, CRIADO, ESTADO, SEQ, PRONTO, "
                         "BAIXADO, ENTREGUE) values (%d, '%d', '000099', 'ANA', 2, %s, 'baixado', %d, %s, %s, %s);"
                         % (900000 + n, n, stamp(relayed), n + 1, stamp(done), stamp(done), stamp(done)))
            lines.append("insert into MONITOR_ITEM (CARTAO, POSICAO, QUANT, PRODUTO, ESTADO, PRONTO) values "
                         "(%d, 1, '1', 'Moqueca', 'pronto', %s);" % (900000 + n, stamp(done)))
        return "\n".join(lines) + "\nselect 1 from rdb$database"

    def order(self, slot="3", items="2", table="12", driver=None):
        """A phone's order; its card's id once on the screen showing every kitchen."""
        before = set(card_ids(self.all))
        self.rig.waiter("--table", table, "--slot", slot, "--waiter", "1", "--items", items)
        new = wait_for(lambda: set(card_ids(self.all)) - before, 20)
        self.assertEqual(len(new), 1 if slot != "5" else 2, "new cards: %s" % new)
        return sorted(new, key=int)

    def phone_order(self, item_id, slot, product, note):
        """An item as a phone writes it, with its note."""
        before = set(card_ids(self.all))
        self.rig.handheld_sql(
            "insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) values "
            "(%d, '000012', '9', '%s', '1', '%s', '1', '1', '10', '%s')" % (item_id, slot, product, note))
        new = wait_for(lambda: set(card_ids(self.all)) - before, 20)
        self.assertEqual(len(new), 1)
        return new.pop()

    def select(self, driver, card_id):
        tap(driver, card(driver, card_id) + " .sub")
        self.assertTrue(wait_for(lambda: "selecionado" in classes(driver, card(driver, card_id))[0]))

    def item_states(self, driver, card_id):
        return driver.execute_script(
            "return [...document.querySelectorAll(arguments[0] + ' .item')].map(i => i.className)",
            card(driver, card_id))

    def test_1_cooking_state_shared_and_kept_across_a_restart(self):
        (first,) = self.order()
        self.assertTrue(wait_for(lambda: first in card_ids(self.three)))
        # s starts the selected card's items: em preparo on the other screen.
        self.select(self.all, first)
        press(self.all, "s")
        self.assertTrue(wait_for(lambda: self.item_states(self.three, first) == ["item preparo"] * 2))
        # A tap finishes an item; a long press on the other screen takes it back.
        tap(self.three, card(self.three, first) + " .item")
        self.assertTrue(wait_for(lambda: self.item_states(self.all, first) == ["item pronto", "item preparo"]))
        hold(self.all, card(self.all, first) + " .item.pronto")
        self.assertTrue(wait_for(lambda: self.item_states(self.three, first) == ["item preparo"] * 2))
        tap(self.all, card(self.all, first) + " .item:nth-child(2)")
        self.assertTrue(wait_for(lambda: self.item_states(self.three, first) == ["item preparo", "item pronto"]))
        rows = self.rig.main_rows("select ESTADO, INICIO, PRONTO from MONITOR_ITEM where CARTAO = %s "
                                  "order by POSICAO" % first)
        self.assertEqual([row[0] for row in rows], ["preparo", "pronto"])
        self.assertNotIn("<null>", rows[0][1] + rows[1][1] + rows[1][2])

        # A restart loses nothing: both screens come back with the same states.
        self.rig.stop_program()
        self.rig.start_program()
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: driver.execute_script(
                "return document.getElementById('conexao').className") == "ligado", 30))
        self.all.refresh()
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: self.item_states(driver, first) == ["item preparo", "item pronto"]))
        self.assertEqual(self.rig.main_rows("select ESTADO, INICIO, PRONTO from MONITOR_ITEM where CARTAO = %s "
                                            "order by POSICAO" % first), rows)

    def test_2_estimates_from_the_history(self):
        # The banner of orders made ready before tapped away; the phone's vibrator noted.
        self.phone.execute_script("document.getElementById('chamada').click();"
                                  "window.vibrated = []; navigator.vibrate = (p) => { vibrated.push(p); return true; }")
        moqueca = self.phone_order(991001, "2", "Moqueca", "")
        estimate = "~%d min" % HISTORY_MINUTES
        line = lambda: [o for o in expo_orders(self.expo) if o[0] == moqueca]
        self.assertTrue(wait_for(lambda: line() and line()[0][3] == estimate), expo_orders(self.expo))
        # On the waiter's phone, among the orders still cooking.
        self.assertTrue(wait_for(lambda: estimate in self.phone.find_element(By.ID, "em-preparo").text))
        # A kitchen without history: no estimate at all.
        other = self.phone_order(991002, "1", "Pastel", "")
        self.assertTrue(wait_for(lambda: any(o[0] == other for o in expo_orders(self.expo))))
        self.assertEqual([o[3] for o in expo_orders(self.expo) if o[0] == other], [""])
        # Ready: the phone vibrates and keeps a banner until tapped.
        self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", moqueca)
        banner = lambda: self.phone.find_element(By.ID, "chamada")
        wait_for(lambda: self.phone.execute_script("return vibrated.length") == 1, what="the phone to vibrate once")
        self.assertTrue(banner().is_displayed())
        self.assertIn("Mesa 000012", banner().text)
        time.sleep(0.5)
        self.assertTrue(banner().is_displayed())
        banner().click()
        self.assertFalse(banner().is_displayed())
        for card_id in (moqueca, other):
            self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", card_id)
        tap(self.expo, ".pedido[data-cartoes='%s']" % moqueca)
        tap(self.expo, ".pedido[data-cartoes='%s']" % other)
        self.assertTrue(wait_for(lambda: not [o for o in expo_orders(self.expo) if o[0] in (moqueca, other)]))

    def test_3_allergy_card_waits_for_ciente(self):
        alert = self.phone_order(991003, "3", "Risoto", "sem LEITE, alergico")
        band = card(self.three, alert) + " .alergia"
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: driver.find_elements(By.CSS_SELECTOR, band)))
            self.assertEqual(driver.find_element(By.CSS_SELECTOR, band + " .palavras").text,
                             "ALERGIA: alérgico, leite")
        picture(self.three, "kitchen-allergy.png")
        # Every way to bump it: refused, on the screen and by the program.
        tap(self.three, card(self.three, alert) + " .cabeca")
        self.select(self.three, alert)
        press(self.three, "\ue007")  # Enter
        press(self.three, str(card_ids(self.three).index(alert) + 1))
        self.assertTrue(wait_for(lambda: "Ciente" in self.three.find_element(By.ID, "aviso").text))
        self.three.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", alert)
        self.assertTrue(wait_for(lambda: "Ciente" in self.three.execute_script(
            "const notice = document.getElementById('nao-gravado'); return notice ? notice.textContent : ''")))
        time.sleep(0.5)
        for driver in (self.all, self.three):
            self.assertIn(alert, card_ids(driver))
        self.assertEqual(self.rig.main_rows("select ESTADO, CIENTE from MONITOR_CARTAO where ID = %s" % alert),
                         [("novo", "<null>")])
        # "Ciente" on one screen is seen on the other; the bump then goes.
        tap(self.three, band + " .ciente")
        self.assertTrue(wait_for(lambda: self.all.find_elements(By.CSS_SELECTOR, band + " .visto")))
        self.assertFalse(self.all.find_elements(By.CSS_SELECTOR, band + " .ciente"))
        tap(self.all, card(self.all, alert) + " .cabeca")
        self.assertTrue(wait_for(lambda: alert not in card_ids(self.all) and alert not in card_ids(self.three)))
        ((acknowledged, bumped),) = self.rig.main_rows("select CIENTE, BAIXADO from MONITOR_CARTAO where ID = %s"
                                                       % alert)
        self.assertLess(acknowledged, bumped)

    def test_4_rushed_order_first_on_both_screens_and_the_expo(self):
        (older,), (newer,) = self.order(items="1"), self.order(items="1", table="15")
        position = lambda driver, card_id: card_ids(driver).index(card_id)
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: newer in card_ids(driver)))
            self.assertLess(position(driver, older), position(driver, newer))
        hold(self.three, card(self.three, newer) + " .cabeca")  # a long press on its header
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: card_ids(driver)[0] == newer), card_ids(driver))
            self.assertIn("urgente", classes(driver, card(driver, newer))[0])
        self.assertTrue(wait_for(lambda: expo_orders(self.expo)[0][0] == newer), expo_orders(self.expo))
        # Undone with * on the other screen: back in arrival order.
        self.select(self.all, newer)
        press(self.all, "*")
        for driver in (self.all, self.three):
            self.assertTrue(wait_for(lambda: position(driver, older) < position(driver, newer)))
        self.assertEqual(self.rig.main_rows("select URGENTE from MONITOR_CARTAO where ID = %s" % newer),
                         [("<null>",)])
        for card_id in (older, newer):
            self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", card_id)

    def test_5_expo_follows_an_order_over_two_stations(self):
        one, two = self.order(slot="5", items="1", table="15")
        key = "%s,%s" % (one, two)
        order = lambda: [o for o in expo_orders(self.expo) if o[0] == key]
        self.assertTrue(wait_for(lambda: order() and order()[0][2] == ["Cozinha 1: aguardando",
                                                                        "Cozinha 2: aguardando"]), expo_orders(self.expo))
        self.select(self.all, one)
        press(self.all, "s")
        self.assertTrue(wait_for(lambda: order()[0][2][0] == "Cozinha 1: em preparo"))
        tap(self.all, card(self.all, one) + " .item")
        self.assertTrue(wait_for(lambda: order()[0][2][0] == "Cozinha 1: pronto"))
        self.assertFalse(order()[0][1])  # kitchen 2 has not started
        picture(self.expo, "expo.png")
        self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", two)
        self.assertTrue(wait_for(lambda: order()[0][1] and order()[0][2] == ["Cozinha 1: pronto",
                                                                             "Cozinha 2: baixado"]))
        # Enter on the focused order delivers it: gone from the expo, both cards delivered.
        self.expo.execute_script("document.querySelector(\"[data-cartoes='%s']\").focus()" % key)
        press(self.expo, "\ue007")
        self.assertTrue(wait_for(lambda: not order()))
        delivered = self.rig.main_rows("select ENTREGUE from MONITOR_CARTAO where ID in (%s)" % key)
        self.assertEqual(len(delivered), 2)
        self.assertNotIn(("<null>",), delivered)
        self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", one)

    def test_6_small_things(self):
        # The header shows the station's load.
        self.assertTrue(wait_for(lambda: "cartõ" in self.three.find_element(By.ID, "carga").text or
                                 "cartão" in self.three.find_element(By.ID, "carga").text))
        # A card taller than the screen goes on under "(continua)", nothing cut.
        self.three.set_window_size(1280, 500)
        (long_card,) = self.order(items="14", table="15")
        parts = lambda: self.three.find_elements(By.CSS_SELECTOR, ".continuacao")
        self.assertTrue(wait_for(lambda: parts()))
        self.assertTrue(parts()[0].text.startswith("(continua) Mesa 000015"))
        shown = self.three.execute_script(
            "return [...document.querySelectorAll(arguments[0] + ' .item, .continuacao .item')].length",
            card(self.three, long_card))
        self.assertEqual(shown, 14)
        bottoms = self.three.execute_script(
            "return [...document.querySelectorAll('.cartao, .continuacao')].map(n => n.getBoundingClientRect().bottom)")
        self.assertLessEqual(max(bottoms), self.three.execute_script("return window.innerHeight"))
        self.three.set_window_size(1280, 900)
        # Recall by keys: the list opens on the newest bumped; arrows and Enter.
        (first,), (second,) = self.order(items="1"), self.order(items="1", table="15")
        for card_id in (long_card, first, second):
            self.all.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", card_id)
        self.assertTrue(wait_for(lambda: second not in card_ids(self.three)))
        tap(self.three, "#recuperar")
        self.assertTrue(wait_for(lambda: len(self.three.find_elements(By.CSS_SELECTOR, "#painel .linha")) >= 2))
        press(self.three, "\ue015")  # ArrowDown: the one bumped before the newest
        press(self.three, "\ue007")  # Enter
        self.assertTrue(wait_for(lambda: first in card_ids(self.three) and first in card_ids(self.all)))
        self.assertNotIn(second, card_ids(self.three))
        # On a phone's width the header wraps instead of running off it.
        self.three.set_window_size(400, 800)
        self.assertTrue(wait_for(lambda: self.three.execute_script(
            "const h = document.querySelector('header');"
            "return h.scrollWidth <= h.clientWidth && document.documentElement.scrollWidth <= window.innerWidth")))
        self.three.set_window_size(1280, 900)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
