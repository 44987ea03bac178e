// Plays a movie in the Ruffle Flash player inside headless Chromium and
// collects what the runtime reports to the page through ExternalInterface.
//
// The page and the movie are served from 127.0.0.1 on a free port; the
// browser is the system's chromium with a fresh profile of its own.
import http from 'node:http';
import fs from 'node:fs';
import fsp from 'node:fs/promises';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { PNG } from 'pngjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const ruffleDir = path.join(here, 'node_modules', '@ruffle-rs', 'ruffle');

// The browser as a user has it, but that this machine has no graphics
// card (WebGL, which the player's Stage3D draws with, then runs on
// SwiftShader) and no network beyond the loopback.
export const plainFlags = [
  '--no-sandbox',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--enable-unsafe-swiftshader',
];
// For the test pages that set the player up themselves: sound may start
// without a click, so the player never lays its "Click to unmute" overlay
// over the picture. Published pages set the player up so that it needs no
// such flag.
const soundFlags = [...plainFlags, '--autoplay-policy=no-user-gesture-required'];

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.swf': 'application/x-shockwave-flash',
  '.map': 'application/json',
};

function pageHtml(width, height, backgroundColor, flashVars) {
  // The runtime calls ombriskMessage(text) for every step it reports.
  return `<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>movie</title>
<style>html,body{margin:0;padding:0;background:#808080}#stage{width:${width}px;height:${height}px}</style>
<script>
window.ombriskMessages = [];
window.ombriskMessage = function (text) { window.ombriskMessages.push(String(text)); };
</script>
<script src="/ruffle/ruffle.js"></script>
</head><body><div id="stage"></div>
<script>
window.RufflePlayer = window.RufflePlayer || {};
const config = { logLevel: "info", allowScriptAccess: true, autoplay: "on", splashScreen: false, unmuteOverlay: "hidden", backgroundColor: ${JSON.stringify(backgroundColor)} };
window.RufflePlayer.config = config;
// Plays the server's current movie in a new player of the given size; the
// page's earlier player goes.
window.ombriskPlay = (width, height, parameters, serial) => {
  window.ombriskMessages = [];
  const stage = document.getElementById("stage");
  stage.replaceChildren();
  stage.style.width = width + "px";
  stage.style.height = height + "px";
  const player = window.RufflePlayer.newest().createPlayer();
  player.id = "player";
  player.style.width = width + "px";
  player.style.height = height + "px";
  stage.appendChild(player);
  player.ruffle().load({ url: "/movie.swf?" + serial, parameters, ...config }).catch((e) => window.ombriskMessage("load failed: " + e));
};
window.addEventListener("load", () => window.ombriskPlay(${width}, ${height}, ${JSON.stringify(flashVars || {})}, 0));
</script></body></html>`;
}

// Serves what `resolve(pathname)` gives ({ body, type } or null) and, with
// `withPlayer`, the test's player files under /ruffle/; nothing else.
function startServer(resolve, withPlayer) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let found = null;
    if (url.pathname === '/favicon.ico') {
      res.writeHead(204);
      res.end();
      return;
    }
    if (withPlayer && url.pathname.startsWith('/ruffle/')) {
      const name = path.basename(url.pathname);
      const file = path.join(ruffleDir, name);
      if (fs.existsSync(file)) {
        // The player's own files may be kept: later pages of a session
        // then reuse them, and the browser its compiled code.
        found = { body: fs.readFileSync(file), type: contentTypes[path.extname(name)] || 'application/octet-stream', keep: true };
      }
    } else {
      found = resolve(url.pathname, url.search);
    }
    if (found !== null && found.answer) {
      found.answer(res);
      return;
    }
    if (found === null) {
      res.writeHead(404);
      res.end();
      return;
    }
    // A refusal, with a short page of its own, as servers answer one.
    if (found.status) {
      res.writeHead(found.status, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
      res.end(`<html><body><h1>${found.status}</h1></body></html>`);
      return;
    }
    res.writeHead(200, { 'Content-Type': found.type, 'Cache-Control': found.keep ? 'max-age=3600' : 'no-store' });
    res.end(found.body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server));
  });
}

// Waits until the page has heard `waitFor` (a message, or a regular
// expression one must match) or `timeoutMs` passes; gives whether it was
// heard and every message so far.
async function waitForMessage(page, waitFor, timeoutMs) {
  let reached = true;
  try {
    const pattern = waitFor instanceof RegExp ? { source: waitFor.source, flags: waitFor.flags } : null;
    await page.waitForFunction(
      ([m, p]) => window.ombriskMessages.some((text) => (p ? new RegExp(p.source, p.flags).test(text) : text === m)),
      [pattern ? null : waitFor, pattern],
      { timeout: timeoutMs, polling: 100 },
    );
  } catch {
    reached = false;
  }
  const messages = await page.evaluate(() => window.ombriskMessages.slice());
  return { reached, messages };
}

// The system's chromium, headless, over a fresh profile folder of its own
// (a persistent context: the profile of this run only). `close` ends the
// browser and removes the folder.
async function launchBrowser(viewport, flags) {
  const profile = await fsp.mkdtemp(path.join(os.tmpdir(), 'ombrisk-e2e-'));
  let browser;
  try {
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.OMBRISK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: flags,
      viewport,
    });
  } catch (e) {
    await fsp.rm(profile, { recursive: true, force: true });
    throw e;
  }
  return {
    browser,
    async close() {
      await browser.close();
      await fsp.rm(profile, { recursive: true, force: true });
    },
  };
}

async function stopServer(server) {
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
}

// A browser and a server that serves what `resolve` gives, started together
// and ended together: the browser with `flags`, the server with the test's
// player files when the pages are the test's own (`withPlayer`).
async function openSession(resolve, viewport, { flags = soundFlags, withPlayer = true } = {}) {
  const server = await startServer(resolve, withPlayer);
  let launched;
  try {
    launched = await launchBrowser(viewport, flags);
  } catch (e) {
    await stopServer(server);
    throw e;
  }
  return {
    browser: launched.browser,
    port: server.address().port,
    async close() {
      await launched.close();
      await stopServer(server);
    },
  };
}

// A new page of the session that keeps its console lines in `lines`.
async function newPage(session, lines) {
  const page = await session.browser.newPage();
  page.on('console', (m) => lines.push(`${m.type()}: ${m.text()}`));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  return page;
}

// The end of every play: the wait for `waitFor`, a few more frames so that
// the shot shows a presented frame, then what `measure` takes of the page
// and the shot `shoot` takes. The shot is kept when the wait failed too: it
// shows how far the movie got.
async function finishPlay(page, { waitFor, timeoutMs, settleMs, shoot, measure = null, screenshotPath, consoleLines }) {
  const { reached, messages } = await waitForMessage(page, waitFor, timeoutMs);
  if (reached) {
    await page.waitForTimeout(settleMs);
    // Two more frames painted, when the page gets to paint them: a busy
    // software renderer may take long, so this wait has a bound.
    await page.evaluate(
      () =>
        new Promise((done) => {
          setTimeout(done, 10000);
          requestAnimationFrame(() => requestAnimationFrame(done));
        }),
    );
  }
  const players = measure ? await measure(page) : null;
  const shot = await shoot(page);
  if (screenshotPath) await fsp.writeFile(screenshotPath, shot);
  const png = reached ? PNG.sync.read(shot) : null;
  return { reached, messages, consoleLines, png, players };
}

// One browser, page and server for movies played one after another (the
// browser's start and the player's own loading are the slow part of a
// play): each later movie replaces the page's player with a new one.
// `play` plays a movie (its bytes, `movieBytes`, or its path, `moviePath`)
// in a player of `width` by `height` with FlashVars `flashVars` (an object
// of strings) until the runtime reports `waitFor` (a message the page must
// receive, or a regular expression one must match) or `timeoutMs` passes.
// The player shows `backgroundColor` ("#RRGGBB") where the movie draws
// nothing, instead of the movie's own background; null keeps the movie's.
// It returns the messages, the console lines and the shot of the player
// area as decoded PNG, and what `measure(page)` gives once the movie has
// played `settleMs` longer (`players`). `resize` gives the playing player a
// new size.
// `close` ends the session.
//
// For tests that act on a playing movie: `page()` is the page that plays
// it, `context` the browser (its pages), `pointerReady()` readies the
// player for the mouse (see below), `shoot(width, height)` takes the page's
// top left (the player area of the last play by default) as decoded PNG
// again, `forgetPage()` drops a page that has gone
// elsewhere (the next play loads a new one), `requests` lists the path and
// query of every request the server got, and the server answers the paths
// of `pages` ({ '/name.html': text }) with those texts.
export async function openPlayer({ viewport = { width: 680, height: 520 }, pages = {} } = {}) {
  const current = { page: '', movieBytes: null };
  const requests = [];
  const session = await openSession((pathname, search) => {
    requests.push(pathname + (search || ''));
    if (pathname === '/' || pathname === '/index.html') return { body: current.page, type: contentTypes['.html'] };
    if (pathname === '/movie.swf') return { body: current.movieBytes, type: contentTypes['.swf'] };
    if (Object.hasOwn(pages, pathname)) return { body: pages[pathname], type: contentTypes['.html'] };
    return null;
  }, viewport);
  let page = null;
  let pageBackground;
  let serial = 0;
  let lastSize = { width: 0, height: 0 };
  const consoleLines = [];
  async function play({ moviePath, movieBytes, width, height, waitFor, timeoutMs = 60000, screenshotPath, backgroundColor = null, flashVars = null, settleMs = 500, measure = null }) {
    current.movieBytes = movieBytes || (await fsp.readFile(moviePath));
    consoleLines.length = 0;
    if (page === null || pageBackground !== backgroundColor) {
      if (page !== null) await page.close();
      current.page = pageHtml(width, height, backgroundColor, flashVars);
      pageBackground = backgroundColor;
      page = await newPage(session, consoleLines);
      await page.setViewportSize({ width: width + 40, height: height + 40 });
      await page.goto(`http://127.0.0.1:${session.port}/`);
    } else {
      await page.setViewportSize({ width: width + 40, height: height + 40 });
      await page.evaluate(([w, h, p, n]) => window.ombriskPlay(w, h, p, n), [width, height, flashVars || {}, ++serial]);
    }
    // The player sits at the page's top left (the page has no margins). A
    // clipped page shot, unlike an element's, does not wait for the page to
    // be still, which a busy software renderer may never be.
    const shoot = (p) => p.screenshot({ clip: { x: 0, y: 0, width, height }, timeout: Math.max(timeoutMs, 30000) });
    lastSize = { width, height };
    const result = await finishPlay(page, { waitFor, timeoutMs, settleMs, shoot, measure, screenshotPath, consoleLines });
    return { ...result, consoleLines: consoleLines.slice() };
  }
  // Gives the player of the last play, and its place on the page, a new
  // size, as a page laid out anew does; the movie plays on.
  async function resize(width, height) {
    await page.setViewportSize({ width: width + 40, height: height + 40 });
    await page.evaluate(([w, h]) => {
      for (const id of ['stage', 'player']) {
        const e = document.getElementById(id);
        e.style.width = w + 'px';
        e.style.height = h + 'px';
      }
    }, [width, height]);
  }
  // The shot of the page's top left `width` by `height` pixels, decoded.
  async function shoot(width, height, screenshotPath = null) {
    const shot = await page.screenshot({ clip: { x: 0, y: 0, width, height }, timeout: 60000 });
    if (screenshotPath) await fsp.writeFile(screenshotPath, shot);
    return PNG.sync.read(shot);
  }
  async function close() {
    if (page !== null) await page.close();
    await session.close();
  }
  // The shot of the page's top left `width` by `height` pixels, decoded.
  async function shoot(width = lastSize.width, height = lastSize.height, screenshotPath = null) {
    const shot = await page.screenshot({ clip: { x: 0, y: 0, width, height }, timeout: 60000 });
    if (screenshotPath) await fsp.writeFile(screenshotPath, shot);
    return PNG.sync.read(shot);
  }
  // On a software renderer the player lays a notice over the movie the
  // first time the mouse comes over it, which then takes the mouse's
  // events: bring it up and put it away before the test's own moves.
  async function pointerReady() {
    await page.mouse.move(1, 1);
    await page.mouse.move(2, 2);
    await page.waitForTimeout(200);
    await page.evaluate(() => {
      const root = document.getElementById('player')?.shadowRoot;
      root?.getElementById('hardware-acceleration-modal')?.classList.add('hidden');
    });
  }
  async function forgetPage() {
    if (page !== null) await page.close();
    page = null;
  }
  return { play, resize, close, page: () => page, context: session.browser, pointerReady, shoot, forgetPage, requests };
}

// The runtime's reports reach the page through its function
// ombriskMessage, which a published page does not define: the test's pages
// get one before any script of theirs runs.
function listenToTheRuntime() {
  window.ombriskMessages = [];
  window.ombriskMessage = function (text) {
    window.ombriskMessages.push(String(text));
  };
}

// The files of one folder and the folders below it, as they are. The path
// of the address, percent-decoded as bytes of UTF-8, names a file below the
// folder; anything else is not found.
function folderResolver(folder, htmlType = 'text/html; charset=iso-8859-1') {
  const root = path.resolve(folder);
  return (pathname) => {
    let name;
    try {
      name = decodeURIComponent(pathname);
    } catch {
      return null;
    }
    const file = path.resolve(root, '.' + path.posix.normalize('/' + name));
    if (!file.startsWith(root + path.sep)) return null;
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return null;
    const type = path.extname(file) === '.html' ? htmlType : contentTypes[path.extname(file)] || 'application/octet-stream';
    return { body: fs.readFileSync(file), type };
  };
}

// One browser, as a user has it (see plainFlags: the browser's own autoplay
// policy, no extension), and a server of folders as they are, for published
// pages played one after another, each in a page of its own.
//
// `open` serves `folder` and opens its page `pageName` in a window of
// `width` by `height`; it gives the page, every request the server answered
// for it (path and status) and the page's console lines.
//
// `play` opens a page and waits until the runtime reports `waitFor` (a
// message, or a regular expression one must match) or `timeoutMs` passes,
// and returns what that play does, with the screenshot of the whole window
// and, in `players`, the place and size of each player on the page.
export async function openPages() {
  let resolve = () => null;
  let requests = [];
  const session = await openSession(
    (pathname) => {
      const found = resolve(pathname);
      requests.push({ path: pathname, status: found === null ? 404 : 200 });
      return found;
    },
    { width: 1000, height: 600 },
    { flags: plainFlags, withPlayer: false },
  );
  async function open({ folder, pageName, width, height }) {
    resolve = folderResolver(folder);
    requests = [];
    const consoleLines = [];
    const page = await newPage(session, consoleLines);
    await page.addInitScript(listenToTheRuntime);
    await page.setViewportSize({ width, height });
    await page.goto(`http://127.0.0.1:${session.port}/${encodeURIComponent(pageName)}`);
    return { page, requests, consoleLines };
  }
  async function play({ folder, pageName, width, height, waitFor, timeoutMs = 60000, screenshotPath }) {
    const { page, consoleLines } = await open({ folder, pageName, width, height });
    try {
      return await finishPlay(page, {
        waitFor,
        timeoutMs,
        settleMs: 500,
        shoot: (p) => p.screenshot(),
        measure: (p) =>
          p.evaluate(() =>
            Array.from(document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player')).map((e) => {
              const r = e.getBoundingClientRect();
              return { tag: e.tagName.toLowerCase(), id: e.id, x: r.x, y: r.y, width: r.width, height: r.height };
            }),
          ),
        screenshotPath,
        consoleLines,
      });
    } finally {
      await page.close();
    }
  }
  return { open, play, waitForMessage, requests: () => requests, close: () => session.close() };
}

// A server of one folder at a time, as it is, on 127.0.0.1, for browsers
// of any engine: `serve(folder)` serves `folder` from then on, its pages
// as HTML, or with `xhtml` as XHTML (application/xhtml+xml, as some
// servers send a page of an XHTML doctype); `statuses` maps a path
// ("/torus.swf") to the status the server answers it with instead (403,
// 404, 500), whether the file is there or not; `answers` maps a path to a
// function that answers it itself, given the file there ({ body, type } or
// null) and the response to write (a server that sends a page of its own
// for every address, holds a file back or adds a header to a page);
// `requests()` lists the path and status of every request since.
export async function openFolderServer() {
  let resolve = () => null;
  let requests = [];
  const server = await startServer((pathname) => {
    const found = resolve(pathname);
    requests.push({ path: pathname, status: found === null ? 404 : found.status || 200 });
    return found;
  }, false);
  return {
    port: server.address().port,
    serve(folder, { xhtml = false, statuses = {}, answers = {} } = {}) {
      const fromFolder = xhtml ? folderResolver(folder, 'application/xhtml+xml') : folderResolver(folder);
      resolve = (pathname) => {
        const answer = answers[pathname];
        if (answer) {
          const file = fromFolder(pathname);
          return { answer: (res) => answer(file, res) };
        }
        const status = statuses[pathname];
        if (status === 404) return null;
        return status ? { status } : fromFolder(pathname);
      };
      requests = [];
    },
    requests: () => requests,
    close: () => stopServer(server),
  };
}

// The colour of the pixel at (x, y) as [r, g, b].
export function pixelAt(png, x, y) {
  const i = (png.width * y + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}
