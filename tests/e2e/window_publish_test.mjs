// The pages the main window published (tests/ui/mainwindow/publishedpages.cpp:
// an animated box beside a lit sphere, one folder a layout), each opened as
// a user opens it, in every browser engine (engines.mjs: Chromium, Firefox
// ESR and WebKitGTK), under the C locale (whose browser language, in
// WebKitGTK, is the bare "C") and under American English, from a web server
// on 127.0.0.1 and straight from the disk (file://, where WebKitGTK takes
// the page for XHTML from its doctype), and once served as
// application/xhtml+xml: no extension, nothing clicked.
//
// Wherever the player runs, it must start the movie by itself; once the
// movie has played its animation through and come to rest on its last
// frame, the player's picture must agree with the editor's picture of that
// frame by the renderer tests' tolerance (render_test.mjs), and not with
// the editor's first frame, where the box started. Chromium and WebKitGTK
// do not let a page opened from the disk load the player's WebAssembly: the
// player then shows its notice about the "file:" protocol, which is what
// the manual says. In every run the page is laid out as in HTML (the
// player where the layout puts it), whatever the parser. Each page must be
// well-formed XML, and ask the server for what its layout needs and nothing
// more, all of it in its folder.
//
// Beside that, while headless Chromium plays, a browser without WebGL
// (Chromium without 3D graphics, Firefox with WebGL turned off) opens the
// fixed layout: the page says in the movie's rectangle that the movie
// needs WebGL, without starting the player, and the console stays nearly
// empty; the movie alone, on a page without the published page's script,
// says so itself.
//
// A play in which the player dies in the engine (`playerCrash` in
// engines.mjs) fails and says so; in WebKitGTK, where that comes of the
// engine alone (see `playsAgainAfterCrash`), the page is played once more
// in a new browser first.
//
//   node window_publish_test.mjs <published folder> <artifact folder> [engine ...]
//
// The test runs on an X server of its own (owndisplay.mjs), whatever
// display it is given.
//
// The player's shot of each run is kept as
// <artifact folder>/<engine>-<locale>-<via>-<layout>.png, and where it does
// not agree, the editor's, the player's and their difference side by side
// as ...-compare.png. The time from opening the page to the movie's first
// frame in each engine and the size of what a user uploads of each layout
// are printed.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { runOnOwnDisplay } = await import('./owndisplay.mjs');
runOnOwnDisplay('1600x1200x24');
const { openFolderServer, pixelAt } = await import('./player.mjs');
const { launchEngine, engineNames, chosenEngines, waitForReport, playerCrash, crop } = await import('./engines.mjs');
const { comparePictures, agrees, keepPictures } = await import('./render_test.mjs');
const { PNG } = await import('pngjs');

const [published, artifacts, ...chosen] = process.argv.slice(2);
const usage = `usage: node window_publish_test.mjs <published folder> <artifact folder> [${engineNames.join('|')} ...]`;
if (!published || !artifacts) {
  console.error(usage);
  process.exit(2);
}
const engines = chosenEngines(chosen, usage);
fs.mkdirSync(artifacts, { recursive: true });
const layouts = fs
  .readFileSync(path.join(published, 'pages.txt'), 'utf8')
  .split('\n')
  .filter((l) => l.trim())
  .map((l) => {
    const [layout, page, width, height, seconds] = l.trim().split(/\s+/);
    return { layout, page, width: Number(width), height: Number(height), seconds: Number(seconds) };
  });
if (layouts.length === 0) {
  console.error(`no pages in ${published}/pages.txt: the window published nothing`);
  process.exit(1);
}

const locales = ['C.UTF-8', 'en_US.UTF-8'];
// Whether the engine plays a page opened from the disk.
const playsFromDisk = { chromium: false, firefox: true, webkit: false };
const describe = (r) => `overlap ${(100 * r.overlap).toFixed(2)} %, mean difference ${r.meanDifference.toFixed(2)} levels over ${r.pixels} pixels`;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

const playersOnPage = `Array.from(document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player')).map((e) => {
  const r = e.getBoundingClientRect();
  return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height),
    notice: e.shadowRoot ? e.shadowRoot.textContent.includes('"file:" protocol') : false };
})`;

// The files a user uploads of a layout's folder: what its page loads.
function neededFiles(s) {
  const folder = path.join(published, path.dirname(s.page));
  const files = [path.basename(s.page), 'scene.swf'];
  if (s.layout === 'resizing') files.push('createflash.js');
  for (const name of fs.readdirSync(path.join(folder, 'ruffle'))) files.push(`ruffle/${name}`);
  return files;
}

// Plays one layout's page in one browser; gives what is wrong, as lines,
// the milliseconds to the first frame, and the console line of the
// player's death in the engine (`playerCrash`), if it died.
async function runLayout(browser, server, run, s) {
  const failures = [];
  const name = `${run.engine}-${run.lang.split('.')[0]}-${run.via}-${s.layout}`;
  const folder = path.join(published, path.dirname(s.page));
  // The fixed layout centres the player in a wider window; the resizing one
  // fills a window of the stage's size with it.
  const window = s.layout === 'fixed' ? { width: s.width + 200, height: s.height + 100 } : { width: s.width, height: s.height };
  const plays = run.via !== 'file' || playsFromDisk[run.engine];
  let url;
  if (run.via === 'file') {
    url = pathToFileURL(path.join(published, s.page)).href;
  } else {
    server.serve(folder, { xhtml: run.via === 'xhtml' });
    url = `http://127.0.0.1:${server.port}/${encodeURIComponent(path.basename(s.page))}`;
  }
  const opened = Date.now();
  const page = await browser.open(url, window);
  let firstFrameMs = null;
  let crash = null;
  try {
    const want = { x: (window.width - s.width) / 2, y: 0, width: s.width, height: s.height };
    const clip = [want.x, want.y, s.width, s.height];
    if (plays) {
      const started = await waitForReport(page, (m) => m === 'frame presented', 60000);
      crash = started.crash;
      if (crash) {
        failures.push(`the player died in the engine before the movie's first frame: ${crash}`);
        fs.writeFileSync(path.join(artifacts, `${name}.png`), PNG.sync.write(await page.shot()));
      } else if (!started.reached) {
        failures.push('the player did not start the movie by itself');
        fs.writeFileSync(path.join(artifacts, `${name}.png`), PNG.sync.write(await page.shot()));
      } else {
        firstFrameMs = Date.now() - opened;
        // The animation plays its seconds, then the movie rests on its last
        // frame; a busy software renderer may take a while to show it.
        await sleep(1000 * s.seconds + 500);
        const background = pixelAt(editorPictures[s.layout].last, 0, 0);
        let shot = null;
        let last = null;
        for (const until = Date.now() + 20000; Date.now() < until; ) {
          shot = crop(await page.shot(), ...clip);
          last = comparePictures(editorPictures[s.layout].last, shot, background);
          crash = playerCrash(page.consoleLines);
          if (agrees(last, 'exact') || crash) break;
          await sleep(500);
        }
        if (crash) failures.push(`the player died in the engine after the movie's first frame: ${crash}`);
        fs.writeFileSync(path.join(artifacts, `${name}.png`), PNG.sync.write(shot));
        const first = comparePictures(editorPictures[s.layout].first, shot, background);
        console.log(`     ${name}: the first frame after ${(firstFrameMs / 1000).toFixed(1)} s; the last frame ${describe(last)}; the first frame ${describe(first)}`);
        if (!agrees(last, 'exact')) {
          failures.push(`the player's picture does not agree with the editor's last frame: ${describe(last)}`);
          keepPictures(path.join(artifacts, `${name}-compare.png`), editorPictures[s.layout].last, shot);
        }
        if (agrees(first, 'exact')) failures.push("the player's picture agrees with the editor's first frame: the box did not move");
      }
    }
    // The player where the layout puts it, and, where it cannot run, its
    // notice about the "file:" protocol.
    let players = [];
    for (const until = Date.now() + (plays ? 0 : 20000); ; ) {
      players = (await page.evaluate(playersOnPage)) || [];
      if (plays || players.some((p) => p.notice) || Date.now() > until) break;
      await sleep(250);
    }
    if (players.length !== 1 || Object.keys(want).some((k) => Math.abs(players[0][k] - want[k]) > 1))
      failures.push(`the page's players are ${JSON.stringify(players)}, not one at ${JSON.stringify(want)}`);
    if (!plays) {
      // The notice is on the screen: most of the player's rectangle is not
      // the page's colour, once the engine has painted it.
      const background = pixelAt(editorPictures[s.layout].last, 0, 0);
      let shown = 0;
      let shot = null;
      for (const until = Date.now() + 10000; ; ) {
        shot = await page.shot();
        const inPlayer = crop(shot, ...clip);
        shown = 0;
        for (let y = 0; y < inPlayer.height; y++)
          for (let x = 0; x < inPlayer.width; x++) if (pixelAt(inPlayer, x, y).some((v, k) => Math.abs(v - background[k]) > 16)) shown++;
        if (shown > (s.width * s.height) / 2 || Date.now() > until) break;
        await sleep(250);
      }
      fs.writeFileSync(path.join(artifacts, `${name}.png`), PNG.sync.write(shot));
      if (!players.some((p) => p.notice)) failures.push('the player shows no notice about the "file:" protocol');
      else if (shown <= (s.width * s.height) / 2) failures.push(`the player's notice is not on the screen (${shown} of its pixels are not the page's colour)`);
      console.log(`     ${name}: the player's notice about the "file:" protocol, ${shown} of the player's pixels`);
    }
    const messages = (await page.evaluate('window.ombriskMessages ? window.ombriskMessages.slice() : []')) || [];
    for (const message of messages) if (message.includes(' error: ')) failures.push(`reported: ${message}`);
    if (run.via !== 'file') {
      const requests = server.requests();
      const bad = requests.filter((r) => r.status !== 200).map((r) => r.path);
      if (bad.length > 0) failures.push(`the folder lacks what the page asked for: ${bad.join(', ')}`);
      // What the page loads: its layout's files, and of the player its
      // script, core script and WebAssembly module.
      const asked = new Set(requests.map((r) => decodeURIComponent(r.path).slice(1)));
      const needed = neededFiles(s).filter((f) => !f.startsWith('ruffle/LICENSE'));
      const unasked = needed.filter((f) => !asked.has(f));
      if (unasked.length > 0) failures.push(`the page did not load ${unasked.join(', ')}`);
      const extra = [...asked].filter((f) => !needed.includes(f));
      if (extra.length > 0) failures.push(`the page loaded more than its layout needs: ${extra.join(', ')}`);
    }
    if (failures.length > 0) {
      failures.push(`messages:\n    ${messages.join('\n    ')}`);
      failures.push(`console:\n    ${page.consoleLines.slice(-30).join('\n    ')}`);
    }
  } catch (e) {
    // A page whose engine process has ended answers no more.
    crash = playerCrash(page.consoleLines);
    if (!crash) throw e;
    failures.push(`the browser failed after the player died in the engine (${crash}): ${e.message}`);
  } finally {
    await page.close().catch((e) => {
      if (!crash) throw e;
    });
  }
  return { failures, firstFrameMs, crash };
}

// The console lines that are errors: the browser's and the player's own
// (which it logs as lines of its level ERROR).
const errorLines = (lines) => lines.filter((l) => /^(error|pageerror):/.test(l) || l.includes('ERROR'));

// A folder that holds the layout's published files and, beside its page,
// "movie.html", a page of the test's own that plays the movie alone: the
// player and the movie, without the published page's script.
function movieOnlyFolder(s) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrisk-movie-only-'));
  const layoutFolder = path.resolve(published, path.dirname(s.page));
  for (const name of fs.readdirSync(layoutFolder)) fs.symlinkSync(path.join(layoutFolder, name), path.join(folder, name));
  fs.writeFileSync(
    path.join(folder, 'movie.html'),
    '<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>movie</title>\n' +
      '<script>window.RufflePlayer = { config: { autoplay: "on", splashScreen: false, unmuteOverlay: "hidden" } };</script>\n' +
      '<script src="ruffle/ruffle.js"></script></head>\n' +
      `<body style="margin: 0"><embed src="scene.swf" type="application/x-shockwave-flash" width="${s.width}" height="${s.height}"></body></html>\n`,
  );
  return { folder, page: 'movie.html' };
}

// Counts the pixels of the notice in the rectangle at (x0, 0) of the
// layout's size in a shot: its dark box and its light text.
function noticePixels(shot, x0, s) {
  const inPlace = crop(shot, x0, 0, s.width, s.height);
  let box = 0;
  let light = 0;
  for (let y = 0; y < s.height; y++) {
    for (let x = 0; x < s.width; x++) {
      const [r, g, b] = pixelAt(inPlace, x, y);
      if (Math.abs(r - 0x30) <= 6 && Math.abs(g - 0x30) <= 6 && Math.abs(b - 0x30) <= 6) box++;
      if (r > 200 && g > 200 && b > 200) light++;
    }
  }
  return { box, light, shown: box >= (s.width * s.height) / 8 && light >= 100 };
}

// A browser without WebGL opens the fixed layout's page: the page sees that
// no WebGL context can be had and says so in the movie's rectangle (a dark
// box with light text) without starting the player, and in 20 s the
// console holds at most 3 errors. Beside it, the movie alone on a page of
// the test's own (`movieOnly`, in the same folder) says so itself: it
// reports once that it has no 3D context, shows the same notice, and the
// player's tries for a context then come seldom (at most 3 errors in the
// 10 s after the report).
async function runWithoutWebGL(engine, server, s, movieOnly) {
  const failures = [];
  const window = { width: s.width + 200, height: s.height + 100 };
  const browser = await launchEngine(engine, { webgl: false });
  const base = `http://127.0.0.1:${server.port}/`;
  try {
    const pageCheck = async () => {
      const opened = Date.now();
      const page = await browser.open(base + encodeURIComponent(path.basename(s.page)), window);
      try {
        let notice = null;
        let shot = null;
        for (const until = opened + 20000; ; ) {
          await sleep(500);
          if (notice === null || !notice.shown) {
            shot = await page.shot();
            notice = noticePixels(shot, (window.width - s.width) / 2, s);
          }
          if (Date.now() > until) break;
        }
        fs.writeFileSync(path.join(artifacts, `${engine}-nowebgl-${s.layout}.png`), PNG.sync.write(shot));
        const errors = errorLines(page.consoleLines);
        console.log(`     ${engine}-nowebgl-${s.layout}: ${notice.box} pixels of the page's notice box, ${notice.light} of its text; ${errors.length} console errors in 20 s`);
        if (!notice.shown) failures.push(`the page shows no notice in the movie's rectangle (${notice.box} pixels of its box, ${notice.light} of its text)`);
        if (errors.length > 3) failures.push(`the console holds ${errors.length} errors in 20 s:\n    ${errors.slice(0, 10).join('\n    ')}`);
      } finally {
        await page.close();
      }
    };
    const movieCheck = async () => {
      const page = await browser.open(base + movieOnly, window);
      try {
        const noContext = (m) => m.startsWith('stage3D error: no 3D graphics context');
        const heard = await waitForReport(page, noContext, 60000);
        if (!heard.reached) {
          failures.push(`the movie alone did not report that it has no 3D context: ${heard.messages.join('; ')}`);
          return;
        }
        const before = errorLines(page.consoleLines).length;
        await sleep(10000);
        const messages = (await page.evaluate('window.ombriskMessages.slice()')) || [];
        const reports = messages.filter(noContext).length;
        if (reports !== 1) failures.push(`the movie alone reported ${reports} times that it has no 3D context`);
        const shot = await page.shot();
        fs.writeFileSync(path.join(artifacts, `${engine}-nowebgl-movie.png`), PNG.sync.write(shot));
        const notice = noticePixels(shot, 0, s);
        const later = errorLines(page.consoleLines).length - before;
        console.log(`     ${engine}-nowebgl-movie: ${messages.filter(noContext).join('; ')}; ${notice.box} pixels of the notice's box, ${notice.light} of its text; ${later} console errors in the 10 s after`);
        if (!notice.shown) failures.push(`the movie alone shows no notice (${notice.box} pixels of its box, ${notice.light} of its text)`);
        if (later > 3) failures.push(`the movie alone's player writes ${later} errors in the 10 s after the report`);
      } finally {
        await page.close();
      }
    };
    await Promise.all([pageCheck(), movieCheck()]);
  } finally {
    await browser.close();
  }
  return failures;
}

// The browsers without WebGL side by side, on a server of their own: they
// wait more than they draw. Gives each engine's failures.
async function playWithoutWebGL(s) {
  const movieOnly = movieOnlyFolder(s);
  try {
    const server = await openFolderServer();
    try {
      server.serve(movieOnly.folder);
      const runs = engines.filter((e) => e !== 'webkit').map(async (engine) => {
        try {
          return { engine, failures: await runWithoutWebGL(engine, server, s, movieOnly.page) };
        } catch (e) {
          return { engine, failures: [`the browser failed: ${e.stack || e}`] };
        }
      });
      return await Promise.all(runs);
    } finally {
      await server.close();
    }
  } catch (e) {
    return [{ engine: 'every browser', failures: [`the server failed: ${e.stack || e}`] }];
  } finally {
    fs.rmSync(movieOnly.folder, { recursive: true, force: true });
  }
}

const editorPictures = {};
let failed = 0;
let total = 0;
for (const s of layouts) {
  editorPictures[s.layout] = {
    last: PNG.sync.read(fs.readFileSync(path.join(published, `${s.layout}-last.png`))),
    first: PNG.sync.read(fs.readFileSync(path.join(published, `${s.layout}-first.png`))),
  };
  total++;
  try {
    execFileSync('xmllint', ['--noout', '--nonet', path.join(published, s.page)], { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    failed++;
    console.error(`FAIL ${s.layout}: the page is not well-formed: ${e.stderr ? e.stderr.toString().trim() : e.message}`);
  }
  const files = neededFiles(s);
  const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(published, path.dirname(s.page), f)).size, 0);
  console.log(`     ${s.layout}: a user uploads ${files.length} files, ${(bytes / 1e6).toFixed(1)} MB: ${files.join(', ')}`);
}

// WebKitGTK (2.50) now and then runs the player's WebAssembly wrong: it
// stops on "Out of bounds memory access", or the player panics at a place
// of its own code that its state cannot reach, before the movie has loaded
// as often as while it plays; from one play in 100 to one in 20, the more
// the busier the machine, and a bare page of the player and the movie
// alone meets it too. Such a play tells nothing of the page, which is
// played once more in a new browser (a new process of the engine); the
// player dying again fails. The plays in which it died are printed.
const playsAgainAfterCrash = { chromium: false, firefox: false, webkit: true };
const firstFrames = {};
const crashes = {};
const server = await openFolderServer();
try {
  const fixed = layouts.find((s) => s.layout === 'fixed');
  const withoutWebGL = fixed ? playWithoutWebGL(fixed) : Promise.resolve([]);
  for (const engine of engines) {
    // Firefox's window without WebGL is gone before an engine of windows
    // plays; headless Chromium plays beside it.
    if (engine !== 'chromium') await withoutWebGL;
    for (const lang of locales) {
      const vias = ['http', 'file'];
      if (engine === 'chromium' && lang === 'en_US.UTF-8') vias.push('xhtml');
      let browser = await launchEngine(engine, { lang });
      try {
        for (const via of vias) {
          for (const s of layouts) {
            const run = { engine, lang, via };
            const label = `${engine} ${lang} ${via} ${s.layout}`;
            const started = Date.now();
            total++;
            const play = async () => {
              try {
                return await runLayout(browser, server, run, s);
              } catch (e) {
                return { failures: [`the browser failed: ${e.stack || e}`], firstFrameMs: null, crash: null };
              }
            };
            let result = await play();
            if (result.crash) (crashes[engine] ||= []).push(label);
            if (result.crash && playsAgainAfterCrash[engine]) {
              console.log(`     ${label}: the player died in the engine (${result.crash}); the page is played again in a new browser`);
              await browser.close();
              browser = await launchEngine(engine, { lang });
              result = await play();
              if (result.crash) crashes[engine].push(label);
            }
            if (result.firstFrameMs !== null && via === 'http') (firstFrames[engine] ||= []).push(result.firstFrameMs);
            const seconds = ((Date.now() - started) / 1000).toFixed(1);
            if (result.failures.length === 0) {
              console.log(`ok   ${label}: the page ${via === 'file' && !playsFromDisk[engine] ? 'shows the player\'s notice, laid out' : 'plays the movie as the editor shows it'} (${seconds} s)`);
              continue;
            }
            failed++;
            console.error(`FAIL ${label} (${seconds} s):\n  ${result.failures.join('\n  ')}`);
          }
        }
      } finally {
        await browser.close();
      }
    }
  }
  for (const { engine, failures } of await withoutWebGL) {
    total++;
    if (failures.length === 0) {
      console.log(`ok   ${engine} without WebGL: the page and the movie show that it needs WebGL, the console stays quiet`);
      continue;
    }
    failed++;
    console.error(`FAIL ${engine} without WebGL:\n  ${failures.join('\n  ')}`);
  }
} finally {
  await server.close();
}
for (const [engine, labels] of Object.entries(crashes))
  console.log(`     ${engine}: the plays in which the player died in the engine: ${labels.join(', ')}`);
for (const [engine, times] of Object.entries(firstFrames)) {
  const sorted = times.slice().sort((a, b) => a - b);
  console.log(`     ${engine}: the first frame ${(sorted[Math.floor(sorted.length / 2)] / 1000).toFixed(1)} s after the page was opened (median of ${sorted.length}, from ${(sorted[0] / 1000).toFixed(1)} to ${(sorted[sorted.length - 1] / 1000).toFixed(1)} s)`);
}
if (failed > 0) {
  console.error(`${failed} of ${total} checks of the published pages failed`);
  process.exit(1);
}
console.log(`all ${total} checks of the published pages passed`);
