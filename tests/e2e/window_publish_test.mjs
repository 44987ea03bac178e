// The pages the main window published (tests/ui/mainwindow/publishedpages.cpp:
// an animated box beside a lit sphere, one folder a layout), each folder
// served as it is and its page opened in the browser as a user has it: no
// extension, the browser's own autoplay policy, nothing clicked. The player
// the page loads from its folder must start the movie by itself; once the
// movie has played its animation through and come to rest on its last
// frame, the player's picture must agree with the editor's picture of that
// frame by the renderer tests' tolerance (render_test.mjs), and not with
// the editor's first frame, where the box started. Each page must be
// well-formed XML, and every file it asks the server for must be in its
// folder.
//
//   node window_publish_test.mjs <published folder> <artifact folder>
//
// The player's shot of each layout is kept as <artifact folder>/<layout>.png,
// the whole window's as <layout>-page.png, and where it does not agree, the editor's, the player's and their
// difference side by side as <layout>-compare.png.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { openPages, pixelAt } = await import('./player.mjs');
const { comparePictures, agrees, keepPictures } = await import('./render_test.mjs');
const { PNG } = await import('pngjs');

const [published, artifacts] = process.argv.slice(2);
if (!published || !artifacts) {
  console.error('usage: node window_publish_test.mjs <published folder> <artifact folder>');
  process.exit(2);
}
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

const describe = (r) => `overlap ${(100 * r.overlap).toFixed(2)} %, mean difference ${r.meanDifference.toFixed(2)} levels over ${r.pixels} pixels`;

// Plays one layout's page; gives what is wrong, as lines.
async function runLayout(pages, s) {
  const failures = [];
  const pagePath = path.join(published, s.page);
  try {
    execFileSync('xmllint', ['--noout', '--nonet', pagePath], { stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (e) {
    failures.push(`the page is not well-formed: ${e.stderr ? e.stderr.toString().trim() : e.message}`);
  }
  const editorLast = PNG.sync.read(fs.readFileSync(path.join(published, `${s.layout}-last.png`)));
  const editorFirst = PNG.sync.read(fs.readFileSync(path.join(published, `${s.layout}-first.png`)));
  // The fixed layout centres the player in a wider window; the resizing one
  // fills a window of the stage's size with it.
  const window = s.layout === 'fixed' ? { width: s.width + 200, height: s.height + 100 } : { width: s.width, height: s.height };
  const folder = path.join(published, path.dirname(s.page));
  const { page, requests, consoleLines } = await pages.open({ folder, pageName: path.basename(s.page), ...window });
  try {
    const started = await pages.waitForMessage(page, 'frame presented', 60000);
    if (!started.reached) {
      failures.push('the player did not start the movie by itself');
      await page.screenshot({ path: path.join(artifacts, `${s.layout}.png`) });
    } else {
      const players = await page.evaluate(() =>
        Array.from(document.querySelectorAll('ruffle-object, ruffle-embed, ruffle-player')).map((e) => {
          const r = e.getBoundingClientRect();
          return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };
        }),
      );
      const want = { x: (window.width - s.width) / 2, y: 0, width: s.width, height: s.height };
      if (players.length !== 1 || Object.keys(want).some((k) => Math.abs(players[0][k] - want[k]) > 1))
        failures.push(`the page's players are ${JSON.stringify(players)}, not one at ${JSON.stringify(want)}`);
      // The animation plays its seconds, then the movie rests on its last
      // frame; a busy software renderer may take a while to show it.
      await page.waitForTimeout(1000 * s.seconds + 500);
      const clip = { x: want.x, y: want.y, width: s.width, height: s.height };
      const background = pixelAt(editorLast, 0, 0);
      let shot = null;
      let last = null;
      for (const until = Date.now() + 20000; Date.now() < until; ) {
        shot = PNG.sync.read(await page.screenshot({ clip, timeout: 30000 }));
        last = comparePictures(editorLast, shot, background);
        if (agrees(last, 'exact')) break;
        await page.waitForTimeout(500);
      }
      fs.writeFileSync(path.join(artifacts, `${s.layout}.png`), PNG.sync.write(shot));
      await page.screenshot({ path: path.join(artifacts, `${s.layout}-page.png`) });
      const first = comparePictures(editorFirst, shot, background);
      console.log(`     ${s.layout}: the last frame ${describe(last)}; the first frame ${describe(first)}`);
      if (!agrees(last, 'exact')) {
        failures.push(`the player's picture does not agree with the editor's last frame: ${describe(last)}`);
        keepPictures(path.join(artifacts, `${s.layout}-compare.png`), editorLast, shot);
      }
      if (agrees(first, 'exact')) failures.push("the player's picture agrees with the editor's first frame: the box did not move");
    }
    const messages = await page.evaluate(() => window.ombriskMessages.slice());
    for (const message of messages) if (message.includes(' error: ')) failures.push(`reported: ${message}`);
    const missing = requests.filter((r) => r.status !== 200).map((r) => r.path);
    if (missing.length > 0) failures.push(`the folder lacks what the page asked for: ${missing.join(', ')}`);
    if (!requests.some((r) => r.path.startsWith('/ruffle/') && r.path.endsWith('.wasm')))
      failures.push(`the player was not loaded from the folder: ${requests.map((r) => r.path).join(', ')}`);
    if (failures.length > 0) {
      failures.push(`messages:\n    ${messages.join('\n    ')}`);
      failures.push(`console:\n    ${consoleLines.slice(-30).join('\n    ')}`);
    }
  } finally {
    await page.close();
  }
  return failures;
}

const pages = await openPages();
let failed = 0;
try {
  for (const s of layouts) {
    const started = Date.now();
    const failures = await runLayout(pages, s);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    if (failures.length === 0) {
      console.log(`ok   ${s.layout}: the published page plays the movie as the editor shows it (${seconds} s)`);
      continue;
    }
    failed++;
    console.error(`FAIL ${s.layout} (${seconds} s):\n  ${failures.join('\n  ')}`);
  }
} finally {
  await pages.close();
}
if (failed > 0) {
  console.error(`${failed} of ${layouts.length} published pages do not play as the editor shows them`);
  process.exit(1);
}
console.log(`all ${layouts.length} published pages play as the editor shows them`);
