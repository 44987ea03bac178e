// The three browser engines a published page must play in, each driven as
// a user has it: Debian's chromium (headless, through playwright-core),
// Debian's firefox-esr (with a window on the X display, over WebDriver BiDi
// through puppeteer-core) and Debian's WebKitGTK
// (a plain window holding one web view, through tests/e2e/webkit_driver.py),
// each under the locale given (LANG), with a fresh profile of its own.
//
//   const browser = await launchEngine('firefox', { lang: 'C.UTF-8' });
//   const page = await browser.open(url, { width, height });
//   await page.evaluate('document.title');   // an expression's value
//   const png = await page.shot();           // the viewport, decoded
//   await page.resize(width, height);        // the viewport, a new size
//   await page.close(); await browser.close();
//
// A page opened with `init` runs that script, before any script of its
// own, in every document it loads (as a browser that lacks a feature
// would be simulated).
//
// A page opened with `left` has its window that many pixels from the
// screen's left edge (Firefox and WebKitGTK): pages played at the same time
// in browsers of their own then do not cover one another, as a window that
// another covers draws nothing.
//
// A page opened with `scale` has that many device pixels to a CSS pixel,
// as on a screen at 200 % (Chromium and Firefox); WebKitGTK takes its
// scale at the start, as GTK does (`launchEngine('webkit', { scale })`).
//
// Every page hears the runtime's reports: it gets the function
// ombriskMessage, which keeps them in window.ombriskMessages, before any
// script of its own runs.
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';
import { plainFlags } from './player.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));

export const engineNames = ['chromium', 'firefox', 'webkit'];

const listener =
  'window.ombriskMessages = []; window.ombriskMessage = function (text) { window.ombriskMessages.push(String(text)); };';

// The browser's environment: the locale given, and the display of the run
// for the engines that open a window.
function environment(lang) {
  const env = { ...process.env, LANG: lang };
  delete env.LANGUAGE;
  delete env.LC_ALL;
  delete env.LC_MESSAGES;
  return env;
}

async function launchChromium({ lang, webgl }) {
  const flags = [...plainFlags];
  // A browser without WebGL: the player then draws with its canvas.
  if (!webgl) flags.push('--disable-3d-apis');
  const browser = await chromium.launch({
    executablePath: process.env.OMBRISK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: flags,
    env: environment(lang),
  });
  return {
    async open(url, { width, height, scale = 1, init = '' }) {
      const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor: scale });
      const page = await context.newPage();
      const consoleLines = [];
      page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
      await page.addInitScript({ content: listener + init });
      await page.goto(url, { waitUntil: 'commit' });
      return {
        consoleLines,
        evaluate: (expression) => page.evaluate(expression),
        shot: async () => PNG.sync.read(await page.screenshot({ timeout: 60000 })),
        resize: (w, h) => page.setViewportSize({ width: w, height: h }),
        close: () => context.close(),
      };
    },
    close: () => browser.close(),
  };
}

async function launchFirefox({ lang, webgl }) {
  const profile = await fsp.mkdtemp(path.join(os.tmpdir(), 'ombrisk-firefox-'));
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      protocol: 'webDriverBiDi',
      executablePath: process.env.OMBRISK_FIREFOX || '/usr/bin/firefox-esr',
      // A window on the X display, where it draws with Mesa's WebGL;
      // without WebGL, WebGL turned off in its settings.
      headless: false,
      extraPrefsFirefox: webgl ? {} : { 'webgl.disabled': true },
      userDataDir: profile,
      env: environment(lang),
      defaultViewport: null,
    });
  } catch (e) {
    await fsp.rm(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    async open(url, { width, height, scale = 1, init = '', left = 0 }) {
      const page = await browser.newPage();
      if (left !== 0) await browser.setWindowBounds(await page.windowId(), { left, top: 0 });
      const consoleLines = [];
      page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
      await page.setViewport({ width, height, deviceScaleFactor: scale });
      await page.evaluateOnNewDocument(listener + init);
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      return {
        consoleLines,
        evaluate: (expression) => page.evaluate(expression),
        shot: async () => PNG.sync.read(Buffer.from(await page.screenshot())),
        resize: (w, h) => page.setViewport({ width: w, height: h, deviceScaleFactor: scale }),
        close: () => page.close(),
      };
    },
    async close() {
      await browser.close();
      await fsp.rm(profile, { recursive: true, force: true });
    },
  };
}

async function launchWebKit({ lang, webgl, scale }) {
  if (!webgl) throw new Error('the WebKitGTK driver has no run without WebGL');
  const work = await fsp.mkdtemp(path.join(os.tmpdir(), 'ombrisk-webkit-'));
  const env = { ...environment(lang), XDG_CACHE_HOME: path.join(work, 'cache'), XDG_DATA_HOME: path.join(work, 'data') };
  if (scale !== 1) env.GDK_SCALE = String(scale);
  const child = spawn(process.env.OMBRISK_PYTHON || '/usr/bin/python3', [path.join(here, 'webkit_driver.py')], {
    stdio: ['pipe', 'pipe', 'pipe', 'pipe'],
    env,
  });
  // The engine writes the page's console to the driver's output.
  let consoleLines = [];
  const keep = (data) => consoleLines.push(...data.toString().split('\n').filter((l) => l.trim()));
  child.stdout.on('data', keep);
  child.stderr.on('data', keep);
  const waiting = [];
  let ended = null;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.on('exit', (code, signal) => {
    ended = `the WebKitGTK driver ended (${signal || code})`;
    while (waiting.length > 0) waiting.shift().reject(new Error(ended));
  });
  readline.createInterface({ input: child.stdio[3] }).on('line', (line) => {
    const next = waiting.shift();
    if (next) next.resolve(JSON.parse(line));
  });
  const send = (command, timeoutMs = 60000) =>
    new Promise((resolve, reject) => {
      if (ended) {
        reject(new Error(ended));
        return;
      }
      const timer = setTimeout(() => reject(new Error(`the WebKitGTK driver did not answer ${command.cmd}`)), timeoutMs);
      waiting.push({
        resolve: (answer) => {
          clearTimeout(timer);
          if (answer.ok) resolve(answer);
          else reject(new Error(`${command.cmd}: ${answer.error}`));
        },
        reject: (e) => {
          clearTimeout(timer);
          reject(e);
        },
      });
      child.stdin.write(JSON.stringify(command) + '\n');
    });
  return {
    async open(url, { width, height, init = '', left = 0 }) {
      consoleLines = [];
      await send({ cmd: 'open', url, width, height, left, init: listener + init });
      const shotPath = path.join(work, 'shot.png');
      return {
        get consoleLines() {
          return consoleLines;
        },
        evaluate: async (expression) => (await send({ cmd: 'eval', script: expression })).value,
        shot: async () => {
          await send({ cmd: 'shot', path: shotPath });
          return PNG.sync.read(await fsp.readFile(shotPath));
        },
        resize: (w, h) => send({ cmd: 'resize', width: w, height: h }),
        close: () => send({ cmd: 'close' }),
      };
    },
    async close() {
      try {
        await send({ cmd: 'quit' }, 10000);
      } catch {
        child.kill();
      }
      const killer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await exited;
      clearTimeout(killer);
      // The engine's helper processes may still be writing their caches a
      // moment after the driver has gone.
      await fsp.rm(work, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
    },
  };
}

// Starts `engine` under the locale `lang`; without `webgl` the browser
// gives pages no WebGL. WebKitGTK draws every page at `scale`.
export async function launchEngine(engine, { lang = 'C.UTF-8', webgl = true, scale = 1 } = {}) {
  if (engine === 'chromium') return launchChromium({ lang, webgl });
  if (engine === 'firefox') return launchFirefox({ lang, webgl });
  if (engine === 'webkit') return launchWebKit({ lang, webgl, scale });
  throw new Error(`no engine ${engine}`);
}

// What is missing for the engines to run here, as lines (tools/setup.sh
// installs it).
function missingEngines() {
  const missing = [];
  const need = (file, what) => {
    if (!fs.existsSync(file)) missing.push(`${file} (${what})`);
  };
  need(process.env.OMBRISK_CHROMIUM || '/usr/bin/chromium', 'Debian package chromium');
  need(process.env.OMBRISK_FIREFOX || '/usr/bin/firefox-esr', 'Debian package firefox-esr');
  need(process.env.OMBRISK_PYTHON || '/usr/bin/python3', 'Debian package python3-gi');
  if (!fs.existsSync(path.join(here, 'node_modules', 'puppeteer-core'))) missing.push(`${here}/node_modules/puppeteer-core (npm ci)`);
  return missing;
}

// The engines a test runs in: those its command line names, or all. A
// name that is no engine ends the test with its `usage`, an engine that
// cannot run here with what is missing.
export function chosenEngines(chosen, usage) {
  if (chosen.some((e) => !engineNames.includes(e))) {
    console.error(usage);
    process.exit(2);
  }
  const missing = missingEngines();
  if (missing.length > 0) {
    console.error(`The browsers are missing: run tools/setup.sh.\n  ${missing.join('\n  ')}`);
    process.exit(1);
  }
  return chosen.length > 0 ? chosen : engineNames;
}

// The first of a page's console lines that says the player itself died:
// its WebAssembly stopped on a fault of the engine's (a RuntimeError, as
// "Out of bounds memory access"), the player panicked, or the engine's
// process of the page ended; null while none does. A fault inside a frame
// leaves the player's core locked: the picture stands still and every
// later frame logs "Unable to lock Ruffle core". A panic's place ends in
// ":" and its reason is the next line: the two are given as one.
export function playerCrash(consoleLines) {
  const at = consoleLines.findIndex((l) => /\bRuntimeError\b|\bpanicked at\b|the web process of the page ended/.test(l));
  if (at < 0) return null;
  const line = consoleLines[at];
  return line.endsWith(':') && at + 1 < consoleLines.length ? `${line} ${consoleLines[at + 1].trim()}` : line;
}

// Waits until the page has heard a report that `test` takes, or `timeoutMs`
// passes, or the player dies (`playerCrash`); gives the reports so far,
// whether one was heard and the line of the player's death, if any.
export async function waitForReport(page, test, timeoutMs) {
  const until = Date.now() + timeoutMs;
  for (;;) {
    const messages = (await page.evaluate('window.ombriskMessages ? window.ombriskMessages.slice() : []')) || [];
    if (messages.some(test)) return { reached: true, messages, crash: null };
    const crash = playerCrash(page.consoleLines);
    if (crash || Date.now() > until) return { reached: false, messages, crash };
    await new Promise((r) => setTimeout(r, 100));
  }
}

// The pixels of `png` in the rectangle at (x, y) of `width` by `height`.
export function crop(png, x, y, width, height) {
  const out = new PNG({ width, height });
  for (let row = 0; row < height; row++) {
    const from = ((y + row) * png.width + x) * 4;
    png.data.copy(out.data, row * width * 4, from, from + width * 4);
  }
  return out;
}
