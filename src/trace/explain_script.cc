#include "trace/explain_page.h"

namespace trace {

// The page's player. It reads the trace's lines (#trace), the report's
// figures (#report) and the figure (the plot's SVG, inline), turns the lines
// into steps (scan lines a few dozen at a time, every other line one step),
// and shows one step at a time: its text, the scanned part of the line, a
// cursor where the step stands, and the candidate's mark.
extern const char kExplainScript[] = R"js(
'use strict';
const lines = JSON.parse(document.getElementById('trace').textContent);
const report = JSON.parse(document.getElementById('report').textContent);
const svg = document.querySelector('#figure svg');
const NS = 'http://www.w3.org/2000/svg';
const SCAN_CHUNK = 25;

// Numbers as the trace holds them: JSON numbers, or "inf", "-inf", "nan".
const num = (v) => typeof v === 'number' ? v : (v === 'inf' ? Infinity : v === '-inf' ? -Infinity : NaN);
const fmt = (v, digits = 10) => {
  const x = num(v);
  if (!isFinite(x)) return isNaN(x) ? 'не число' : (x > 0 ? '+∞' : '−∞');
  if (x === 0) return '0';
  const a = Math.abs(x);
  const text = (a >= 1e-6 && a < 1e12) ? String(Number(x.toPrecision(digits)))
                                       : x.toExponential(digits - 1).replace(/\.?0+e/, 'e');
  return text.replace('-', '−');
};
const xk = (k) => 'x' + k;

// An area's map from values to pixels, from its frame's data-*-scale.
function scaleOf(text) {
  const [kind, tlo, thi, c, plo, phi] = text.split(' ');
  const [t0, t1, th, p0, p1] = [tlo, thi, c, plo, phi].map(Number);
  const T = kind === 'log' ? (v) => Math.log10(v)
          : kind === 'symlog' ? (v) => Math.sign(v) * Math.log10(1 + Math.abs(v) / th)
          : (v) => v;
  return (v) => p0 + (T(v) - t0) / (t1 - t0) * (p1 - p0);
}
function areaOf(id) {
  const frame = svg.getElementById(id);
  if (!frame) return null;
  return {x: scaleOf(frame.dataset.xScale), y: scaleOf(frame.dataset.yScale),
          left: +frame.getAttribute('x'), top: +frame.getAttribute('y'),
          width: +frame.getAttribute('width'), height: +frame.getAttribute('height')};
}
function cursor(area, cls) {
  const c = document.createElementNS(NS, 'circle');
  c.setAttribute('r', 7);
  c.setAttribute('class', 'cursor ' + cls);
  c.style.display = 'none';
  svg.appendChild(c);
  return c;
}
function place(c, area, x, y) {
  if (!area || !isFinite(num(x)) || !isFinite(num(y))) { c.style.display = 'none'; return; }
  const px = area.x(num(x)), py = area.y(num(y));
  c.setAttribute('cx', Math.min(Math.max(px, area.left), area.left + area.width));
  c.setAttribute('cy', Math.min(Math.max(py, area.top), area.top + area.height));
  c.style.display = '';
}

// The runs as the figure draws them, each with its scanned part revealed by
// a clip of its own.
const setup = lines[0];
const runs = [];
const runGroups = [...svg.querySelectorAll('g.run')];
for (const g of runGroups) {
  const k = +g.dataset.coordinate;
  const id = setup.search + '-' + k;
  const line = areaOf('line-' + id);
  // One zoom for all the run's walks, or one for each ("inset-ID-N").
  const run = {k, group: g, line, walk: areaOf('walk-' + id),
               insetOf: (n) => areaOf('inset-' + id + '-' + n) || areaOf('inset-' + id)};
  if (line) {
    const clip = document.createElementNS(NS, 'clipPath');
    clip.id = 'reveal-' + runs.length;
    run.reveal = document.createElementNS(NS, 'rect');
    run.reveal.setAttribute('x', line.left - 1);
    run.reveal.setAttribute('y', line.top - 1);
    run.reveal.setAttribute('height', line.height + 2);
    clip.appendChild(run.reveal);
    svg.appendChild(clip);
    for (const p of g.querySelectorAll('g.objective polyline'))
      p.setAttribute('clip-path', 'url(#' + clip.id + ')');
  }
  runs.push(run);
}
const candidates = [...svg.querySelectorAll('.candidate')];
const insetCandidates = [...svg.querySelectorAll('.inset-candidate')];
const brackets = [...svg.querySelectorAll('.bracket')];
const cursors = {line: cursor(null, 'on-line'), inset: cursor(null, 'on-inset'),
                 walk: cursor(null, 'on-walk')};

const VERDICTS = {
  first: 'принят: первый кандидат этой координаты в поиске принимается всегда',
  taken: 'принят: f ниже, чем в текущей точке, наклон в пределах ±e/5, а на одну погрешность дальше функция растёт',
  not_lower: 'отклонён: f в нём не ниже, чем в текущей точке',
  not_flat: 'отклонён: наклон в нём вне пределов ±e/5',
  not_rising: 'отклонён: на одну погрешность дальше функция не растёт',
};
const CAUSES = {
  unstorable_value: 'значение, которое нельзя сохранить',
  walk_cycle: 'спуск повторил своё состояние в точности',
  scan_stalled: 'сканирование больше не продвигается',
};

function resultText() {
  return 'x1 = ' + report.x[0] + ', x2 = ' + report.x[1] + ', x3 = ' + report.x[2] +
         '; y = ' + report.y + '; dx = ' + report.dx + '; итераций: ' + report.iterations;
}

// The steps: {kind, title, text, run, scanned (a), cursor targets, mark}.
const steps = [];
let run = -1, scanned = -Infinity, pending = [], walkNo = 0, candidateNo = -1, runWalk = 0;
// Marks of the figure that appear only from the step that makes them: each
// with the index of that step.
const appearing = [];
const appear = (elements) => { for (const el of elements) if (el) appearing.push([el, steps.length]); };
function flushScans() {
  if (!pending.length) return;
  const first = pending[0], last = pending[pending.length - 1];
  scanned = num(last.a);
  const k = runs[run].k;
  steps.push({kind: 'scan', run, scanned, at: last,
              title: 'Сканирование по ' + xk(k),
              text: 'Позиции ' + xk(k) + ' от ' + fmt(first.a) + ' до ' + fmt(last.a) +
                    ' (' + pending.length + '): f(' + xk(k) + ') = ' + fmt(last.f) +
                    ' в последней. Ищется скобка: наклон здесь отрицателен, а на шаг дальше положителен.'});
  pending = [];
}
for (const e of lines) {
  if (e.event !== 'scan') flushScans();
  const k = run >= 0 ? runs[run].k : 0;
  switch (e.event) {
    case 'setup':
      steps.push({kind: 'setup', run: -1, title: 'Начало поиска',
                  text: 'Функция ' + e.function + ': f(x) = ' + e.formula + '. Пределы: ' +
                        e.limits.map((l, i) => xk(i + 1) + ' от ' + fmt(l[0]) + ' до ' + fmt(l[1])).join(', ') +
                        '; начальный шаг ' + fmt(e.step) + ', погрешность e = ' + fmt(e.tolerance) +
                        '. Поиск проходит по координатам x1, x2, x3 по очереди.'});
      break;
    case 'run':
      run = runs.findIndex((r, i) => i > run && r.k === e.coordinate);
      scanned = -Infinity;
      runWalk = 0;
      steps.push({kind: 'run', run, scanned, title: 'Проход по ' + xk(e.coordinate),
                  text: 'Переход к координате ' + xk(e.coordinate) + ': остальные стоят (' +
                        e.point.map((v, i) => xk(i + 1) + ' = ' + fmt(v)).filter((_, i) => i + 1 !== e.coordinate).join(', ') +
                        '). ' + ('scan_step' in e ? 'Сканирование от ' + fmt(e.start) + ' до ' + fmt(e.scan_limit) +
                        ' с шагом ' + fmt(e.scan_step) + '.' : 'Шаг сканирования выбрать нельзя.')});
      break;
    case 'scan':
      pending.push(e);
      if (pending.length === SCAN_CHUNK) flushScans();
      break;
    case 'bracket':
      appear([brackets[e.walk - 1]]);
      steps.push({kind: 'bracket', run, scanned, at: {a: e.a}, bracket: e.walk,
                  title: 'Скобка по ' + xk(k),
                  text: 'При ' + xk(k) + ' = ' + fmt(e.a) + ' наклон отрицателен, а на шаг сканирования дальше положителен: минимум рядом. Отсюда начинается спуск ' + e.walk + '.'});
      break;
    case 'walk':
      walkNo = e.walk;
      runWalk += 1;
      appear(runs[run].group.querySelectorAll(
          `g.walk[data-walk="${runWalk}"], g.walk-increment[data-walk="${runWalk}"], g.inset-walk[data-walk="${runWalk}"], .inset-step[data-walk="${runWalk}"]`));
      steps.push({kind: 'walk', run, scanned, walk: {v: e.start, f: e.f, n: 0}, runWalk,
                  title: 'Спуск ' + e.walk + ' по ' + xk(k),
                  text: 'Спуск начинается в ' + xk(k) + ' = ' + fmt(e.start) + ' (f = ' + fmt(e.f) +
                        ') с приращением ' + fmt(e.increment) + '.'});
      break;
    case 'step':
      steps.push({kind: 'step', run, scanned, walk: {v: e.v, f: e.f, n: e.n}, runWalk,
                  title: 'Спуск ' + e.walk + ', шаг ' + e.n,
                  text: xk(k) + ' = ' + fmt(e.v) + ', f = ' + fmt(e.f) + ', приращение ' + fmt(e.increment) +
                        ' (спуск идёт, пока приращение больше e/4).'});
      break;
    case 'walk_end':
      steps.push({kind: 'walk_end', run, scanned, walk: {v: e.end, f: null, n: e.steps}, runWalk,
                  title: 'Спуск ' + e.walk + ' окончен',
                  text: e.finished
                      ? 'После ' + e.steps + ' шагов спуск остановился в ' + xk(k) + ' = ' + fmt(e.end) +
                        ': приращение ' + fmt(e.increment) + ' не больше e/4. Эта точка — кандидат.'
                      : 'Спуск прерван после ' + e.steps + ' шагов в ' + xk(k) + ' = ' + fmt(e.end) +
                        (e.stopped_by === 'interrupted' ? ': нажата клавиша.' : ': численный сбой' +
                         (e.cause ? ' (' + CAUSES[e.cause] + ').' : '.'))});
      break;
    case 'candidate':
      candidateNo += 1;
      appear([candidates[candidateNo], insetCandidates[candidateNo]]);
      steps.push({kind: 'candidate', run, scanned, candidate: candidateNo, walk: {v: e.v, f: e.f}, runWalk,
                  title: 'Кандидат ' + xk(k) + ' = ' + fmt(e.v),
                  text: 'Кандидат ' + xk(k) + ' = ' + fmt(e.v) + ' (f = ' + fmt(e.f) + ') ' + VERDICTS[e.verdict] + '.'});
      break;
    case 'run_end':
      if (run >= 0) appear(runs[run].group.querySelectorAll('.final, .final-label, .inset-final'));
      steps.push({kind: 'run_end', run, scanned: Infinity, title: 'Проход по ' + xk(e.coordinate) + ' окончен',
                  text: e.outcome === 'completed'
                      ? xk(e.coordinate) + ' = ' + fmt(e.x) + ' после ' + e.scan_positions + ' позиций сканирования и ' +
                        e.walks + ' спусков.' + (e.coordinate < 3 ? ' Дальше — ' + xk(e.coordinate + 1) + '.' : '')
                      : e.outcome === 'interrupted' ? 'Проход прерван клавишей.'
                      : 'Проход остановлен численным сбоем.'});
      break;
    case 'end':
      steps.push({kind: 'end', run: runs.length, title: e.outcome === 'result' ? 'Результат' : 'Результата нет',
                  text: e.outcome === 'result' ? resultText()
                      : e.outcome === 'interrupted' ? 'Поиск прерван клавишей при поиске по ' + xk(e.coordinate) + '.'
                      : 'Поиск остановлен: численный сбой при поиске по ' + xk(e.coordinate) +
                        (e.cause ? ' (' + CAUSES[e.cause] + ')' : '') + '.'});
      break;
  }
}
flushScans();

const ui = {
  title: document.getElementById('step-title'),
  text: document.getElementById('step-text'),
  count: document.getElementById('step-count'),
  slider: document.getElementById('slider'),
  play: document.getElementById('play'),
};
ui.slider.max = steps.length - 1;
let current = 0, timer = null;

function show(i) {
  current = Math.max(0, Math.min(steps.length - 1, i));
  const s = steps[current];
  ui.title.textContent = s.title;
  ui.text.textContent = s.text;
  ui.count.textContent = 'шаг ' + (current + 1) + ' из ' + steps.length;
  ui.slider.value = current;
  document.body.dataset.step = current;
  document.body.dataset.kind = s.kind;
  runs.forEach((r, i) => {
    if (!r.reveal) return;
    let to = i < s.run ? Infinity : i > s.run ? -Infinity : s.scanned;
    const right = r.line.left + r.line.width + 1;
    const x = to === Infinity ? right : to === -Infinity ? r.line.left - 1 : Math.min(right, r.line.x(to));
    r.reveal.setAttribute('width', Math.max(0, x - r.line.left + 1));
    r.group.classList.toggle('current', i === s.run);
  });
  const r = s.run >= 0 && s.run < runs.length ? runs[s.run] : null;
  place(cursors.line, r && r.line, s.at ? s.at.a : s.walk ? s.walk.v : NaN,
        s.at && 'f' in s.at ? s.at.f : s.walk && s.walk.f !== null ? s.walk.f : NaN);
  brackets.forEach((b, i) => b.classList.toggle('current', i + 1 === s.bracket));
  place(cursors.inset, r && s.runWalk && r.insetOf(s.runWalk), s.walk ? s.walk.v : NaN,
        s.walk ? s.walk.f : NaN);
  place(cursors.walk, r && r.walk, s.walk && s.walk.n !== undefined ? s.walk.n : NaN, s.walk ? s.walk.v : NaN);
  for (const [el, from] of appearing) el.classList.toggle('later', current < from);
  candidates.forEach((c, i) => c.classList.toggle('current', i === s.candidate));
  insetCandidates.forEach((c, i) => c.classList.toggle('current', i === s.candidate));
  // The step's part of the figure in view below the controls.
  const target = r ? r.group : s.kind === 'end' ? svg.querySelector('.map-figure') : null;
  if (target) {
    const box = target.getBoundingClientRect();
    const header = document.querySelector('header').getBoundingClientRect().bottom;
    if (box.top < header || box.bottom > window.innerHeight)
      window.scrollBy(0, box.top - header - 8);
  }
}
function play(on) {
  if (on && !timer) {
    timer = setInterval(() => {
      if (current >= steps.length - 1) return play(false);
      show(current + 1);
    }, 150);
  } else if (!on && timer) {
    clearInterval(timer);
    timer = null;
  }
  ui.play.textContent = timer ? '⏸ пауза' : '▶ пуск';
}
document.addEventListener('keydown', (e) => {
  const keys = {ArrowRight: () => show(current + 1), ArrowLeft: () => show(current - 1),
                Home: () => show(0), End: () => show(steps.length - 1), ' ': () => play(!timer)};
  if (!(e.key in keys)) return;
  e.preventDefault();
  if (e.key !== ' ') play(false);
  keys[e.key]();
});
// The buttons take no focus, so that Space stays the player's key.
for (const b of document.querySelectorAll('#controls button'))
  b.addEventListener('mousedown', (e) => e.preventDefault());
ui.play.addEventListener('click', () => play(!timer));
document.getElementById('back').addEventListener('click', () => { play(false); show(current - 1); });
document.getElementById('forward').addEventListener('click', () => { play(false); show(current + 1); });
document.getElementById('first').addEventListener('click', () => { play(false); show(0); });
document.getElementById('last').addEventListener('click', () => { play(false); show(steps.length - 1); });
ui.slider.addEventListener('input', () => { play(false); show(+ui.slider.value); });
window.explain = {steps, show, get current() { return current; }};
show(0);
)js";

}  // namespace trace
