"""The pass board in a real browser: a kitchen screen and two pass boards
against the real program on a demo installation with private servers.
Run by ctest: test_pass_board.py BUILD_DIR SOURCE_DIR."""
import re
import sys
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.common.exceptions import StaleElementReferenceException
from selenium.webdriver.common.by import By

from display_rig import Rig, browser, connected, disconnected, pair, wait_for

BUILD, SOURCE = sys.argv[1], sys.argv[2]
TIMES = ("select c.ID, c.CRIADO, c.MOSTRADO, c.PRONTO, c.BAIXADO, c.ENTREGUE, "
         "(select cast(list(i.PRONTO, ',') as varchar(500)) from MONITOR_ITEM i where i.CARTAO = c.ID) "
         "from MONITOR_CARTAO c order by c.ID")


def stamped(*values):
    """Each value a timestamp as isql prints it."""
    return all(re.fullmatch(r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d+", value) for value in values)


def card_ids(driver):
    return driver.execute_script("return [...document.querySelectorAll('.cartao')].map(c => c.dataset.id)")


def board(driver):
    """The orders shown: their cards' ids, as the tiles carry them."""
    return driver.execute_script("return [...document.querySelectorAll('.pedido')].map(p => p.dataset.cartoes)")


def board_texts(driver):
    return driver.execute_script("return [...document.querySelectorAll('.pedido')].map(p => p.innerText)")


def press(driver, key):
    """A key on whatever has the focus, as a bump bar sends it."""
    ActionChains(driver).send_keys(key).perform()


def click(driver, selector, index=0):
    """A tap on the element; pages redraw what changed, so an element found
    may be replaced before the tap lands: tapped again, found anew."""
    def attempt():
        try:
            driver.find_elements(By.CSS_SELECTOR, selector)[index].click()
            return True
        except (StaleElementReferenceException, IndexError):
            return False
    wait_for(attempt, 10, "something to tap at " + selector)


def tap(driver, card):
    """A tap on the order holding this card."""
    click(driver, ".pedido[data-cartoes='%s']" % card)


class TestPassBoard(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.rig = Rig(BUILD, SOURCE)
        cls.drivers = []
        try:
            cls.rig.start_program()
            cls.kitchen, cls.first, cls.second = cls.drivers = [browser() for _ in range(3)]
            pair(cls.kitchen, cls.rig)
            for driver in (cls.first, cls.second):
                pair(driver, cls.rig, "/pronto")
        except BaseException:
            for driver in cls.drivers:
                driver.quit()
            cls.rig.stop()
            raise

    @classmethod
    def tearDownClass(cls):
        for driver in cls.drivers:
            driver.quit()
        cls.rig.stop()

    def setUp(self):
        # Each test starts from connected screens, every board empty and no
        # card open in the kitchen, whatever ran before it.
        for driver in self.drivers:
            connected(driver)
        # Cards left open are delivered first, then bumped: they never reach
        # a board. Orders left on the boards are delivered.
        left = [int(card) for card in card_ids(self.kitchen)]
        if left:
            self.first.execute_script("socket.send(JSON.stringify({acao: Action.deliver, cartoes: arguments[0]}))",
                                      left)
            wait_for(lambda: self.rig.main_rows("select count(*) from MONITOR_CARTAO where ENTREGUE is null and ID in "
                                                "(%s)" % ",".join(map(str, left))) == [("0",)],
                     what="the cards left open delivered", step=0.25)
            self.kitchen.execute_script("for (const id of cards.keys()) send({acao: Action.bump, id})")
            wait_for(lambda: card_ids(self.kitchen) == [], what="the kitchen screen cleared")
        self.first.execute_script(
            "for (const o of orders) socket.send(JSON.stringify({acao: Action.deliver, cartoes: o.cartoes}))")
        wait_for(lambda: board(self.first) == [] and board(self.second) == [], what="both boards empty")

    def order(self, table="12", waiter="1", items="2"):
        """A phone's order for kitchen 3: its card id once on the kitchen screen."""
        before = set(card_ids(self.kitchen))
        self.rig.waiter("--table", table, "--slot", "3", "--waiter", waiter, "--items", items)
        new = wait_for(lambda: set(card_ids(self.kitchen)) - before, 20, "the phone's order on the kitchen screen")
        self.assertEqual(len(new), 1, "one new card expected, got %s" % new)
        return new.pop()

    def done(self, card, item):
        """Two taps: em preparo, then done."""
        line = ".cartao[data-id='%s'] .item" % card
        click(self.kitchen, line, item)
        wait_for(lambda: self.kitchen.execute_script(
            "return document.querySelectorAll(arguments[0])[arguments[1]]?.classList.contains('preparo')", line, item),
            what="the item em preparo")
        click(self.kitchen, line, item)

    def bump(self, card):
        self.kitchen.execute_script("send({acao: Action.bump, id: Number(arguments[0])})", card)

    def on_both(self, card, shown=True):
        return wait_for(lambda: all((card in board(d)) == shown for d in (self.first, self.second)), 10,
                        "card %s %s both boards" % (card, "on" if shown else "off"))

    def test_1_pairing(self):
        stranger = browser()
        try:
            stranger.get(self.rig.base + "/pronto")
            self.assertIn("não foi pareada", stranger.page_source)
            pair(stranger, self.rig, "/pronto")
            self.assertEqual(board(stranger), [])
            self.assertTrue(stranger.find_element(By.ID, "vazio").is_displayed())
        finally:
            stranger.quit()

    def test_2_fills_and_empties_on_both_boards(self):
        # Tones played, counted; the chime is off until "Som" is tapped.
        for driver in (self.first, self.second):
            driver.execute_script(
                "window.tones = 0; const make = AudioContext.prototype.createOscillator;"
                "AudioContext.prototype.createOscillator = function () { tones++; return make.call(this); };")
            self.assertEqual(driver.find_element(By.ID, "som").get_attribute("aria-pressed"), "false")
        self.first.execute_script("localStorage.removeItem('pronto.som'); chime = false; showChime()")
        self.second.execute_script("localStorage.removeItem('pronto.som'); chime = false; showChime()")
        self.first.find_element(By.ID, "som").click()
        self.assertEqual(self.first.find_element(By.ID, "som").text, "Som: ligado")
        self.assertEqual(self.first.execute_script("return tones"), 2)  # the chime, heard as it is chosen
        card = self.order()
        other = self.order(items="1")
        self.assertEqual(board(self.first), [])
        self.done(card, 0)
        wait_for(lambda: self.kitchen.find_elements(By.CSS_SELECTOR, ".cartao[data-id='%s'] .item.pronto" % card),
                 what="the first item done")
        # One item left: not ready. The other order, bumped after, reaches
        # the boards after anything the item could have sent them.
        self.bump(other)
        self.assertTrue(self.on_both(other))
        self.assertNotIn(card, board(self.first) + board(self.second))
        tap(self.first, other)
        self.assertTrue(self.on_both(other, False))
        self.done(card, 1)  # the last item done: ready on both boards
        self.assertTrue(self.on_both(card))
        text = board_texts(self.second)[board(self.second).index(card)]
        self.assertIn("Mesa 000012", text)
        self.assertIn("JOAO", text)
        self.assertIn("0 min", text)
        self.assertEqual(self.first.execute_script("return tones"), 6)  # the other order rang too
        self.assertEqual(self.second.execute_script("return tones"), 0)
        # A tap on one board delivers it: gone from both.
        tap(self.first, card)
        self.assertTrue(self.on_both(card, False))
        self.assertTrue(self.first.find_element(By.ID, "vazio").is_displayed())
        delivered = [row for row in self.rig.main_rows(TIMES) if row[0] == card][0]
        self.assertTrue(stamped(*delivered[1:3], delivered[5]), delivered)

    def test_3_keys_and_recall(self):
        first, second = self.order(), self.order(table="12", items="1")
        self.bump(first)
        self.bump(second)
        self.assertTrue(self.on_both(first) and self.on_both(second))
        # A recalled card is not ready any more.
        self.kitchen.execute_script("send({acao: Action.undoBump})")
        self.assertTrue(self.on_both(second, False))
        self.assertIn(first, board(self.second))
        self.bump(second)
        self.assertTrue(self.on_both(second))
        # Arrows move, Enter delivers the focused order, space the next.
        press(self.second, "\ue014")  # ArrowRight: the first order
        focused = self.second.execute_script("return document.activeElement.dataset.cartoes")
        self.assertEqual(focused, board(self.second)[0])
        press(self.second, "\ue007")  # Enter
        self.assertTrue(self.on_both(focused, False))
        left = board(self.second)
        self.assertEqual(self.second.execute_script("return document.activeElement.dataset.cartoes"), left[0])
        press(self.second, " ")
        wait_for(lambda: board(self.first) == [] and board(self.second) == [], what="both boards empty")

    def test_4_waiters_board(self):
        self.second.get(self.rig.base + "/pronto?garcom=2")
        connected(self.second)
        joao, maria = self.order(table="12", waiter="1", items="1"), self.order(table="15", waiter="2", items="1")
        self.bump(joao)
        self.bump(maria)
        wait_for(lambda: sorted(board(self.first)) == sorted([joao, maria]), what="both orders on the whole board")
        wait_for(lambda: board(self.second) == [maria], what="only Maria's order on her board")
        self.assertIn("MARIA", self.second.find_element(By.ID, "titulo").text)
        # On a phone's width the order spans the screen.
        self.second.set_window_size(400, 800)
        try:
            wait_for(lambda: self.second.execute_script(
                "return document.querySelector('.pedido').offsetWidth >= 0.9 * document.documentElement.clientWidth"),
                what="the order across a phone's width")
            tap(self.second, maria)
            tap(self.first, joao)
            wait_for(lambda: board(self.first) == [] and board(self.second) == [], what="both boards empty")
        finally:
            self.second.set_window_size(1280, 900)
            self.second.get(self.rig.base + "/pronto")
            connected(self.second)

    def test_5_phone_text_shown_as_text(self):
        name = "<img src=x onerror=pwned=1>"
        before = set(card_ids(self.kitchen))
        self.rig.handheld_sql(
            "insert into mesa (id, mesa, cozinha, imp, vend, nomep, quant, codigo, valor, texto) values "
            "(990101, '000012', '9', '3', '1', '%s', '1', '1', '10', '')" % name)
        card = wait_for(lambda: set(card_ids(self.kitchen)) - before, 20, "the phone's order on the kitchen screen").pop()
        self.bump(card)
        self.assertTrue(self.on_both(card))
        for driver in (self.first, self.second):
            self.assertTrue(any(name in text for text in board_texts(driver)))
            self.assertFalse(driver.find_elements(By.CSS_SELECTOR, "#pedidos img, #pedidos script"))
            self.assertIsNone(driver.execute_script("return window.pwned"))
        tap(self.first, card)
        self.assertTrue(self.on_both(card, False))

    # Every time written before a restart is there after it; a ready order
    # comes back to the boards with the same time.
    def test_6_times_survive_a_restart(self):
        delivered, ready = self.order(items="1"), self.order(items="1")
        self.bump(delivered)
        self.done(ready, 0)
        self.assertTrue(self.on_both(delivered) and self.on_both(ready))
        tap(self.first, delivered)
        self.assertTrue(self.on_both(delivered, False))
        shown = self.first.execute_script("return orders.map(o => [o.cartoes.join(','), o.pronto])")
        before = self.rig.main_rows(TIMES)
        rows = {row[0]: row for row in before}
        self.assertTrue(stamped(*rows[delivered][1:3], *rows[delivered][4:6]), rows[delivered])
        self.assertEqual(rows[delivered][3], "<null>")  # bumped with its item not done
        self.assertTrue(stamped(*rows[ready][1:4], rows[ready][6]), rows[ready])
        self.rig.stop_program()
        for driver in (self.first, self.second):
            disconnected(driver)
        self.rig.start_program()
        connected(self.first, 30)
        wait_for(lambda: self.first.execute_script("return orders.map(o => [o.cartoes.join(','), o.pronto])") == shown,
                 what="the same orders with the same times after the restart")
        self.assertEqual(self.rig.main_rows(TIMES), before)
        self.first.refresh()
        wait_for(lambda: board(self.first) == [s[0] for s in shown], what="the same orders after a reload")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
