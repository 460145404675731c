// The page around the program: an 80x25 terminal (xterm.js) in the VGA
// palette, the keyboard, the speaker (Web Audio) and the waits through which
// the program gives the browser its turn. The program (spiral.js, built from
// the same sources as on a terminal) calls the methods of `page` through
// page_bridge.js; everything it draws arrives as terminal bytes.
(function () {
  'use strict';

  // The VGA's 16 colours in ANSI order (the program itself sends 24-bit
  // colour; these are the terminal's own default and named colours).
  const vga = {
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55',
    brightYellow: '#ffff55', brightBlue: '#5555ff', brightMagenta: '#ff55ff',
    brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const plain = new URLSearchParams(location.search).has('nocool');
  const term = new Terminal({
    cols: 80,
    rows: 25,
    scrollback: 0,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16,
    lineHeight: 1,
    letterSpacing: 0,
    cursorBlink: true,
    theme: Object.assign({ background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa' }, vga),
  });
  term.open(document.getElementById('screen'));
  term.focus();
  document.addEventListener('click', () => term.focus());

  document.getElementById(plain ? 'keys-plain' : 'keys-effects').hidden = false;
  const mode = document.getElementById('mode');
  mode.innerHTML = plain
    ? 'Простой режим. <a href="?">С эффектами</a>'
    : 'Режим с эффектами. <a href="?nocool">Простой режим (nocool)</a>';

  // Runs fn as a task of its own, soon: unlike setTimeout, never held back
  // to 4 ms when the waits follow one another.
  const channel = new MessageChannel();
  const soonQueue = [];
  channel.port1.onmessage = () => soonQueue.shift()();
  function soon(fn) {
    soonQueue.push(fn);
    channel.port2.postMessage(0);
  }

  // Keyboard: what the terminal sends for each key, as bytes. Ctrl+Enter is
  // told by the browser itself, and goes to the program as a terminal with
  // modified keys sends it.
  const encoder = new TextEncoder();
  let input = new Uint8Array(0);
  let inputWaiter = null;
  function typed(text) {
    const bytes = encoder.encode(text);
    const joined = new Uint8Array(input.length + bytes.length);
    joined.set(input);
    joined.set(bytes, input.length);
    input = joined;
    if (inputWaiter) {
      const wake = inputWaiter;
      inputWaiter = null;
      soon(wake);
    }
  }
  term.onData(typed);
  term.attachCustomKeyEventHandler((event) => {
    if (event.key === 'Enter' && event.ctrlKey) {
      if (event.type === 'keydown') typed('\x1b[13;5u');
      event.preventDefault();
      return false;
    }
    return true;
  });

  // Keys for a screen without a keyboard (a tablet's own has no arrows and no
  // Ctrl+Enter): each button sends what its key sends. Pressing one keeps the
  // focus where it was, so a tablet's keyboard does not open for it.
  const padKeys = { up: '\x1b[A', down: '\x1b[B', backspace: '\x7f', enter: '\r',
    'ctrl-enter': '\x1b[13;5u' };
  for (const button of document.querySelectorAll('#pad button')) {
    button.addEventListener('pointerdown', (event) => event.preventDefault());
    button.addEventListener('click', (event) => {
      event.stopPropagation();
      typed(padKeys[button.dataset.key]);
    });
  }

  // Speaker: browsers let a page sound only after a gesture, so the audio
  // starts with the first key; tones before it are silent (their durations
  // are kept all the same, by the program's own waits). A square wave, as a
  // PC speaker's; one oscillator a tone, and a new frequency during a tone
  // takes over in the same oscillator, without a gap.
  let audio = null;
  let oscillator = null;
  let toneHertz = 0;
  function startAudio() {
    if (audio === null) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return;
      audio = new Context();
      const gain = audio.createGain();
      gain.gain.value = 0.05;
      gain.connect(audio.destination);
      audio.speaker = gain;
    }
    if (audio.state === 'suspended') audio.resume();
    if (toneHertz !== 0 && oscillator === null) tone(toneHertz);
  }
  window.addEventListener('keydown', startAudio, true);
  window.addEventListener('pointerdown', startAudio, true);
  window.addEventListener('click', startAudio, true);
  function tone(hertz) {
    toneHertz = hertz;
    if (audio === null) return;
    if (hertz === 0) {
      if (oscillator !== null) oscillator.stop();
      oscillator = null;
    } else if (oscillator !== null) {
      oscillator.frequency.setValueAtTime(hertz, audio.currentTime);
    } else {
      oscillator = audio.createOscillator();
      oscillator.type = 'square';
      oscillator.frequency.value = hertz;
      oscillator.connect(audio.speaker);
      oscillator.start();
    }
  }

  // What the program calls (page_bridge.h).
  let firstFrameSeen = false;
  const page = {
    firstFrameMs: null,
    exitCode: null,
    term: term,
    // When the program's first frame was on the screen: the terminal has
    // parsed it, and the browser has drawn the frame after that.
    write(bytes) {
      term.write(bytes, () => {
        if (firstFrameSeen) return;
        firstFrameSeen = true;
        requestAnimationFrame(() => { page.firstFrameMs = performance.now(); });
      });
    },
    takeInput(capacity) {
      const taken = input.subarray(0, capacity);
      input = input.slice(taken.length);
      return taken;
    },
    // setTimeout for the most of a wait, then short tasks up to the deadline:
    // a timer is often late by a millisecond, and the animations' waits are
    // of a few.
    sleepUntil(deadline, wakeUp) {
      const left = deadline - performance.now();
      if (left >= 3) {
        setTimeout(() => soon(() => page.sleepUntil(deadline, wakeUp)), Math.floor(left) - 2);
      } else if (left > 0) {
        soon(() => page.sleepUntil(deadline, wakeUp));
      } else {
        soon(wakeUp);
      }
    },
    waitInput(deadline, wakeUp) {
      if (input.length > 0) {
        soon(wakeUp);
        return;
      }
      inputWaiter = wakeUp;
      if (deadline >= 0) {
        setTimeout(() => {
          if (inputWaiter === wakeUp) {
            inputWaiter = null;
            soon(wakeUp);
          }
        }, Math.max(0, deadline - performance.now()));
      }
    },
    yieldNow(wakeUp) {
      soon(wakeUp);
    },
    tone: tone,
    ended(code) {
      page.exitCode = code;
      tone(0);
      document.title = 'spiral (завершена)';
      mode.innerHTML = 'Программа завершена. <a href="">Начать снова</a>, ' + (plain
        ? '<a href="?">с эффектами</a>.' : '<a href="?nocool">в простом режиме</a>.');
    },
    // The terminal's text, row by row (for a person who copies it, and for
    // the page's tests).
    text() {
      const buffer = term.buffer.active;
      const rows = [];
      for (let y = 0; y < term.rows; y++) rows.push(buffer.getLine(y).translateToString(true));
      return rows;
    },
  };
  window.spiralPage = page;

  createSpiral({
    spiralPage: page,
    arguments: plain ? ['nocool'] : [],
    print: (text) => console.log(text),
    printErr: (text) => console.error(text),
    onAbort: (what) => {
      tone(0);
      mode.textContent = `Программа остановилась из-за внутренней ошибки (${what}).`;
    },
  });
})();
