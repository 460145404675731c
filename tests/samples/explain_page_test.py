"""--explain=FILE.html on the built program, in headless Chromium: the page of
the default search of function 1 loads with no console error and no request
for anything outside it, stepping to given steps with the keys shows the
expected words, Space plays and pauses, and the result shown is the plain
report's; the page of the long walk from the pole stays under 5 MB.
With --screenshots FOLDER it also takes the README's screenshots there.
Usage: explain_page_test.py <path to spiral> [--screenshots FOLDER]
"""
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from headless_browser import Browser


def answers(function, left_x1="-10"):
    return f"{function}\n{left_x1}\n10\n-10\n10\n-10\n10\n0.5\n0.00001\n\n"


def run_program(spiral, page, function=1, left_x1="-10"):
    done = subprocess.run([spiral, "nocool", f"--explain={page}"], input=answers(function, left_x1),
                          capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise SystemExit(f"spiral ended with {done.returncode}: {done.stderr}")
    return done.stdout


class Checks:
    def __init__(self):
        self.failures = 0

    def expect(self, ok, what):
        if not ok:
            print("FAIL:", what)
            self.failures += 1


def main():
    spiral = sys.argv[1]
    shots = Path(sys.argv[sys.argv.index("--screenshots") + 1]) if "--screenshots" in sys.argv else None
    checks = Checks()
    with tempfile.TemporaryDirectory() as folder, Browser() as browser:
        page_path = Path(folder, "f1.html")
        report = run_program(spiral, page_path)
        figures = dict(re.findall(r"(x\d_min|y_min|dx|e) = (\S+)", report))
        iterations = re.search(r"всего итераций: (\d+)", report).group(1)
        checks.expect(len(figures) == 6, f"the report's figures: {figures}")

        page = browser.new_page(1280, 1000)
        requests = []
        page.send("Network.enable")
        page.open(page_path.as_uri())
        for session, method, params in browser.events:
            if method == "Network.requestWillBeSent" and not params["request"]["url"].startswith(
                    ("file:", "data:")):
                requests.append(params["request"]["url"])
        checks.expect(not requests, f"requests outside the page: {requests}")

        def state():
            return page.evaluate(
                "({current: explain.current, kind: document.body.dataset.kind,"
                " title: document.getElementById('step-title').textContent,"
                " text: document.getElementById('step-text').textContent,"
                " count: document.getElementById('step-count').textContent})")

        def kinds():
            return page.evaluate("explain.steps.map((s) => s.kind)")

        steps = kinds()
        s = state()
        checks.expect(s["current"] == 0 and s["title"] == "Начало поиска",
                      f"the page opens at its first step: {s}")
        checks.expect("Функция 1" in s["text"] and "e = 0.00001" in s["text"],
                      f"the first step names the function and the tolerance: {s['text']}")

        def go_to(index):
            """Steps there with the arrow keys from where the page stands."""
            while state()["current"] < index:
                page.key("ArrowRight", key_code=39)
            while state()["current"] > index:
                page.key("ArrowLeft", key_code=37)
            return state()

        # The kinds of step in their order: the x1 run, its scan, its bracket,
        # its walk of 47 steps, the candidate, the end of the run, then x2.
        first = {kind: steps.index(kind) for kind in reversed(steps)}
        checks.expect(steps[:3] == ["setup", "run", "scan"], f"the first steps: {steps[:3]}")
        checks.expect(steps.count("step") == 141 and steps.count("candidate") == 3,
                      "141 walk steps and 3 candidates")
        expected = {
            "run": ("Проход по x1", "Сканирование от −10 до 10"),
            "bracket": ("Скобка по x1", "наклон отрицателен"),
            "walk": ("Спуск 1 по x1", "Спуск начинается в x1 = 0.98"),
            "walk_end": ("Спуск 1 окончен", "После 47 шагов"),
            "candidate": ("Кандидат x1 = 0.9999803086", "первый кандидат этой координаты"),
            "run_end": ("Проход по x1 окончен", "Дальше — x2"),
        }
        for kind, (title, words) in expected.items():
            s = go_to(first[kind])
            checks.expect(s["title"] == title and words in s["text"],
                          f"step {first[kind]} ({kind}): {s['title']!r}: {s['text']!r}")
            if shots and kind == "bracket":
                page.screenshot(str(shots / "explain-bracket.png"))
            if shots and kind == "candidate":
                page.screenshot(str(shots / "explain-candidate.png"))
        s = go_to(first["walk"] + 20)
        checks.expect(s["title"] == "Спуск 1, шаг 20" and "приращение" in s["text"],
                      f"the 20th walk step: {s}")
        cursor = page.evaluate("getComputedStyle(document.querySelector('.cursor.on-inset')).display")
        checks.expect(cursor != "none", "the walk step's cursor is shown on the zoom")
        if shots:
            page.screenshot(str(shots / "explain-walk-step.png"))

        page.key("Home", key_code=36)
        checks.expect(state()["current"] == 0, "Home goes to the first step")
        go_to(first["scan"] + 15)
        revealed = page.evaluate(
            "document.getElementById('reveal-0').firstChild.getAttribute('width')")
        checks.expect(0 < float(revealed) < 1084 * 0.6,
                      f"the scan's curve shown up to where it stands: {revealed}")
        if shots:
            page.screenshot(str(shots / "explain-scan.png"))

        # Space plays; Space again pauses.
        before = state()["current"]
        page.key(" ", code="Space", key_code=32)
        time.sleep(0.8)
        playing = state()["current"]
        page.key(" ", code="Space", key_code=32)
        paused = state()["current"]
        time.sleep(0.5)
        checks.expect(playing > before, f"Space plays: {before} -> {playing}")
        checks.expect(state()["current"] == paused, "Space again pauses")

        page.key("End", key_code=35)
        s = state()
        checks.expect(s["current"] == len(steps) - 1 and s["title"] == "Результат",
                      f"End goes to the result: {s}")
        shown = dict(re.findall(r"(x\d|y|dx) = ([^,;]+)", s["text"]))
        checks.expect(
            [shown.get(k) for k in ("x1", "x2", "x3", "y", "dx")] ==
            [figures.get(k) for k in ("x1_min", "x2_min", "x3_min", "y_min", "dx")],
            f"the result shown {shown} is the report's {figures}")
        checks.expect(f"итераций: {iterations}" in s["text"], f"the iteration count: {s['text']}")
        if shots:
            page.screenshot(str(shots / "explain-result.png"))
        for error in page.errors():
            checks.expect(False, f"console: {error}")

        pole = Path(folder, "pole.html")
        run_program(spiral, pole, 1, "-10.000001")
        size = pole.stat().st_size
        print(f"page of the pole walk: {size} bytes")
        checks.expect(size < 5_000_000, f"the pole walk's page is {size} bytes")
        page.open(pole.as_uri())
        page.key("End", key_code=35)
        checks.expect(state()["title"] == "Результат", "the pole walk's page steps to its result")
        for error in page.errors():
            checks.expect(False, f"console (pole walk): {error}")
    if checks.failures:
        print(f"{checks.failures} failure(s)")
        return 1
    print(f"all passed ({len(steps)} steps)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
