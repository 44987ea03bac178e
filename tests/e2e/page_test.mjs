// Publishes a built movie with its page and plays the page in the Flash
// player, served as the publisher wrote it with the player's scripts added.
//
//   node page_test.mjs <publish_page_writer> <movie.swf> <work folder> <case> [screenshot.png]
//
// The movie is the runtime over a red scene of 400 by 200 pixels (the
// "red" movie of CMakeLists.txt); its back buffer must show on the page
// where the layout puts the player.
import fs from 'node:fs';
import path from 'node:path';
import { execFileSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { playPage, pixelAt } = await import('./player.mjs');

const window = { width: 1000, height: 600 };
const stage = { width: 400, height: 200 };
const red = [255, 0, 0];
const pageColour = [0x33, 0x66, 0x99];
const playerColour = [0x80, 0x80, 0x80];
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
};

const [writer, moviePath, work, name, screenshotPath] = process.argv.slice(2);
const expected = cases[name];
if (!expected || !writer || !moviePath || !work) {
  console.error(`usage: node page_test.mjs <publish_page_writer> <movie.swf> <work folder> <${Object.keys(cases).join('|')}> [screenshot.png]`);
  process.exit(2);
}

fs.rmSync(work, { recursive: true, force: true });
const hex = pageColour.map((c) => c.toString(16).padStart(2, '0')).join('');
const pageName = execFileSync(writer, [work, moviePath, expected.name, expected.layout, String(stage.width), String(stage.height), hex])
  .toString()
  .trim();
const written = fs.readdirSync(work).sort();
const failures = [];
const wantFiles = ['createflash.js', path.basename(expected.name, '.swf') + '.html', expected.name].sort();
if (JSON.stringify(written) !== JSON.stringify(wantFiles)) failures.push(`the folder holds ${JSON.stringify(written)}, not ${JSON.stringify(wantFiles)}`);

const started = Date.now();
const result = await playPage({
  folder: work,
  pageName,
  ...window,
  waitFor: 'frame presented',
  screenshotPath,
  backgroundColor: '#' + playerColour.map((c) => c.toString(16).padStart(2, '0')).join(''),
});
const seconds = ((Date.now() - started) / 1000).toFixed(1);

if (!result.reached) failures.push('the movie presented no frame');
if (!result.messages.includes('stage3D ready')) failures.push('no "stage3D ready"');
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
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);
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
    at(x - 20, 100, pageColour, 'the left cell');
    at(x + stage.width + 20, 100, pageColour, 'the right cell');
    at(window.width / 2, window.height - 10, pageColour, 'the page below the table');
  } else {
    // The rest of the window is the player's, where the movie draws
    // nothing: the page hands it its colour (the bgcolor parameter).
    at(stage.width + 50, stage.height + 50, pageColour, 'the player beyond the back buffer');
    at(window.width - 3, window.height - 3, pageColour, 'the player in the window corner');
  }
}

if (failures.length > 0) {
  console.error(`page ${name} (${seconds} s):\n  ${failures.join('\n  ')}`);
  console.error(`messages:\n  ${result.messages.join('\n  ')}`);
  console.error(`console:\n  ${result.consoleLines.slice(-30).join('\n  ')}`);
  process.exit(1);
}
console.log(`page ${name}: the movie plays as laid out (${seconds} s)`);
