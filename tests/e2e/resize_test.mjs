// The back buffer and the page's layout: a scene whose header has the
// resize flag (0x40) draws over the whole player, whatever size the page
// gives it and when the page resizes it; without the flag the back buffer
// keeps the header's stage size.
//
//   node resize_test.mjs <template.swf> <artifact folder>
//
// The scenes are the placeholder in red (runtime/tools/MakeScene.hx) with
// and without the flag, each put into the template movie.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const { openPlayer, pixelAt } = await import('./player.mjs');
const { movieWithScene } = await import('./render_test.mjs');

const [templatePath, artifacts] = process.argv.slice(2);
if (!templatePath || !artifacts) {
  console.error('usage: node resize_test.mjs <template.swf> <artifact folder>');
  process.exit(2);
}
fs.mkdirSync(artifacts, { recursive: true });

// The header's flags word: after the sizes, offsets, frame rate, frame
// count, two floats and the antialiasing byte.
const FlagsOffset = 2 * 5 + 4 + 4 + 4 + 1;
const ResizeFlag = 0x40;
const stage = { width: 380, height: 190 };
const red = [255, 0, 0];
const pageColour = [0x33, 0x66, 0x99];

// The red placeholder scene of the stage's size, its resize flag set or cleared.
function scene(resizes) {
  const file = path.join(artifacts, `scene-${resizes ? 'resizing' : 'fixed'}.dat`);
  execFileSync('haxe', ['-cp', path.join(root, 'runtime'), '-cp', path.join(root, 'runtime/tools'), '--run', 'MakeScene', file, 'FF0000', String(stage.width), String(stage.height), '0', '0']);
  const stream = zlib.inflateSync(fs.readFileSync(file));
  const flags = stream.readUInt32LE(FlagsOffset);
  stream.writeUInt32LE(resizes ? flags | ResizeFlag : flags & ~ResizeFlag, FlagsOffset);
  return zlib.deflateSync(stream);
}

// The rectangle from the top left that the back buffer fills with red, as
// the pixels that are wrong for it: red outside or page colour inside.
function wrongPixels(png, width, height, filled) {
  let wrong = 0;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const c = pixelAt(png, x, y);
      const inside = x < filled.width && y < filled.height;
      if (c.some((v, i) => Math.abs(v - (inside ? red : pageColour)[i]) > 8)) wrong++;
    }
  return wrong;
}

// Each case: the player's size at the start, then the size the page gives
// it, and for each the rectangle the back buffer must fill.
const cases = [
  { name: 'resizing', resizes: true, sizes: [{ width: 400, height: 200 }, { width: 560, height: 360 }, { width: 300, height: 150 }] },
  { name: 'fixed', resizes: false, sizes: [{ width: 400, height: 200 }, { width: 560, height: 360 }] },
];
const template = fs.readFileSync(templatePath);
const player = await openPlayer({ viewport: { width: 640, height: 440 } });
let failed = 0;
try {
  for (const c of cases) {
    const [first, ...later] = c.sizes;
    const result = await player.play({
      movieBytes: movieWithScene(template, scene(c.resizes)),
      width: first.width,
      height: first.height,
      waitFor: 'frame presented',
      timeoutMs: 120000,
      backgroundColor: '#' + pageColour.map((v) => v.toString(16).padStart(2, '0')).join(''),
    });
    const failures = [];
    if (!result.reached) failures.push(`the movie never presented a frame: ${JSON.stringify(result.messages)}`);
    for (const [i, size] of c.sizes.entries()) {
      if (!result.reached) break;
      if (i > 0) await player.resize(size.width, size.height);
      const filled = c.resizes ? size : stage;
      // The player lays the stage out and the runtime follows within a few frames.
      let wrong = -1;
      const shotPath = path.join(artifacts, `${c.name}-${size.width}x${size.height}.png`);
      for (let tries = 0; tries < 40 && wrong !== 0; tries++) {
        if (tries > 0) await new Promise((r) => setTimeout(r, 500));
        wrong = wrongPixels(await player.shoot(size.width, size.height, shotPath), size.width, size.height, filled);
      }
      if (wrong !== 0)
        failures.push(`at ${size.width}x${size.height}: ${wrong} pixels do not show a back buffer of ${filled.width}x${filled.height} (see ${shotPath})`);
    }
    if (failures.length === 0) {
      console.log(`ok   ${c.name}: the back buffer is ${c.resizes ? 'the player' : 'the stage'}'s size at ${c.sizes.map((s) => `${s.width}x${s.height}`).join(', ')}`);
      continue;
    }
    failed++;
    console.error(`FAIL ${c.name}`);
    for (const f of failures) console.error(`  ${f}`);
  }
} finally {
  await player.close();
}
if (failed > 0) process.exit(1);
