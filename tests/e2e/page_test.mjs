// Publishes a built movie with its page and the page's Flash player and
// plays the page, served as the publisher wrote it, in the browser as a
// user has it, for each layout case named.
//
//   node page_test.mjs <publish_page_writer> <player folder> <movie.swf> <work root> <case> ...
//
// The movie is the runtime over a red scene of 400 by 200 pixels: the
// "red" movie of CMakeLists.txt beside a page of another colour, or, in the
// scene cases, an empty scene of those settings (380 + 20 by 190 + 10, red)
// that the writer publishes with its page over the carried template. Its
// back buffer must show on the page where the layout puts the player.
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

const window = { width: 1000, height: 600 };
const stage = { width: 400, height: 200 };
const red = [255, 0, 0];
const pageColour = [0x33, 0x66, 0x99];
// A name that HTML, JavaScript and addresses must each escape.
const oddName = 'a"b<c&\u00e9.swf';

// The player of the fixed layout sits in the middle cell of the table, at
// the stage's size; the resizing layout's player fills the window.
const centred = { x: (window.width - stage.width) / 2, y: 0, ...stage };
const filling = { x: 0, y: 0, ...window };
const cases = {
  fixed: { name: 'demo.swf', layout: 'fixed', player: centred },
  resizing: { name: 'demo.swf', layout: 'resizing', player: filling },
  'odd-fixed': { name: oddName, layout: 'fixed', player: centred },
  'odd-resizing': { name: oddName, layout: 'resizing', player: filling },
  'scene-fixed': { name: 'scene.swf', layout: 'fixed', player: centred, scene: true },
  'scene-resizing': { name: 'scene.swf', layout: 'resizing', player: filling, scene: true },
};
// What the runtime reports of the published scene's settings.
const sceneSummary = 'scene parsed: stage 400x200, 24 fps, 500 frames, background #FF0000,';

// Every case named on the command line is published into
// <work root>/page-<case> and played in one browser, page after page; each
// one's screenshot is kept as <work root>/page-<case>.png.
const [writer, playerFolder, moviePath, root, ...names] = process.argv.slice(2);
if (!writer || !playerFolder || !moviePath || !root || names.length === 0 || names.some((n) => !cases[n])) {
  console.error(`usage: node page_test.mjs <publish_page_writer> <player folder> <movie.swf> <work root> <case> ... with cases ${Object.keys(cases).join('|')}`);
  process.exit(2);
}
// What the publish copies of the player beside the page.
const playerFiles = fs
  .readFileSync(path.join(playerFolder, 'page-files.txt'), 'utf8')
  .split('\n')
  .filter((l) => l.trim())
  .map((l) => `ruffle/${l.trim()}`);
const hex = pageColour.map((c) => c.toString(16).padStart(2, '0')).join('');
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);

// Publishes one case and plays it; gives what is wrong, as lines.
async function runCase(pages, name) {
  const expected = cases[name];
  const work = path.join(root, `page-${name}`);
  fs.rmSync(work, { recursive: true, force: true });
  // A published scene's page has the scene's colour, the red movie's a
  // colour of its own.
  const args = expected.scene
    ? [work, '--scene', expected.name, expected.layout, '380', '190', '20', '10', 'FF0000']
    : [work, moviePath, expected.name, expected.layout, String(stage.width), String(stage.height), hex];
  const outside = expected.scene ? red : pageColour;
  const pageName = execFileSync(writer, [playerFolder, ...args]).toString().trim();
  const written = fs.readdirSync(work, { recursive: true }).filter((f) => fs.statSync(path.join(work, f)).isFile()).sort();
  const failures = [];
  const wantFiles = ['createflash.js', path.basename(expected.name, '.swf') + '.html', expected.name, ...playerFiles].sort();
  if (JSON.stringify(written) !== JSON.stringify(wantFiles)) failures.push(`the folder holds ${JSON.stringify(written)}, not ${JSON.stringify(wantFiles)}`);

  const result = await pages.play({
    folder: work,
    pageName,
    ...window,
    waitFor: 'frame presented',
    screenshotPath: path.join(root, `page-${name}.png`),
  });
  if (!result.reached) failures.push('the movie presented no frame');
  if (!result.messages.includes('stage3D ready')) failures.push('no "stage3D ready"');
  if (expected.scene && !result.messages.some((m) => m.startsWith(sceneSummary))) failures.push(`no "${sceneSummary}"`);
  for (const message of result.messages) if (message.includes(' error: ')) failures.push(`reported: ${message}`);
  const players = result.players || [];
  if (players.length !== 1) {
    failures.push(`${players.length} players on the page: ${JSON.stringify(players)}`);
  } else {
    const p = players[0];
    const want = expected.player;
    if ([p.x - want.x, p.y - want.y, p.width - want.width, p.height - want.height].some((d) => Math.abs(d) > 1))
      failures.push(`the player is at ${p.x},${p.y} ${p.width}x${p.height}, not ${want.x},${want.y} ${want.width}x${want.height}`);
  }
  if (result.png) {
    const at = (x, y, colour, what) => {
      const got = pixelAt(result.png, x, y);
      if (!near(got, colour)) failures.push(`${what} at ${x},${y} is ${got}, not ${colour}`);
    };
    const { x, y } = expected.player;
    // The back buffer: the stage's rectangle at the player's top left.
    at(x + 2, y + 2, red, 'the back buffer');
    at(x + stage.width - 3, y + stage.height - 3, red, 'the back buffer');
    if (expected.layout === 'fixed') {
      // Outside the player: the page's own colour, on both sides and below.
      at(x - 20, 100, outside, 'the left cell');
      at(x + stage.width + 20, 100, outside, 'the right cell');
      at(window.width / 2, window.height - 10, outside, 'the page below the table');
    } else {
      // The rest of the window is the player's, where the movie draws
      // nothing: the page hands it its colour (the bgcolor parameter).
      at(stage.width + 50, stage.height + 50, outside, 'the player beyond the back buffer');
      at(window.width - 3, window.height - 3, outside, 'the player in the window corner');
    }
  }
  if (failures.length > 0) {
    failures.push(`messages:\n    ${result.messages.join('\n    ')}`);
    failures.push(`console:\n    ${result.consoleLines.slice(-30).join('\n    ')}`);
  }
  return failures;
}

const pages = await openPages();
let failed = 0;
try {
  for (const name of names) {
    const started = Date.now();
    const failures = await runCase(pages, name);
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    if (failures.length === 0) {
      console.log(`ok   page ${name}: the movie plays as laid out (${seconds} s)`);
      continue;
    }
    failed++;
    console.error(`FAIL page ${name} (${seconds} s):\n  ${failures.join('\n  ')}`);
  }
} finally {
  await pages.close();
}
if (failed > 0) {
  console.error(`${failed} of ${names.length} pages do not play as laid out`);
  process.exit(1);
}
console.log(`all ${names.length} pages play as laid out`);
