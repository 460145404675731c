// Two screens that the same keys drive: the page in headless Chromium (its
// terminal read from xterm.js's buffer), and the program in a terminal
// (tmux, 80x25). Both answer the same questions: the rows as text, a cell's
// colours as console colour numbers (0-15), and take keys by name.
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';

const run = promisify(execFile);
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The console's colours on a VGA, as the page shows them (24-bit).
export const kVga = [0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff];
// The console colour of each ANSI colour index 0-7 (a terminal's 16 colours).
const kDosOfAnsi = [0, 4, 2, 6, 1, 5, 3, 7];

// Names of keys, and what each screen sends for them.
const kPageKeys = { Enter: ['Enter'], CtrlEnter: ['Control', 'Enter'], CtrlJ: ['Control', 'j'],
  Up: ['ArrowUp'], Down: ['ArrowDown'], Space: ['Space'] };
const kTmuxKeys = { Enter: ['Enter'], CtrlEnter: ['-H', '1b', '5b', '31', '33', '3b', '35', '75'],
  CtrlJ: ['C-j'], Up: ['Up'], Down: ['Down'], Space: ['Space'] };

const kPadButtons = { Up: 'up', Down: 'down', Enter: 'enter', CtrlEnter: 'ctrl-enter' };

export class PageScreen {
  constructor(page) { this.page = page; this.name = 'page'; }
  // Written blanks at the ends of the rows left out, as tmux leaves them out.
  async rows() {
    return (await this.page.evaluate(() => window.spiralPage.text())).map((row) => row.trimEnd());
  }
  // [ink, background] of each cell of a row (1-based), as console colours;
  // null for a colour outside the VGA's.
  async rowColours(row) {
    const cells = await this.page.evaluate((y) => {
      const line = window.spiralPage.term.buffer.active.getLine(y);
      const colours = [];
      for (let x = 0; x < 80; x++) {
        const cell = line.getCell(x);
        colours.push([cell.isFgRGB() ? cell.getFgColor() : -1, cell.isBgRGB() ? cell.getBgColor() : -1]);
      }
      return colours;
    }, row - 1);
    const ofRgb = (rgb) => (kVga.indexOf(rgb) >= 0 ? kVga.indexOf(rgb) : null);
    return cells.map(([ink, background]) => [ofRgb(ink), ofRgb(background)]);
  }
  async colours(column, row) { return (await this.rowColours(row))[column - 1]; }
  async key(name) {
    const [modifier, key] = kPageKeys[name].length === 2 ? kPageKeys[name] : [null, kPageKeys[name][0]];
    if (modifier) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(key);
    if (modifier) await this.page.keyboard.up(modifier);
  }
  type(text) { return this.page.keyboard.type(text); }
  // The key's button below the screen (for a screen without a keyboard).
  tap(name) { return this.page.click(`#pad button[data-key="${kPadButtons[name]}"]`); }
}

export class TmuxScreen {
  // Starts program (with its arguments) in a private tmux server.
  static async start(program, args = []) {
    const screen = new TmuxScreen(`spiral-web-${process.pid}-${args.join('')}`);
    await screen.tmux('new-session', '-d', '-s', 'main', '-x', '80', '-y', '25',
      [program, ...args].map((word) => `'${word}'`).join(' ') + '; sleep 600');
    return screen;
  }
  constructor(socket) { this.socket = socket; this.name = 'terminal'; }
  async tmux(...args) { return (await run('tmux', ['-L', this.socket, ...args])).stdout; }
  stop() { return this.tmux('kill-server').catch(() => {}); }
  async rows() { return (await this.tmux('capture-pane', '-t', 'main', '-p')).split('\n').slice(0, 25); }
  // The colours from the SGR codes that tmux writes for the row.
  async rowColours(row) {
    const line = await this.tmux('capture-pane', '-t', 'main', '-p', '-e', '-N', '-S', String(row - 1),
      '-E', String(row - 1));
    const colours = [];
    let ink = null;
    let background = null;
    for (let i = 0; i < line.length && colours.length < 80;) {
      const sgr = /^\x1b\[([0-9;]*)m/.exec(line.slice(i));
      if (sgr) {
        for (const p of (sgr[1] || '0').split(';').map(Number)) {
          if (p === 0) { ink = null; background = null; }
          if (p >= 30 && p <= 37) ink = kDosOfAnsi[p - 30];
          if (p >= 90 && p <= 97) ink = kDosOfAnsi[p - 90] + 8;
          if (p >= 40 && p <= 47) background = kDosOfAnsi[p - 40];
        }
        i += sgr[0].length;
        continue;
      }
      if (line[i] === '\n') break;
      i += line.codePointAt(i) > 0xffff ? 2 : 1;
      colours.push([ink, background]);
    }
    while (colours.length < 80) colours.push([null, null]);
    return colours;
  }
  key(name) { return this.tmux('send-keys', '-t', 'main', ...kTmuxKeys[name]); }
  type(text) { return this.tmux('send-keys', '-t', 'main', '-l', text); }
  tap(name) { return this.key(name); }
}
