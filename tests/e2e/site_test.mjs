// The published page as the visitors of a site meet it, in Chromium,
// Firefox ESR and WebKitGTK (engines.mjs), from a web server on 127.0.0.1:
//
// - windows from 1000 by 2300 to 3840 by 2160 pixels, and a window of 1920
//   by 1080 on a screen at 200 %: the resizing page of a torus that stands
//   still (runtime/tools/SceneFixtures.hx) must cover the whole window
//   with the scene, the page's own colour nowhere, and the torus's middle
//   must lie within 2 % of the window's sides of where it lies at 1920 by
//   1080. The page is opened at 3840 by 2160 (the time to its first frame
//   is printed) and then given the other sizes, as a visitor's window is.
//   Its site sends a Content-Security-Policy-Report-Only that would refuse
//   the player's fetches and WebAssembly, and the page must name nothing;
//   it sends the movie with Cache-Control: no-cache, and the browser must
//   ask for it once;
// - an upload gone wrong, for each layout: the movie cut in half or empty
//   (and for the fixed page cut inside its header, and uncompressed and cut
//   short), the player's script
//   missing, its WebAssembly module missing, and for the resizing page
//   createflash.js missing: the page must name the file in the movie's
//   place, in a dark box, and say that it must be uploaded again;
// - a movie the server holds back 20 s, both layouts at once: the page's
//   loading line at 3 s and 10 s, with the bytes that have come (of the
//   movie's size where the server says it), and the movie playing, without
//   a click and without the line, once it comes, the movie (sent with
//   Cache-Control: no-store) asked for once;
// - the player's WebAssembly module empty, answered 403, or barred by the
//   site's Content-Security-Policy (without 'wasm-unsafe-eval', or with
//   connect-src 'none', which refuses the movie too), its script answered 403 (resizing),
//   its core script empty (fixed): the page must name the file and the
//   cause, or the policy, and nothing else (the player's own box hidden);
// - a server that answers the movie with 403, 404 or 500, or with a web
//   page or JSON instead of it: the page must say so in the same box;
// - a browser the player cannot run in, for each layout: one without
//   WebAssembly, and one whose WebAssembly lacks SIMD (its probe module
//   invalid, as in browsers before Chrome 91, Firefox 89 and Safari 16.4):
//   the page must say what the browser needs.
// No sentence may name a file that publishing does not write, and the
// browser may ask for the movie no more than once: the page checks the
// bytes the player fetched.
//
// A play of the resizing page in which the player dies in the engine
// (`playerCrash` in engines.mjs) fails and says so; in WebKitGTK, where
// that comes of the engine alone, the page is played once more in new
// browsers first. So is a page of an upload gone wrong whose sentence did
// not come where the player died.
//
//   node site_test.mjs <publish_page_writer> <player folder> <still-torus movie.swf> <work folder> [engine ...]
//
// The pages are published into <work folder>/<case>/ by the page writer
// (tests/publish/pagewriter.cpp) as the Publish command writes them, beside
// a page colour of their own; each run's shot is kept as
// <work folder>/<engine>-<case>.png. Firefox and WebKitGTK open windows:
// the test runs on an X server of its own, large enough for them.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { runOnOwnDisplay } = await import('./owndisplay.mjs');
runOnOwnDisplay('3840x2400x24');
const { openFolderServer, pixelAt } = await import('./player.mjs');
const { launchEngine, engineNames, chosenEngines, waitForReport, playerCrash, crop } = await import('./engines.mjs');
const { PNG } = await import('pngjs');

const [writer, playerFolder, moviePath, root, ...chosen] = process.argv.slice(2);
const usage = `usage: node site_test.mjs <publish_page_writer> <player folder> <still-torus movie.swf> <work folder> [${engineNames.join('|')} ...]`;
if (!writer || !playerFolder || !moviePath || !root) {
  console.error(usage);
  process.exit(2);
}
const engines = chosenEngines(chosen, usage);

const pageColour = [0x33, 0x66, 0x99];
const sceneColour = [0x20, 0x30, 0x50];
const noticeColour = [0x30, 0x30, 0x30];
const stage = { width: 640, height: 300 };
const near = (a, b, tolerance) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The pages: each layout as published, and each upload gone wrong.
fs.rmSync(root, { recursive: true, force: true });
const folderOf = (name) => path.join(root, name);
for (const layout of ['fixed', 'resizing'])
  execFileSync(writer, [playerFolder, folderOf(layout), moviePath, 'torus.swf', layout, String(stage.width), String(stage.height), pageColour.map((c) => c.toString(16).padStart(2, '0')).join('')]);
const wasm = fs.readdirSync(path.join(folderOf('fixed'), 'ruffle')).find((f) => f.endsWith('.wasm'));
const core = fs.readdirSync(path.join(folderOf('fixed'), 'ruffle')).find((f) => f.startsWith('core.') && f.endsWith('.js'));
const cannotPlay = 'The movie cannot play: ';
const missingFile = (name) => `${cannotPlay}the file ${name} is missing on this site. It must be uploaded again.`;
const cutSentence = `${cannotPlay}its file torus.swf on this site is not whole (cut short, as by an upload that was broken off). It must be uploaded again.`;
const cutFile = (name, size) => (folder) => {
  const file = path.join(folder, name);
  fs.writeFileSync(file, fs.readFileSync(file).subarray(0, size(fs.statSync(file).size)));
};
const cutMovie = (size) => cutFile('torus.swf', size);
const uncompressedCut = (folder) => {
  const file = path.join(folder, 'torus.swf');
  const movie = fs.readFileSync(file);
  if (movie.subarray(0, 3).toString('latin1') !== 'CWS') throw new Error(`${file} is not a compressed movie`);
  const whole = Buffer.concat([Buffer.from('FWS', 'latin1'), movie.subarray(3, 8), zlib.inflateSync(movie.subarray(8))]);
  fs.writeFileSync(file, whole.subarray(0, whole.length - 1000));
};
const refusedFile = (name, status) => `${cannotPlay}the server of this site does not let visitors load the file ${name} (it answers ${status}). The file's permissions on the site must let everyone read it.`;
const emptyFile = (name) => `${cannotPlay}the file ${name} on this site is empty (as after an upload that was broken off). It must be uploaded again.`;
const insteadOfMovie = (what) => `${cannotPlay}the site sent ${what} instead of its file torus.swf; most likely the file is missing on this site. It must be uploaded again.`;
// An answer of 200 with `body` of `type`, as a site's catch-all answers an
// address it has no file for, or with the file and `headers` of its own.
const sent = (type, body) => (file, res) => {
  res.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
  res.end(body);
};
const withHeaders = (headers) => (file, res) => {
  res.writeHead(200, { 'Content-Type': file.type, 'Cache-Control': 'no-store', ...headers });
  res.end(file.body);
};
// How often the browser asked the server for `pathname` since the server
// was given its folder: a visitor's browser fetches the movie once, and the
// page checks what the player fetched.
const askedFor = (pathname) => server.requests().filter((r) => r.path === pathname).length;
const askedOnce = (engine, pathname) => {
  const times = askedFor(pathname);
  console.log(`     ${engine}: the browser asked the server for ${pathname} ${times} time(s)`);
  return times === 1 ? [] : [`the browser asked the server for ${pathname} ${times} times, not once`];
};
const catchAllPage = '<!DOCTYPE html>\n<html lang="en"><head><meta charset="utf-8"><title>Page not found</title></head>\n<body><h1>Sorry, this page does not exist.</h1><p><a href="/">Home</a></p></body></html>\n';
// What a browser lacks, in a script that runs before the page's own.
const withoutWasm = 'delete window.WebAssembly;';
const withoutSimd =
  'WebAssembly.validate = (function (validate) { return function (bytes) { ' +
  'var b = new Uint8Array(ArrayBuffer.isView(bytes) ? bytes.buffer : bytes); ' +
  'return Array.prototype.indexOf.call(b, 0xFD) < 0 && validate.apply(this, arguments); }; })(WebAssembly.validate);';
const breakages = [
  { name: 'cut', spoil: cutMovie((size) => size >> 1), sentence: cutSentence },
  { name: 'cut-header', layouts: ['fixed'], spoil: cutMovie(() => 5), sentence: cutSentence },
  // The same movie uncompressed (FWS), cut short: its bytes fewer than its
  // header counts.
  { name: 'cut-uncompressed', layouts: ['fixed'], spoil: uncompressedCut, sentence: cutSentence },
  { name: 'empty', spoil: cutMovie(() => 0), sentence: `${cannotPlay}its file torus.swf on this site is empty (as after an upload that was broken off). It must be uploaded again.` },
  { name: 'no-script', spoil: (folder) => fs.rmSync(path.join(folder, 'ruffle', 'ruffle.js')), sentence: missingFile('ruffle/ruffle.js') },
  { name: 'no-wasm', spoil: (folder) => fs.rmSync(path.join(folder, 'ruffle', wasm)), sentence: missingFile(`ruffle/${wasm}`) },
  { name: 'no-createflash', layouts: ['resizing'], spoil: (folder) => fs.rmSync(path.join(folder, 'createflash.js')), sentence: missingFile('createflash.js') },
  { name: 'wasm-403', statuses: { [`/ruffle/${wasm}`]: 403 }, sentence: refusedFile(`ruffle/${wasm}`, 403) },
  { name: 'wasm-empty', spoil: cutFile(`ruffle/${wasm}`, () => 0), sentence: emptyFile(`ruffle/${wasm}`) },
  {
    // A site's policy that lets the page's own scripts run but compiles no
    // WebAssembly.
    name: 'wasm-policy',
    answers: { '/torus.html': withHeaders({ 'Content-Security-Policy': "script-src 'self' 'unsafe-inline'" }) },
    sentence: `${cannotPlay}the security policy of this site (its Content-Security-Policy) forbids WebAssembly, which the movie's player needs. The policy's script-src must allow 'wasm-unsafe-eval'.`,
  },
  {
    // A site's policy that lets the page's scripts run and compile but
    // fetch nothing: the player's WebAssembly module and the movie are
    // refused.
    name: 'connect-policy',
    answers: { '/torus.html': withHeaders({ 'Content-Security-Policy': "connect-src 'none'" }) },
    sentence: `${cannotPlay}the security policy of this site (its Content-Security-Policy) forbids fetching files from this site, which the movie's player needs to load the movie and its own parts. The policy's connect-src must allow 'self'.`,
  },
  { name: 'script-403', layouts: ['resizing'], statuses: { '/ruffle/ruffle.js': 403 }, sentence: refusedFile('ruffle/ruffle.js', 403) },
  { name: 'core-empty', layouts: ['fixed'], spoil: cutFile(`ruffle/${core}`, () => 0), sentence: emptyFile(`ruffle/${core}`) },
  { name: 'movie-web-page', answers: { '/torus.swf': sent('text/html; charset=utf-8', catchAllPage) }, sentence: insteadOfMovie('a web page') },
  {
    name: 'movie-json',
    answers: { '/torus.swf': sent('application/json', '{"error": "Not Found", "status": 404}') },
    sentence: insteadOfMovie('text of the type application/json'),
  },
  {
    name: 'movie-403',
    statuses: { '/torus.swf': 403 },
    sentence: `${cannotPlay}the server of this site does not let visitors load its file torus.swf (it answers 403). The file's permissions on the site must let everyone read it.`,
  },
  { name: 'movie-404', statuses: { '/torus.swf': 404 }, sentence: missingFile('torus.swf') },
  {
    name: 'movie-500',
    statuses: { '/torus.swf': 500 },
    sentence: `${cannotPlay}the server of this site did not send its file torus.swf (it answers 500). Load the page again later; if that does not help, the server must be put right.`,
  },
  {
    name: 'browser-no-webassembly',
    init: withoutWasm,
    sentence: "This movie needs WebAssembly in the browser, which is turned off or missing here.\nTurn off a strict security mode in the browser's settings, or use another browser.",
  },
  {
    name: 'browser-no-simd',
    init: withoutSimd,
    sentence: 'This movie needs a newer browser: Chrome or Edge 91, Firefox 89, Safari 16.4 or later.\nUpdate the browser, or use another browser.',
  },
];
const broken = [];
for (const b of breakages)
  for (const layout of b.layouts || ['fixed', 'resizing']) {
    const name = `${layout}-${b.name}`;
    fs.cpSync(folderOf(layout), folderOf(name), { recursive: true });
    if (b.spoil) b.spoil(folderOf(name));
    broken.push({ name, layout, sentence: b.sentence, statuses: b.statuses || {}, answers: b.answers || {}, init: b.init || '' });
  }

// The files a sentence names that publishing does not write: every name in
// it with a file's ending that the published folder of its layout lacks.
function unpublishedNames(text, layout) {
  const names = text.match(/[\w.\/~-]+\.(?:js|wasm|swf|html|txt)\b/g) || [];
  return names.filter((name) => !fs.existsSync(path.join(folderOf(layout), name)));
}

// Where the torus lies in a shot of `width` by `height` pixels: the middle
// of the pixels that are neither the scene's background nor the page's
// colour, in fractions of the sides, with the share of each and whether
// any of them lies on the window's edge.
function measure(png, width, height) {
  let bare = 0;
  let count = 0;
  let sumX = 0;
  let sumY = 0;
  let onEdge = false;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const c = pixelAt(png, x, y);
      if (near(c, pageColour, 10)) bare++;
      else if (!near(c, sceneColour, 16)) {
        count++;
        sumX += x;
        sumY += y;
        if (x === 0 || y === 0 || x === width - 1 || y === height - 1) onEdge = true;
      }
    }
  const share = (n) => n / (width * height);
  return { bare: share(bare), torus: share(count), onEdge, centre: count > 0 ? [sumX / count / width, sumY / count / height] : [NaN, NaN] };
}
const describe = (m) => `centre ${m.centre.map((v) => v.toFixed(3)).join(', ')}, torus ${(100 * m.torus).toFixed(1)} %, page colour ${(100 * m.bare).toFixed(2)} %`;

// What is wrong with a shot for the window of 1920 by 1080 pixels at 100 %
// (`reference` null: the torus whole, off the edges, as no frame of another
// size cut off by the window shows it) or for another one (its middle where
// it is in `reference`), as lines.
function wrongWith(label, m, reference) {
  const failures = [];
  if (m.bare > 0) failures.push(`${label}: the page's colour shows on ${(100 * m.bare).toFixed(2)} % of the window (${describe(m)})`);
  // The torus takes a part of the window, and the scene's background the rest.
  if (!(m.torus > 0.002 && m.torus < 0.5)) failures.push(`${label}: the torus does not show on the scene's background (${describe(m)})`);
  if (reference === null && m.onEdge) failures.push(`${label}: the torus runs over the window's edge (${describe(m)})`);
  if (reference !== null) failures.push(...offCentre(label, m, reference));
  return failures;
}

function offCentre(label, m, reference) {
  if (m.centre.every((v, i) => Math.abs(v - reference.centre[i]) <= 0.02)) return [];
  return [`${label}: the torus's middle is at ${m.centre.map((v) => v.toFixed(3))}, not within 2 % of ${reference.centre.map((v) => v.toFixed(3))} (at 1920x1080)`];
}

// The shot of the window at `size` once the movie has followed it (a few
// frames after the page's new size, on a slow renderer some seconds), kept
// as <engine>-<size>.png; gives its measure and what is wrong with it.
async function shotAt(page, engine, size, reference) {
  const label = `${size.width}x${size.height}${size.scale ? ` at ${size.scale * 100} %` : ''}`;
  const width = size.width * (size.scale || 1);
  const height = size.height * (size.scale || 1);
  let m = null;
  let failures = [];
  let shot = null;
  for (const until = Date.now() + 30000; ; ) {
    shot = await page.shot();
    if (shot.width === width && shot.height === height) {
      m = measure(shot, width, height);
      failures = wrongWith(label, m, reference);
      if (failures.length === 0) break;
    } else {
      failures = [`${label}: the shot is ${shot.width}x${shot.height}, not the window's size`];
    }
    if (Date.now() > until) break;
    await sleep(500);
  }
  fs.writeFileSync(path.join(root, `${engine}-${label.replace(' at 200 %', '-200')}.png`), PNG.sync.write(shot));
  if (m) console.log(`     ${engine} ${label}: ${describe(m)}`);
  return { m, failures };
}

// The console line of the player's death in the engine (`playerCrash`) in
// the last pages opened, if it died in one.
let crash = null;

// Closes a page, once its player's death is noted; a page whose engine
// process has ended may fail to close.
async function closePage(page) {
  crash ||= playerCrash(page.consoleLines);
  await page.close().catch((e) => {
    if (!crash) throw e;
  });
}

// The resizing page opened at 3840 by 2160, then given the other sizes, the
// window of 1920 by 1080 first; then that window at 200 % (in `scaled`, a
// browser of that scale for WebKitGTK). Gives what is wrong, as lines.
async function runSizes(engine, browser, scaled, server) {
  server.serve(folderOf('resizing'), {
    answers: {
      '/torus.html': withHeaders({ 'Content-Security-Policy-Report-Only': "connect-src 'none'; script-src 'self' 'unsafe-inline'" }),
      '/torus.swf': withHeaders({ 'Cache-Control': 'no-cache' }),
    },
  });
  const url = `http://127.0.0.1:${server.port}/torus.html`;
  const failures = [];
  const opened = Date.now();
  const page = await browser.open(url, { width: 3840, height: 2160 });
  let reference = null;
  try {
    const first = await waitForReport(page, (m) => m === 'frame presented', 120000);
    if (!first.reached) return [`at 3840x2160 the movie presented no frame: ${first.messages.join('; ')}`];
    console.log(`     ${engine}: the first frame at 3840x2160 after ${((Date.now() - opened) / 1000).toFixed(1)} s`);
    const large = await shotAt(page, engine, { width: 3840, height: 2160 }, null);
    failures.push(...askedOnce(engine, '/torus.swf'));
    const said = await page.evaluate("(function () { var box = document.getElementById('ombriskProblem'); return box ? box.textContent : null; })()");
    if (said !== null) failures.push(`under a policy that only reports the page says ${JSON.stringify(said)}`);
    await page.resize(1920, 1080);
    const middle = await shotAt(page, engine, { width: 1920, height: 1080 }, null);
    failures.push(...large.failures, ...middle.failures);
    if (middle.failures.length > 0) return failures;
    reference = middle.m;
    if (large.failures.length === 0) failures.push(...offCentre('3840x2160', large.m, reference));
    for (const size of [{ width: 2560, height: 1440 }, { width: 1000, height: 2300 }]) {
      await page.resize(size.width, size.height);
      failures.push(...(await shotAt(page, engine, size, reference)).failures);
    }
    const errors = first.messages.filter((m) => m.includes(' error: '));
    if (errors.length > 0) failures.push(`reported: ${errors.join('; ')}`);
  } finally {
    await closePage(page);
  }
  const scaledPage = await scaled.open(url, { width: 1920, height: 1080, scale: 2 });
  try {
    const first = await waitForReport(scaledPage, (m) => m === 'frame presented', 120000);
    if (!first.reached) failures.push(`at 200 % the movie presented no frame: ${first.messages.join('; ')}`);
    else failures.push(...(await shotAt(scaledPage, engine, { width: 1920, height: 1080, scale: 2 }, reference)).failures);
  } finally {
    await closePage(scaledPage);
  }
  return failures;
}

// A page of an upload gone wrong: its sentence in the movie's place, in the
// dark box. Gives what is wrong, as lines.
async function runBroken(engine, browser, server, b) {
  server.serve(folderOf(b.name), { statuses: b.statuses, answers: b.answers });
  const window = { width: 1000, height: 600 };
  const page = await browser.open(`http://127.0.0.1:${server.port}/torus.html`, { ...window, init: b.init });
  try {
    let text = null;
    for (const until = Date.now() + 20000; text === null && Date.now() < until; ) {
      await sleep(250);
      text = await page.evaluate("(function () { var box = document.getElementById('ombriskProblem'); return box ? box.textContent : null; })()");
    }
    // The movie's place: the middle cell at the stage's size, or the window.
    const place = b.layout === 'fixed' ? [(window.width - stage.width) / 2, 0, stage.width, stage.height] : [0, 0, window.width, window.height];
    let box = 0;
    let shot = null;
    for (const until = Date.now() + 10000; ; ) {
      shot = await page.shot();
      const inPlace = crop(shot, ...place);
      box = 0;
      for (let y = 0; y < inPlace.height; y++) for (let x = 0; x < inPlace.width; x++) if (near(pixelAt(inPlace, x, y), noticeColour, 4)) box++;
      if (box > 10000 || Date.now() > until) break;
      await sleep(250);
    }
    fs.writeFileSync(path.join(root, `${engine}-${b.name}.png`), PNG.sync.write(shot));
    // Nothing else says why: the player's own box (with its guess of a
    // cause) and the loading line are gone.
    const others = await page.evaluate(
      "(function () { var shown = Array.prototype.filter.call(document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player'), function (e) { return e.getClientRects().length > 0; }); return { players: shown.length, loading: !!document.getElementById('ombriskLoading') }; })()",
    );
    const failures = [];
    if (text !== null && others.players > 0) failures.push(`the player's own box still shows beside the sentence (${others.players} player(s) on the page)`);
    if (text !== null && others.loading) failures.push('the loading line still shows beside the sentence');
    const unpublished = text === null ? [] : unpublishedNames(text, b.layout);
    if (unpublished.length > 0) failures.push(`the page names ${unpublished.join(', ')}, which publishing does not write`);
    if (text !== b.sentence) failures.push(`the page says ${JSON.stringify(text)}, not ${JSON.stringify(b.sentence)}`);
    if (askedFor('/torus.swf') > 1) failures.push(`the browser asked the server for /torus.swf ${askedFor('/torus.swf')} times, not once`);
    else if (box <= 10000) failures.push(`the sentence's box is not on the screen in the movie's place (${box} of its pixels)`);
    if (failures.length > 0) failures.push(`console:\n    ${page.consoleLines.slice(-20).join('\n    ')}`);
    return failures;
  } finally {
    await closePage(page);
  }
}

// A movie on a slow line: the server sends its first 40 % at once and the
// rest `heldMs` after the request (later requests of it at once), with its
// size for the fixed page and without (in chunks) for the resizing one.
// Both layouts are played at the same time, each in a browser of its own,
// so that an engine waits for the movie once. The loading line must show
// 3 s and 10 s after the request, with the bytes that have come (of the
// movie's size where the server said it), and go at the movie's first
// frame, which must come without a click once the rest is sent. Gives
// what is wrong, as lines.
const heldMs = 20000;
const kilobytes = (bytes) => `${Math.floor(bytes / 1000)} kB`;

function heldBack(withSize, log) {
  return (file, res) => {
    if (log.requested !== undefined) {
      res.writeHead(200, { 'Content-Type': file.type, 'Cache-Control': 'no-store' });
      res.end(file.body);
      return;
    }
    log.requested = Date.now();
    log.part = Math.floor(file.body.length * 0.4);
    log.size = file.body.length;
    res.writeHead(200, { 'Content-Type': file.type, 'Cache-Control': 'no-store', ...(withSize ? { 'Content-Length': String(file.body.length) } : {}) });
    res.write(file.body.subarray(0, log.part));
    log.timer = setTimeout(() => {
      log.sent = Date.now();
      res.end(file.body.subarray(log.part));
    }, heldMs);
  };
}

async function playHeldBack(engine, browser, layout, withSize, log) {
  const window = { width: 1000, height: 600, left: layout === 'fixed' ? 0 : 1100 };
  const place = layout === 'fixed' ? [(window.width - stage.width) / 2, 0, stage.width, stage.height] : [0, 0, window.width, window.height];
  const page = await browser.open(`http://127.0.0.1:${server.port}/${layout}/torus.html`, window);
  const failures = [];
  try {
    for (const until = Date.now() + 120000; log.requested === undefined; ) {
      const crashed = playerCrash(page.consoleLines);
      if (crashed || Date.now() > until) return [`the page did not ask for the movie${crashed ? `: ${crashed}` : ''}`];
      await sleep(100);
    }
    const expected = `Loading the movie\u2026 ${kilobytes(log.part)}${withSize ? ` of ${kilobytes(log.size)}` : ''}`;
    for (const at of [3000, 10000]) {
      await sleep(log.requested + at - Date.now());
      const text = await page.evaluate("(function () { var line = document.getElementById('ombriskLoading'); return line ? line.textContent : null; })()");
      const shot = await page.shot();
      fs.writeFileSync(path.join(root, `${engine}-${layout}-loading-${at / 1000}s.png`), PNG.sync.write(shot));
      // The line's words: light on the page's colour, in the movie's place.
      const inPlace = crop(shot, ...place);
      let words = 0;
      for (let y = 0; y < inPlace.height; y++) for (let x = 0; x < inPlace.width; x++) if (pixelAt(inPlace, x, y).every((c) => c > 150)) words++;
      const label = `${(Date.now() - log.requested) / 1000} s after the request`;
      if (text !== expected) failures.push(`${label} the page says ${JSON.stringify(text)}, not ${JSON.stringify(expected)}`);
      else if (words < 30) failures.push(`${label} the loading line is not on the screen in the movie's place (${words} of its pixels)`);
    }
    const first = await waitForReport(page, (m) => m === 'frame presented', 120000);
    if (!first.reached) return [...failures, `the movie presented no frame once it was sent: ${first.messages.join('; ')}${first.crash ? ` (${first.crash})` : ''}`];
    if (log.sent === undefined) failures.push('the movie presented a frame before the server sent it whole');
    const line = await page.evaluate("!!document.getElementById('ombriskLoading')");
    if (line) failures.push('the loading line still shows over the playing movie');
    let m = null;
    for (const until = Date.now() + 30000; ; ) {
      const shot = await page.shot();
      m = measure(crop(shot, ...place), place[2], place[3]);
      if (m.torus > 0.002 || Date.now() > until) {
        fs.writeFileSync(path.join(root, `${engine}-${layout}-loaded.png`), PNG.sync.write(shot));
        break;
      }
      await sleep(250);
    }
    if (!(m.torus > 0.002)) failures.push(`the torus does not show once the movie is sent (${describe(m)})`);
    failures.push(...askedOnce(engine, `/${layout}/torus.swf`));
    if (failures.length > 0) failures.push(`console:\n    ${page.consoleLines.slice(-20).join('\n    ')}`);
    return failures;
  } finally {
    await closePage(page);
  }
}

async function runHeldBack(engine, browser) {
  const logs = { fixed: {}, resizing: {} };
  server.serve(root, { answers: { '/fixed/torus.swf': heldBack(true, logs.fixed), '/resizing/torus.swf': heldBack(false, logs.resizing) } });
  const second = await launchEngine(engine);
  try {
    const [fixed, resizing] = await Promise.all([
      playHeldBack(engine, browser, 'fixed', true, logs.fixed).catch((e) => [`the browser failed: ${e.stack || e}`]),
      playHeldBack(engine, second, 'resizing', false, logs.resizing).catch((e) => [`the browser failed: ${e.stack || e}`]),
    ]);
    return [...fixed.map((f) => `fixed page: ${f}`), ...resizing.map((f) => `resizing page: ${f}`)];
  } finally {
    for (const log of Object.values(logs)) clearTimeout(log.timer);
    await second.close();
  }
}

const server = await openFolderServer();
let failed = 0;
let total = 0;
const report = (label, failures, seconds) => {
  total++;
  if (failures.length === 0) {
    console.log(`ok   ${label} (${seconds} s)`);
    return;
  }
  failed++;
  console.error(`FAIL ${label} (${seconds} s):\n  ${failures.join('\n  ')}`);
};
try {
  for (const engine of engines) {
    let browser = await launchEngine(engine);
    try {
      let started = Date.now();
      let failures;
      const sizes = async () => {
        crash = null;
        const scaled = engine === 'webkit' ? await launchEngine(engine, { scale: 2 }) : browser;
        try {
          return await runSizes(engine, browser, scaled, server);
        } catch (e) {
          return [`the browser failed: ${e.stack || e}`];
        } finally {
          if (scaled !== browser) await scaled.close();
        }
      };
      failures = await sizes();
      // WebKitGTK's WebAssembly now and then faults inside the player,
      // whatever the page (see window_publish_test.mjs): such a play tells
      // nothing of the page, which is played once more in new browsers; the
      // player dying again fails.
      if (crash && engine === 'webkit') {
        console.log(`     ${engine}: the player died in the engine (${crash}); the resizing page is played again in a new browser`);
        await browser.close();
        browser = await launchEngine(engine);
        failures = await sizes();
      }
      if (crash) failures.push(`the player died in the engine: ${crash}`);
      report(`${engine} resizing page: the scene covers the window, its middle where it is at 1920x1080`, failures, ((Date.now() - started) / 1000).toFixed(1));
      started = Date.now();
      crash = null;
      failures = await runHeldBack(engine, browser);
      if (failures.length > 0 && crash && engine === 'webkit') {
        console.log(`     ${engine}: the player died in the engine (${crash}); the movie held back is played again in new browsers`);
        await browser.close();
        browser = await launchEngine(engine);
        crash = null;
        failures = await runHeldBack(engine, browser);
      }
      if (failures.length > 0 && crash) failures.push(`the player died in the engine: ${crash}`);
      report(`${engine} a movie held back ${heldMs / 1000} s: the page says it is loading, then plays it without a click`, failures, ((Date.now() - started) / 1000).toFixed(1));
      for (const b of broken) {
        started = Date.now();
        const play = async () => {
          crash = null;
          try {
            return await runBroken(engine, browser, server, b);
          } catch (e) {
            return [`the browser failed: ${e.stack || e}`];
          }
        };
        failures = await play();
        // The player can die in WebKitGTK's WebAssembly before it asks for
        // the movie, and then the page has nothing to name: as above.
        if (failures.length > 0 && crash && engine === 'webkit') {
          console.log(`     ${engine}: the player died in the engine (${crash}); the page ${b.name} is played again in a new browser`);
          await browser.close();
          browser = await launchEngine(engine);
          failures = await play();
        }
        if (failures.length > 0 && crash) failures.push(`the player died in the engine: ${crash}`);
        report(`${engine} ${b.name}: the page names what is wrong`, failures, ((Date.now() - started) / 1000).toFixed(1));
      }
    } finally {
      await browser.close();
    }
  }
} finally {
  await server.close();
}
if (failed > 0) {
  console.error(`${failed} of ${total} checks of the site's pages failed`);
  process.exit(1);
}
console.log(`all ${total} checks of the site's pages passed`);
