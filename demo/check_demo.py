"""The demo's own check (scripts/demo.sh --check): while the demo runs, waits
for what its first minute must show and fails naming what did not come.

    python3 demo/check_demo.py PORT ROOT SECONDS

- /saude answers on the kitchen display's port;
- a card reaches /cozinha in headless Chromium, paired with the demo's code;
- a kitchen ticket and a bill receipt come out of the demo's printer queues
  (ROOT/output/VANTRO_COZINHA.out and VANTRO_CAIXA.out).
"""
import os
import sys
import time
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "display", "browser"))
from display_rig import browser, connected, wait_for  # noqa: E402

PORT, ROOT, SECONDS = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
BASE = "http://127.0.0.1:%d" % PORT
END = time.monotonic() + SECONDS


def left():
    return max(END - time.monotonic(), 1.0)


def answers(path):
    try:
        with urllib.request.urlopen(BASE + path, timeout=5) as reply:
            return reply.status == 200
    except OSError:
        return False


def printed(name):
    path = os.path.join(ROOT, "output", name)
    return os.path.exists(path) and os.path.getsize(path) > 0


def main():
    failed = []

    def check(what, predicate):
        try:
            wait_for(predicate, left(), what, step=0.5)
            print("demo check: %s" % what)
        except (TimeoutError, OSError) as error:
            failed.append("%s (%s)" % (what, error))

    check("/saude answers", lambda: answers("/saude"))
    driver = browser()
    try:
        with open(os.path.join(ROOT, "monitor-pairing.conf")) as code:
            driver.get(BASE + "/parear?codigo=" + code.read().strip())
        connected(driver, left())
        check("a card on /cozinha", lambda: driver.execute_script("return document.querySelectorAll('.cartao').length"))
    except (TimeoutError, OSError) as error:
        failed.append("/cozinha paired and connected (%s)" % error)
    finally:
        driver.quit()
    check("a kitchen ticket printed", lambda: printed("VANTRO_COZINHA.out"))
    check("a bill receipt printed", lambda: printed("VANTRO_CAIXA.out"))
    for what in failed:
        print("demo check FAILED: %s" % what, file=sys.stderr)
    return 1 if failed else 0


sys.exit(main())
