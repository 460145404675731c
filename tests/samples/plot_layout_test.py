"""The plots' layout as Chromium draws them: in each sample search's SVG no
text overlaps another text or a candidate's mark, no text lies inside a plot
area (over a curve), and every text lies within the picture. Boxes are the
rendered ones (getBBox, through the element's transform).
Usage: plot_layout_test.py <search_samples program>
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from headless_browser import Browser

SAMPLES = ["function-1", "function-2", "function-3", "pole-walk", "no-bracket", "interrupted"]

# Boxes in the picture's own units; pairs that share less than a pixel
# either way only touch.
MEASURE = r"""
(() => {
  const root = document.documentElement;
  const width = +root.getAttribute('width'), height = +root.getAttribute('height');
  const box = (el) => {
    const b = el.getBBox(), m = el.getCTM();
    const xs = [], ys = [];
    for (const [x, y] of [[b.x, b.y], [b.x + b.width, b.y], [b.x, b.y + b.height],
                          [b.x + b.width, b.y + b.height]]) {
      xs.push(m.a * x + m.c * y + m.e);
      ys.push(m.b * x + m.d * y + m.f);
    }
    return {x0: Math.min(...xs), x1: Math.max(...xs), y0: Math.min(...ys), y1: Math.max(...ys)};
  };
  const overlap = (a, b) => a.x0 < b.x1 - 1 && b.x0 < a.x1 - 1 && a.y0 < b.y1 - 1 && b.y0 < a.y1 - 1;
  const name = (el) => (el.textContent || el.getAttribute('class') || el.tagName).slice(0, 60);
  const texts = [...root.querySelectorAll('text')].map((el) => ({el, b: box(el)}));
  const marks = [...root.querySelectorAll('.candidate, .inset-candidate')]
                    .map((el) => ({el, b: box(el)}));
  const frames = [...root.querySelectorAll('rect.frame')].map((el) => ({el, b: box(el)}));
  const problems = [];
  texts.forEach((t, i) => {
    if (t.b.x0 < -0.5 || t.b.x1 > width + 0.5 || t.b.y0 < -0.5 || t.b.y1 > height + 0.5)
      problems.push(`outside the picture: "${name(t.el)}"`);
    for (const u of texts.slice(i + 1))
      if (overlap(t.b, u.b)) problems.push(`text on text: "${name(t.el)}" / "${name(u.el)}"`);
    for (const m of marks)
      if (overlap(t.b, m.b)) problems.push(`text on a mark: "${name(t.el)}"`);
    for (const f of frames)
      if (overlap(t.b, f.b)) problems.push(`text in a plot area: "${name(t.el)}"`);
  });
  return {texts: texts.length, marks: marks.length, problems};
})()
"""


def main():
    samples = sys.argv[1]
    failures = 0
    with tempfile.TemporaryDirectory() as folder, Browser() as browser:
        subprocess.run([samples, folder, *SAMPLES], check=True)
        page = browser.new_page()
        for sample in SAMPLES:
            page.open(Path(folder, sample + ".svg").as_uri())
            found = page.evaluate(MEASURE)
            if found["texts"] < 20:
                print(f"FAIL: {sample}: only {found['texts']} texts drawn")
                failures += 1
            for problem in found["problems"]:
                print(f"FAIL: {sample}: {problem}")
                failures += 1
            print(f"{sample}: {found['texts']} texts, {found['marks']} marks, "
                  f"{len(found['problems'])} problems")
        for error in page.errors():
            print(f"FAIL: browser error: {error}")
            failures += 1
    if failures:
        print(f"{failures} failure(s)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
