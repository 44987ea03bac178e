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

const chromiumFlags = [
  '--no-sandbox',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--enable-unsafe-swiftshader',
];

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
const config = { logLevel: "info", allowScriptAccess: true, autoplay: "on", splashScreen: false, backgroundColor: ${JSON.stringify(backgroundColor)} };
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

// Serves what `resolve(pathname)` gives ({ body, type } or null) and the
// player's files under /ruffle/; nothing else.
function startServer(resolve) {
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let found = null;
    if (url.pathname === '/favicon.ico') {
      res.writeHead(204);
      res.end();
      return;
    }
    if (url.pathname.startsWith('/ruffle/')) {
      const name = path.basename(url.pathname);
      const file = path.join(ruffleDir, name);
      if (fs.existsSync(file)) {
        found = { body: fs.readFileSync(file), type: contentTypes[path.extname(name)] || 'application/octet-stream' };
      }
    } else {
      found = resolve(url.pathname);
    }
    if (found === null) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': found.type, 'Cache-Control': 'no-store' });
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

// One browser, page and server for movies played one after another (the
// browser's start and the player's own loading are the slow part of a
// play): each later movie replaces the page's player with a new one.
// `play` takes what playMovie takes, with the movie's bytes (`movieBytes`)
// or its path, and FlashVars (`flashVars`, an object of strings); `close`
// ends the session.
export async function openPlayer({ viewport = { width: 680, height: 520 } } = {}) {
  const current = { page: '', movieBytes: null };
  const server = await startServer((pathname) => {
    if (pathname === '/' || pathname === '/index.html') return { body: current.page, type: contentTypes['.html'] };
    if (pathname === '/movie.swf') return { body: current.movieBytes, type: contentTypes['.swf'] };
    return null;
  });
  const port = server.address().port;
  const profile = await fsp.mkdtemp(path.join(os.tmpdir(), 'ombrisk-e2e-'));
  let browser = null;
  try {
    // A persistent context over a fresh folder: the profile of this run only.
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.OMBRISK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: chromiumFlags,
      viewport,
    });
  } catch (e) {
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await fsp.rm(profile, { recursive: true, force: true });
    throw e;
  }
  let page = null;
  let pageBackground;
  let serial = 0;
  let consoleLines = [];
  async function play({ moviePath, movieBytes, width, height, waitFor, timeoutMs = 60000, screenshotPath, backgroundColor = null, flashVars = null, settleMs = 500 }) {
    current.movieBytes = movieBytes || (await fsp.readFile(moviePath));
    consoleLines = [];
    if (page === null || pageBackground !== backgroundColor) {
      if (page !== null) await page.close();
      current.page = pageHtml(width, height, backgroundColor, flashVars);
      pageBackground = backgroundColor;
      page = await browser.newPage();
      page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
      page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
      await page.setViewportSize({ width: width + 40, height: height + 40 });
      await page.goto(`http://127.0.0.1:${port}/`);
    } else {
      await page.setViewportSize({ width: width + 40, height: height + 40 });
      await page.evaluate(([w, h, p, n]) => window.ombriskPlay(w, h, p, n), [width, height, flashVars || {}, ++serial]);
    }
    const { reached, messages } = await waitForMessage(page, waitFor, timeoutMs);
    // A few more frames, so that the shot shows a presented frame. The
    // shot is kept when the wait failed too: it shows how far the movie got.
    if (reached) await page.waitForTimeout(settleMs);
    // The first frames compile the scene's programs, slow in a software renderer.
    const shot = await page.locator('#stage').screenshot({ timeout: Math.max(timeoutMs, 30000) });
    if (screenshotPath) await fsp.writeFile(screenshotPath, shot);
    const png = reached ? PNG.sync.read(shot) : null;
    return { reached, messages, consoleLines, png };
  }
  async function close() {
    if (page !== null) await page.close();
    await browser.close();
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await fsp.rm(profile, { recursive: true, force: true });
  }
  return { play, close };
}

// Plays `moviePath` until the runtime reports `waitFor` (a message the page
// must receive, or a regular expression one must match) or `timeoutMs`
// passes. The player shows `backgroundColor` ("#RRGGBB") where the movie
// draws nothing, instead of the movie's own background; null keeps the
// movie's. Returns the messages, the console lines and the screenshot of
// the player area as decoded PNG.
export async function playMovie(options) {
  const player = await openPlayer({ viewport: { width: options.width + 40, height: options.height + 40 } });
  try {
    return await player.play(options);
  } finally {
    await player.close();
  }
}

// What a served page gets besides its own text: the hook that collects the
// runtime's reports and the player's script, which takes the page's object
// and embed elements over. The player shows `backgroundColor` where the
// movie draws nothing.
function playerScripts(backgroundColor) {
  const config = { logLevel: 'info', allowScriptAccess: true, autoplay: 'on', splashScreen: false, backgroundColor };
  return `<script>
window.ombriskMessages = [];
window.ombriskMessage = function (text) { window.ombriskMessages.push(String(text)); };
window.RufflePlayer = window.RufflePlayer || {};
window.RufflePlayer.config = ${JSON.stringify(config)};
</script>
<script src="/ruffle/ruffle.js"></script>
`;
}

// The files of one folder, as they are; the player's scripts go in at the
// start of the head of `pageName`. A name is one path segment of the
// address, percent-decoded as bytes of UTF-8.
function folderResolver(folder, pageName, backgroundColor) {
  return (pathname) => {
    let name;
    try {
      name = decodeURIComponent(pathname.slice(1));
    } catch {
      return null;
    }
    if (name === '' || name.includes('/') || name === '.' || name === '..') return null;
    const file = path.join(folder, name);
    if (!fs.existsSync(file) || !fs.statSync(file).isFile()) return null;
    let body = fs.readFileSync(file);
    const type = contentTypes[path.extname(name)] || 'application/octet-stream';
    if (name === pageName) {
      const text = body.toString('latin1');
      const at = text.indexOf('<head>');
      if (at < 0) return null;
      body = Buffer.from(text.slice(0, at + 6) + playerScripts(backgroundColor) + text.slice(at + 6), 'latin1');
      return { body, type: 'text/html; charset=iso-8859-1' };
    }
    return { body, type };
  };
}

// Plays the page `pageName` of `folder`, served as it is with the player's
// scripts added (see playMovie for `waitFor` and `backgroundColor`), in a
// window of `width` by `height`. Returns what playMovie does, with the
// screenshot of the whole window and, in `players`, the place and size of
// each player on the page.
export async function playPage({ folder, pageName, width, height, waitFor, timeoutMs = 60000, screenshotPath, backgroundColor = null }) {
  const server = await startServer(folderResolver(folder, pageName, backgroundColor));
  return runBrowser(server, {
    address: '/' + encodeURIComponent(pageName),
    viewport: { width, height },
    shoot: (page) => page.screenshot(),
    measure: (page) =>
      page.evaluate(() =>
        Array.from(document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player')).map((e) => {
          const r = e.getBoundingClientRect();
          return { tag: e.tagName.toLowerCase(), id: e.id, x: r.x, y: r.y, width: r.width, height: r.height };
        }),
      ),
    waitFor,
    timeoutMs,
    screenshotPath,
  });
}

async function runBrowser(server, { address, viewport, shoot, measure = null, waitFor, timeoutMs, screenshotPath }) {
  const port = server.address().port;
  const profile = await fsp.mkdtemp(path.join(os.tmpdir(), 'ombrisk-e2e-'));
  const consoleLines = [];
  let browser = null;
  try {
    // A persistent context over a fresh folder: the profile of this run only.
    browser = await chromium.launchPersistentContext(profile, {
      executablePath: process.env.OMBRISK_CHROMIUM || '/usr/bin/chromium',
      headless: true,
      args: chromiumFlags,
      viewport,
    });
    const page = await browser.newPage();
    page.on('console', (m) => consoleLines.push(`${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => consoleLines.push(`pageerror: ${e.message}`));
    await page.goto(`http://127.0.0.1:${port}${address}`);
    const { reached, messages } = await waitForMessage(page, waitFor, timeoutMs);
    // A few more frames, so that the shot shows a presented frame. The
    // shot is kept when the wait failed too: it shows how far the movie got.
    if (reached) await page.waitForTimeout(500);
    const players = measure ? await measure(page) : null;
    const shot = await shoot(page);
    if (screenshotPath) await fsp.writeFile(screenshotPath, shot);
    const png = reached ? PNG.sync.read(shot) : null;
    return { reached, messages, consoleLines, png, players };
  } finally {
    if (browser) await browser.close();
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    await fsp.rm(profile, { recursive: true, force: true });
  }
}

// The colour of the pixel at (x, y) as [r, g, b].
export function pixelAt(png, x, y) {
  const i = (png.width * y + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}
