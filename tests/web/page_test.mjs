// The page in headless Chromium, beside the program in a terminal (tmux):
// the same keys through the effects mode from the intro to the farewell
// (three default searches, one typed into the dialogs with refused keys and
// a refused number, the help), and through the plain mode with typed
// answers (beside the program with the same answers piped in) and with a
// search that a key stops. What the
// page shows must be what the terminal shows: the panels and the report are
// compared character for character (the search times aside). On the page
// alone: the first frame's time, a few cells' colours, the tones it started,
// no console error, and screenshots of the menu, the panel and the help.
//
// Usage: node page_test.mjs <site folder> <program> [folder for the screenshots]
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import { PageScreen, TmuxScreen, sleep } from './screens.mjs';

const [site, program, shots = 'build/web-test'] = process.argv.slice(2);
if (!site || !program) {
  console.error('usage: node page_test.mjs <site folder> <program> [folder for the screenshots]');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

let passed = 0;
const failures = [];
function check(ok, what) {
  if (ok) {
    passed += 1;
  } else {
    failures.push(what);
    console.error(`FAIL: ${what}`);
  }
  return ok;
}

// --- Waiting on a screen ------------------------------------------------

// Polls until test(rows) holds; throws after timeout ms, with the screen.
async function waitFor(screen, what, test, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const rows = await screen.rows();
    if (await test(rows)) return rows;
    if (Date.now() > end) {
      throw new Error(`${screen.name}: ${what} (after ${timeout} ms); the screen:\n${rows.join('\n')}`);
    }
    await sleep(100);
  }
}
const shows = (text) => (rows) => rows.some((row) => row.includes(text));

// Keys typed while a box opens or an animation runs are dropped: presses the
// key again until the screen passes the test.
async function pressUntil(screen, key, what, test, each = 2500, tries = 8, via = 'key') {
  for (let i = 0; i < tries; i++) {
    await screen[via](key);
    try {
      return await waitFor(screen, what, test, each);
    } catch (error) {
      if (i === tries - 1) throw error;
    }
  }
  return null;
}

// Whether rows top..bottom of columns 23-56 are all yellow on green (a menu
// item highlighted, its repaint over).
async function highlighted(screen, top, bottom) {
  for (let row = top; row <= bottom; row++) {
    const colours = await screen.rowColours(row);
    for (let column = 23; column <= 56; column++) {
      const [ink, background] = colours[column - 1];
      if (ink !== 14 || background !== 2) return false;
    }
  }
  return true;
}
// Item rows: the function menu's items are three rows high, the what-next
// menu's one (rows 10, 12, 14).
const itemRows = (menu, item) => (menu === 'function' ? [5 * item + 2, 5 * item + 4]
  : [8 + 2 * item, 8 + 2 * item]);
async function waitHighlighted(screen, menu, item, timeout = 10000) {
  const [top, bottom] = itemRows(menu, item);
  await waitFor(screen, `${menu} menu item ${item} highlighted`,
    () => highlighted(screen, top, bottom), timeout);
  // The what-next menu's last repaint may still be drawing random cells of
  // another row.
  if (menu === 'next') await sleep(600);
}
// via 'tap': the page's button for the key instead.
async function moveTo(screen, menu, item, key, via = 'key') {
  const [top, bottom] = itemRows(menu, item);
  await pressUntil(screen, key, `${menu} menu item ${item} highlighted after ${key}`,
    () => highlighted(screen, top, bottom), 3000, 5, via);
  if (menu === 'next') await sleep(600);
}

// The field of a parameter dialog (row 13 upper, 17 lower) shows its cursor
// glyph at column: the box is open and the field takes keys.
const kGlyphs = '∙♦■▒░';
const fieldReady = (row, column = 31) => (rows) => kGlyphs.includes((rows[row - 1] || '')[column - 1]);

// Waits until the screen passes the test and has not changed for still ms.
async function waitStill(screen, what, test, still, timeout = 30000) {
  let last = null;
  let since = Date.now();
  return waitFor(screen, what, (rows) => {
    const text = rows.join('\n');
    if (text !== last) {
      last = text;
      since = Date.now();
    }
    return test(rows) && Date.now() - since > still;
  }, timeout);
}
// A search has ended when the panel shows its iterations and stays still.
const waitSearchEnd = (screen) => waitStill(screen, 'the search ended',
  (rows) => /\d/.test(rows[19] || '') && rows[5].includes('Поиск по x3:'), 700);
// The panel as both screens must show it: all but the search's time.
const panelText = (rows) => rows.slice(0, 22).map((row, i) => (i === 17 ? row.slice(0, 50) : row));

// --- The effects mode -----------------------------------------------------

// Types each value into its field of the dialog that is open (upper, then
// lower), waiting for the field's cursor first.
async function fillDialog(screen, upper, lower) {
  await waitFor(screen, 'the upper field ready', fieldReady(13));
  for (const text of upper) {
    await screen.type(text);
    await screen.key('Enter');
  }
  await waitFor(screen, 'the lower field ready', fieldReady(17));
  await screen.type(lower);
  await screen.key('Enter');
}

// One search from the function menu: the function picked with the arrows,
// then either a key that takes all defaults, or the dialogs' values.
async function search(screen, fn, ending, hooks) {
  await waitHighlighted(screen, 'function', 1, 30000);
  if (fn === 1 && hooks.atMenu) await hooks.atMenu();
  for (let item = 2; item <= fn; item++) await moveTo(screen, 'function', item, 'Down');
  await pressUntil(screen, 'Enter', 'the x1 dialog', shows('Левый:'));
  if (typeof ending === 'string') {
    await waitFor(screen, 'the x1 dialog ready', fieldReady(13));
    await pressUntil(screen, ending, 'the search screen', shows('Данные:'), 4000);
  } else {
    // An "a" (refused: a tone), then the values; the tolerance first as
    // "1-2" (refused: a tone, the field blank again).
    const [x1, x2, x3, [tolerance, step]] = ending;
    await fillDialog(screen, ['a' + x1[0]], x1[1]);
    await waitFor(screen, 'the x2 dialog', (rows) => rows.some((r) => /Параметры для x2/.test(r)), 5000);
    await fillDialog(screen, [x2[0]], x2[1]);
    await waitFor(screen, 'the x3 dialog', (rows) => rows.some((r) => /Параметры для x3/.test(r)), 5000);
    await fillDialog(screen, [x3[0]], x3[1]);
    await waitFor(screen, 'the tolerance dialog', shows('Погрешность:'), 5000);
    await waitFor(screen, 'the tolerance field ready', fieldReady(13));
    await screen.type('1-2');
    await screen.key('Enter');
    await sleep(300);
    await fillDialog(screen, [tolerance], step);
  }
  const rows = await waitSearchEnd(screen);
  if (hooks.atPanel) await hooks.atPanel(rows);
  // Any key: the what-next menu (a key during the tones is dropped).
  await pressUntil(screen, 'Space', 'the what-next menu', shows('Что дальше?'), 3000);
  await waitHighlighted(screen, 'next', 1);
  return { panel: panelText(rows), time: (/\d+h:\d+m:\d+s:\d+ms/.exec(rows[17]) || ['?'])[0] };
}

const kTypedSearch = [['-2', '3.5'], ['0.25', '4'], ['1.5', '6'], ['0.000002', '0.3']];

// Intro, four searches (functions 1, 2, 3 with all defaults by CTRL+ENTER,
// Ctrl+J and CTRL+ENTER; function 1 typed), the help, the farewell. Returns
// the four panels, each with the search time it shows.
async function effectsFlow(screen, hooks = {}) {
  const panels = [];
  const endings = [[1, 'CtrlEnter'], [2, 'CtrlJ'], [3, 'CtrlEnter'], [1, kTypedSearch]];
  for (const [i, [fn, ending]] of endings.entries()) {
    panels.push(await search(screen, fn, ending, i === 0 ? hooks : {}));
    if (i < endings.length - 1) {
      await pressUntil(screen, 'Enter', 'the function menu again', shows('Выберите функцию'), 4000);
    }
  }
  await moveTo(screen, 'next', 3, 'Up');
  await pressUntil(screen, 'Enter', 'the help', shows('А теперь небольшой help:'), 4000);
  const help = await waitStill(screen, 'the help drawn whole', shows('ния принимаются по умолчанию'),
    500, 8000);
  if (hooks.atHelp) await hooks.atHelp(help);
  await pressUntil(screen, 'Space', 'the what-next menu after the help', shows('Что дальше?'), 4000);
  await waitHighlighted(screen, 'next', 1);
  // On the page by its buttons, as on a tablet.
  await moveTo(screen, 'next', 2, 'Down', 'tap');
  await screen.tap('Enter');  // quit through the farewell
  return panels;
}

// --- The plain mode -------------------------------------------------------

// The answers, a refused one at the choice and one at a parameter among
// them; each follows its prompt.
const kPlainAnswers = [['Ваш выбор', 'abc'], ['Ваш выбор', '3'], ['Начальное значение x1', '1..2'],
  ['Начальное значение x1', '0.1'], ['Конечное значение x1', '3'], ['Начальное значение x2', '0.2'],
  ['Конечное значение x2', '2.5'], ['Начальное значение x3', '0.3'], ['Конечное значение x3', '1.7'],
  ['Начальный шаг', '0.25'], ['Погрешность', '0.001']];
// The report's lines that carry figures.
const reportLines = (lines) => lines.filter((line) => /_min =|^ +(dx|e) =|всего итераций/.test(line))
  .map((line) => line.trimEnd());

async function plainPage(screen) {
  for (const [prompt, answer] of kPlainAnswers) {
    await waitFor(screen, `the prompt "${prompt}"`, shows(prompt));
    await sleep(150);
    await screen.type(answer);
    await screen.key('Enter');
  }
  const rows = await waitFor(screen, 'the report', shows('всего итераций:'), 30000);
  await screen.key('Space');
  return reportLines(rows);
}

// A search far too long to wait for (function 2, x1 from -1e9 to 1e9): a key
// stops it, as it stops the program's on a terminal, which shows that the
// search gives the page its turn. Returns the time from the key to the
// message on the screen (ms).
async function plainInterrupted(screen) {
  const answers = ['2', '-1000000000', '1000000000', '-10', '10', '-10', '10', '0.5', '0.00001'];
  await waitFor(screen, 'the choice prompt', shows('Ваш выбор'));
  for (const answer of answers) {
    await screen.type(answer);
    await screen.key('Enter');
    await sleep(100);
  }
  await waitFor(screen, 'the waiting line', shows('Пожалуйста, подождите...'));
  await sleep(500);
  const pressed = Date.now();
  await screen.type('q');
  await waitFor(screen, 'the interruption', shows('Процесс прерван!!!'), 3000);
  const reaction = Date.now() - pressed;
  await screen.key('Enter');
  return reaction;
}

function plainPiped() {
  const answers = kPlainAnswers.map(([, answer]) => answer).join('\n') + '\n\n';
  const output = execFileSync(program, ['nocool'], { input: answers, encoding: 'utf8',
    stdio: ['pipe', 'pipe', 'ignore'] });
  return reportLines(output.split('\n'));
}

// --- The page's own checks ------------------------------------------------

// Records every oscillator's frequencies and its start and stop, in the
// page's clock, before the page's script runs.
function recordTones() {
  window.testTones = [];
  const create = AudioContext.prototype.createOscillator;
  AudioContext.prototype.createOscillator = function () {
    const oscillator = create.call(this);
    const tone = { hertz: [], start: null, stop: null };
    const start = oscillator.start.bind(oscillator);
    const stop = oscillator.stop.bind(oscillator);
    const setValueAtTime = oscillator.frequency.setValueAtTime.bind(oscillator.frequency);
    oscillator.start = (...args) => {
      tone.start = performance.now();
      tone.hertz.push(oscillator.frequency.value);
      window.testTones.push(tone);
      return start(...args);
    };
    oscillator.stop = (...args) => {
      tone.stop = performance.now();
      return stop(...args);
    };
    oscillator.frequency.setValueAtTime = (value, time) => {
      tone.hertz.push(value);
      return setValueAtTime(value, time);
    };
    return oscillator;
  };
}

// The tones after the first key (the audio starts with it): each box's
// rising hum, the pictures' 17 tones, the data column's clicks, the
// searches' beeps, the refusals, and the farewell's falling hum last.
function checkTones(tones) {
  const ms = (tone) => tone.stop - tone.start;
  const steps = (from, to) => Array.from({ length: Math.abs(to - from) + 1 },
    (_, i) => from + Math.sign(to - from) * i);
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
  check(tones.every((tone) => tone.stop !== null), 'every tone stopped');
  const hums = tones.filter((tone) => tone.hertz.length > 1);
  const singles = tones.filter((tone) => tone.hertz.length === 1);
  const farewell = hums.pop();
  check(farewell && same(farewell.hertz, steps(55, 20)) && ms(farewell) >= 36 * 20,
    `the farewell's hum from 55 Hz down to 20 Hz, 20 ms a ring: ${farewell && farewell.hertz}` +
    ` over ${farewell && ms(farewell)} ms`);
  check(tones[tones.length - 1] === farewell, 'the farewell\'s hum is the last tone');
  // The function menu after each search (the first opened before the first
  // key), four dialogs for the typed search and one for each of the others,
  // the what-next menu after each search and after the help.
  check(hums.length >= 3 + 7 + 5 && hums.every((t) => same(t.hertz, steps(20, 59)) && ms(t) >= 40 * 15),
    `each box's hum from 20 Hz up to 59 Hz, 15 ms a step (${hums.length}):` +
    ` ${hums.filter((t) => !same(t.hertz, steps(20, 59))).map((t) => t.hertz).slice(0, 2)}`);
  const of = (low, high = low) => singles.filter((t) => t.hertz[0] >= low && t.hertz[0] <= high);
  const lasting = (list, shortest, longest) => list.every((t) => ms(t) >= shortest && ms(t) < longest);
  const pictures = of(31, 47);
  check(pictures.length >= 5 * 17 && lasting(pictures, 119.5, 400) &&
    pictures.every((t, i) => t.hertz[0] === 31 + (i % 17)),
    `each picture's 17 tones from 31 Hz to 47 Hz, 120 ms each (${pictures.length}:` +
    ` ${pictures.map((t) => `${t.hertz[0]}/${Math.round(ms(t))}`).slice(0, 4)} ...)`);
  check(of(50).length === 4 * 18 && lasting(of(50), 9.5, 200),
    `18 clicks of 50 Hz, 10 ms, in each data column (${of(50).length}: ${of(50).map(ms).slice(0, 4)} ...)`);
  check(of(1000).length === 4 * 4 && lasting(of(1000), 49.5, 300),
    `two beeps of 1000 Hz, 50 ms, before and after each search (${of(1000).length}:` +
    ` ${of(1000).map(ms).slice(0, 4)} ...)`);
  const refusals = of(500).map(ms);
  check(refusals.some((d) => d >= 19.5 && d < 45) && refusals.some((d) => d >= 49.5 && d < 300),
    `the refused key's tone (500 Hz, 20 ms) and the refused number's (500 Hz, 50 ms): ${refusals}`);
  check(pictures.length + of(50).length + of(1000).length + of(500).length === singles.length,
    `no other tone: ${singles.filter((t) => ![50, 500, 1000].includes(t.hertz[0]) &&
      (t.hertz[0] < 31 || t.hertz[0] > 47)).map((t) => t.hertz)}`);
}

// Each search's time in the page: from the end of the search screen's second
// beep to the start of the finished search's first, less the 200 ms wait
// between them (ms, to a tenth).
function searchTimes(tones) {
  const beeps = tones.filter((tone) => tone.hertz.length === 1 && tone.hertz[0] === 1000);
  const times = [];
  for (let i = 0; i + 2 < beeps.length; i += 4) {
    times.push(Math.round((beeps[i + 2].start - beeps[i + 1].stop - 200) * 10) / 10);
  }
  return times;
}

async function launch() {
  const chromium = process.env.CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'],
    { encoding: 'utf8' }).trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'spiral-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  // Chromium starts as root only without its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, userDataDir: profile, args,
    headless: true, defaultViewport: { width: 900, height: 640 } });
  return { browser, profile };
}

async function serve() {
  const server = spawn('python3', [path.join(path.dirname(new URL(import.meta.url).pathname),
    '../../scripts/serve-web.py'), '0', site], { stdio: ['ignore', 'pipe', 'ignore'] });
  const address = await new Promise((resolve, reject) => {
    server.stdout.once('data', (data) => resolve(String(data).trim()));
    server.once('exit', (code) => reject(new Error(`the server ended (${code})`)));
  });
  return { server, address };
}

// A page with its console watched: every error is a failure.
async function openPage(browser, url, errors) {
  const page = await browser.newPage();
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(error.message));
  await page.evaluateOnNewDocument(recordTones);
  await page.goto(url);
  return page;
}

async function main() {
  const wasm = fs.statSync(path.join(site, 'spiral.wasm')).size;
  check(wasm < 1024 * 1024, `spiral.wasm under 1 MB (${wasm} bytes)`);
  console.log(`spiral.wasm: ${wasm} bytes`);

  const { server, address } = await serve();
  const { browser, profile } = await launch();
  const terminal = await TmuxScreen.start(program);
  const errors = [];
  try {
    const page = await openPage(browser, address, errors);
    const screen = new PageScreen(page);
    const main = await page.$('main');
    const hooks = {
      atMenu: async () => {
        const first = await page.evaluate(() => window.spiralPage.firstFrameMs);
        check(first !== null && first < 1000, `the first frame within 1 s of the load (${first} ms)`);
        console.log(`first frame: ${Math.round(first)} ms after the load`);
        await main.screenshot({ path: path.join(shots, 'menu.png') });
      },
      atPanel: async (rows) => {
        // The search screen's colours: its frame light blue, its labels
        // light grey and the formula white, all on blue; the figures white
        // on black.
        const expect = async (column, row, colours, what) => {
          const got = await screen.colours(column, row);
          check(JSON.stringify(got) === JSON.stringify(colours), `${what}: ${got}, not ${colours}`);
        };
        const at = (row, text) => rows[row - 1].indexOf(text) + 1;
        await expect(4, 5, [9, 1], 'the frame\'s corner (light blue on blue)');
        await expect(at(2, 'exp'), 2, [15, 1], 'the formula (white on blue)');
        await expect(at(6, 'Данные'), 6, [7, 1], 'a label (light grey on blue)');
        await expect(at(8, 'x1 = ') + 5, 8, [15, 0], 'the panel\'s x1 (white on black)');
        await expect(at(14, 'y = ') + 4, 14, [15, 0], 'the panel\'s y (white on black)');
        check(rows[7].includes('x1 = 0.9999803086'), `the default search of function 1: ${rows[7]}`);
        await main.screenshot({ path: path.join(shots, 'panel.png') });
      },
      atHelp: async () => { await main.screenshot({ path: path.join(shots, 'help.png') }); },
    };
    const started = Date.now();
    const [pagePanels, terminalPanels] = await Promise.all([effectsFlow(screen, hooks),
      effectsFlow(terminal)]);
    const labels = ['function 1, all defaults (CTRL+ENTER)', 'function 2, all defaults (Ctrl+J)',
      'function 3, all defaults (CTRL+ENTER)', 'function 1, typed into the dialogs'];
    pagePanels.forEach(({ panel }, i) => {
      const same = JSON.stringify(panel) === JSON.stringify(terminalPanels[i].panel);
      check(same, `the panel of ${labels[i]} as the terminal shows it:\n` +
        `page:\n${panel.join('\n')}\nterminal:\n${terminalPanels[i].panel.join('\n')}`);
      if (same) console.log(`same panel as the terminal: ${labels[i]}: ${panel[7].slice(56, 78)}`);
      console.log(`search time on the panel: ${labels[i]}: page ${pagePanels[i].time},` +
        ` terminal ${terminalPanels[i].time}`);
    });
    await page.waitForFunction(() => window.spiralPage.exitCode !== null, { timeout: 15000 });
    check(await page.evaluate(() => window.spiralPage.exitCode) === 0, 'the effects mode ended with 0');
    const after = await screen.rows();
    check(after.slice(0, 23).every((row) => row.slice(4, 76).trim() === ''),
      'the farewell left columns 5-76 of rows 1-23 blank');
    const tones = await page.evaluate(() => window.testTones);
    checkTones(tones);
    console.log(`search times in the page (ms): ${searchTimes(tones).map((t, i) => `${labels[i]}: ${t}`)
      .join('; ')}`);
    console.log(`effects mode, intro to farewell, side by side: ${(Date.now() - started) / 1000} s`);

    const plain = await openPage(browser, `${address}?nocool`, errors);
    const plainScreen = new PageScreen(plain);
    const report = await plainPage(plainScreen);
    const piped = plainPiped();
    check(report.length === 7 && JSON.stringify(report) === JSON.stringify(piped),
      `the plain report as piped from the program:\npage:\n${report.join('\n')}\npiped:\n${piped.join('\n')}`);
    await plain.waitForFunction(() => window.spiralPage.exitCode !== null, { timeout: 5000 });
    check(await plain.evaluate(() => window.spiralPage.exitCode) === 0, 'the plain mode ended with 0');
    const stopped = await openPage(browser, `${address}?nocool`, errors);
    const reaction = await plainInterrupted(new PageScreen(stopped));
    await stopped.waitForFunction(() => window.spiralPage.exitCode !== null, { timeout: 5000 });
    check(await stopped.evaluate(() => window.spiralPage.exitCode) === 0,
      'the interrupted plain mode ended with 0');
    console.log(`a key to the interruption on the screen: ${reaction} ms`);
    check(errors.length === 0, `no console error: ${errors.join('; ')}`);
  } catch (error) {
    check(false, error.stack || String(error));
  } finally {
    await browser.close();
    await terminal.stop();
    server.kill();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(`${passed} passed, ${failures.length} failed`);
  process.exit(failures.length === 0 ? 0 : 1);
}

await main();
