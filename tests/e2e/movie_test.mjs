// Plays built movies in the Flash player, one after another in one page,
// and checks for each what the page hears from the runtime and what the
// player shows.
//
//   node movie_test.mjs <artifact folder> <case>=<movie.swf> ...
//
// The cases name the scene the movie was built with (see CMakeLists.txt).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { openPlayer, pixelAt } = await import('./player.mjs');

// The movies' own frame is 640 by 480 pixels. The player shows the page
// colour wherever the movie draws nothing (it replaces the movie's black
// background), so a back buffer cleared to black shows. The runtime sizes
// its back buffer to the scene's stage, within what it asks of Stage3D (32
// to 4096 pixels a side; a larger stage's buffer made smaller in the
// stage's proportions and put in its middle), and clears it to the scene's
// background: that colour must fill exactly the back buffer's rectangle of
// the frame.
//
// Each case lists the messages the page must hear, in this order (strings
// or patterns), and the rectangle drawn (none when the scene is refused).
// A broken scene must reach the page as its error and nothing more.
const pageColour = [0x33, 0x66, 0x99];
const ready = 'stage3D ready';
const presented = 'frame presented';
// The parse summary of a scene of the placeholder's kind (an ambient
// light, a perspective start view and whatever else `codes` lists, as
// "code xcount" items), with the counts of its objects.
const summary = (stage, background, { frames = 500, objects = {}, start = 'perspective view', codes = '1 x1 5 x1' } = {}) => {
  const counted = ['materials', 'textures', 'resources', 'groups', 'instances', 'cameras', 'lights'];
  const records = codes.split(' ').filter((t) => t.startsWith('x')).reduce((n, t) => n + Number(t.slice(1)), 0);
  return (
    `scene parsed: stage ${stage}, 24 fps, ${frames} frames, background #${background}, ${records} records; ` +
    counted.map((k) => `${objects[k] || 0} ${k}`).join(', ') +
    `; start: ${start}; codes ${codes}`
  );
};
const timeline = (frames = 500) => `timeline: ${frames} frames at 24 fps, plays after load, in a loop, playing`;
const everyKindSummary = summary('640x300', '203040', {
  frames: 120,
  objects: { materials: 3, textures: 2, resources: 21, groups: 5, instances: 20, cameras: 4, lights: 2 },
  start: 'camera 2',
  codes:
    '1 x1 2 x20 3 x20 4 x1 6 x4 7 x1 8 x2 9 x1 10 x2 11 x5 12 x2 13 x1 14 x1 15 x1 16 x21 18 x1 19 x2 ' +
    '22 x1 23 x1 24 x1 25 x1 26 x1 27 x1 28 x1 29 x1 30 x1 31 x1 32 x1 33 x1 34 x1 35 x2 36 x1 37 x1 ' +
    '38 x1 39 x1 40 x1 41 x1 42 x1 43 x1 44 x1 45 x1 46 x1 48 x3 49 x3 50 x1 51 x1 52 x1 53 x21',
});
const everyKindBuilt = /^geometry built: 21 resources, 583 vertices, 936 faces in \d+ ms \(#100 0\/0 \d+ ms, #101 8\/14 \d+ ms, /;
const clamped = (stage, buffer, at = '0,0') =>
  `stage3D note: the stage of ${stage} takes a back buffer of ${buffer} at ${at} (the player draws 32 to 4096 pixels a side)`;
const cases = {
  template: {
    messages: [ready, summary('640x300', '000000'), timeline(), presented],
    drawn: { width: 640, height: 300, colour: [0, 0, 0] },
  },
  red: {
    messages: [ready, summary('400x200', 'FF0000'), timeline(), presented],
    drawn: { width: 400, height: 200, colour: [255, 0, 0] },
  },
  'stage-zero': {
    messages: [ready, summary('0x0', '00FF00'), clamped('0x0', '32x32'), timeline(), presented],
    drawn: { width: 32, height: 32, colour: [0, 255, 0] },
  },
  'stage-tiny': {
    messages: [ready, summary('16x16', '00FF00'), clamped('16x16', '32x32'), timeline(), presented],
    drawn: { width: 32, height: 32, colour: [0, 255, 0] },
  },
  // The middle of a stage far larger than the frame is further from its
  // corner than the player puts a Stage3D: the buffer stays at the corner.
  'stage-huge': {
    messages: [
      ready,
      summary('65535x65535', '00FF00'),
      /^stage3D note: the back buffer cannot be put at 30719,30719 \(.+\); it stays at the corner$/,
      clamped('65535x65535', '4096x4096'),
      timeline(),
      presented,
    ],
    drawn: { width: 4096, height: 4096, colour: [0, 255, 0] },
  },
  'stage-wide': {
    messages: [ready, summary('4200x400', '00FF00'), clamped('4200x400', '4096x390', '52,5'), timeline(), presented],
    drawn: { x: 52, y: 5, width: 4096, height: 390, colour: [0, 255, 0] },
  },
  geometry: {
    messages: [
      ready,
      summary('640x300', '000000', { objects: { resources: 3 }, codes: '1 x1 3 x3 4 x1 5 x1 16 x3 35 x1 36 x1 53 x3' }),
      /^geometry built: 3 resources, 36300 vertices, 72596 faces in \d+ ms \(#1 10000\/20000 \d+ ms, #2 15300\/30600 \d+ ms, #3 11000\/21996 \d+ ms\)$/,
      timeline(),
      presented,
    ],
    drawn: { width: 640, height: 300, colour: [0, 0, 0] },
  },
  // The scene of every record kind (runtime/tools/SceneFixtures.hx): every
  // kind counted, both textures decoded, every mesh built.
  'every-kind': {
    messages: [
      ready,
      everyKindSummary,
      'textures decoded: 2 of 2',
      everyKindBuilt,
      timeline(120),
      presented,
    ],
    // Its instances show over the background (e2e.render compares such pictures with the editor's).
    drawn: { width: 640, height: 300, colour: [0x20, 0x30, 0x40], objects: true },
  },
  // The same movie measured at a fixed frame: what a frame asks of the
  // player stays as it is. The first report may count the frame that
  // uploaded the buffers, so any report may be the one wanted; a later frame
  // uploads none, shades each shared corner once, draws an opaque edge that
  // two faces share once, and draws every pass (lit and unlit, smooth and
  // flat, fills, lines, points, the cartoon fill and outline, pictures) with
  // the one program it kept from the frame before.
  'every-kind-work': {
    flashVars: { ombriskMeasure: '1', ombriskFrame: '12' },
    messages: [
      ready,
      everyKindSummary,
      'textures decoded: 2 of 2',
      everyKindBuilt,
      'timeline: 120 frames at 24 fps, plays after load, in a loop, shown at frame 12',
      presented,
      'frame work: 49 draws, 5680 triangles, 11770 vertices, 59 constant uploads, 0 program changes, 0 buffer uploads, program surface-2-noise-strips-shaking-shared-texture-cartoon-alpha',
    ],
    drawn: { width: 640, height: 300, colour: [0x20, 0x30, 0x40], objects: true },
  },
  // Twelve boxes of one look that stand still, measured: they are drawn
  // placed in the world together by the program that reads no blocks, in
  // as few draws as their chunks allow, and a frame drawn again uploads
  // no constants (its two draws hold the same).
  'still-instances': {
    flashVars: { ombriskMeasure: '1' },
    messages: [
      ready,
      summary('640x300', '000000', { objects: { materials: 1, resources: 1, instances: 12 }, codes: '1 x1 2 x12 3 x1 5 x1 16 x1 25 x1 48 x1 53 x1' }),
      /^geometry built: 1 resources, /,
      timeline(),
      presented,
      'frame work: 2 draws, 57600 triangles, 73152 vertices, 0 constant uploads, 0 program changes, 0 buffer uploads, program surface-1',
    ],
    drawn: { width: 640, height: 300, colour: [0, 0, 0], objects: true },
  },
  // A texture whose bytes are no image: the page hears of it and the scene plays on.
  'bad-texture': {
    messages: [
      ready,
      summary('640x300', '000000', { objects: { textures: 1 }, codes: '1 x1 5 x1 19 x1' }),
      /^texture error: texture 7 did not decode: /,
      'textures decoded: 0 of 1',
      timeline(),
      presented,
    ],
    drawn: { width: 640, height: 300, colour: [0, 0, 0] },
  },
  // A JPEG image cut before its scan (the player's loader stops the script
  // that hands it over, past any catch, and sends nothing) beside a whole
  // one: the page hears of the first, the second decodes, and the plane of
  // the first shows its material's colour without a picture.
  'damaged-jpeg': {
    messages: [
      ready,
      summary('640x300', '000000', { objects: { materials: 2, textures: 2, resources: 2, instances: 2 }, codes: '1 x1 2 x2 3 x2 5 x1 16 x2 18 x2 19 x2 48 x2 52 x2 53 x2' }),
      /^texture error: texture 7 did not decode: /,
      'textures decoded: 1 of 2',
      /^geometry built: 2 resources, /,
      timeline(),
      presented,
    ],
    drawn: { width: 640, height: 300, colour: [0, 0, 0], objects: true },
    // the lit green of the plane without its picture, the lit grey of the picture
    pixels: [
      { at: [210, 150], near: [97, 242, 97] },
      { at: [430, 150], near: [224, 224, 224] },
    ],
  },
  // A PNG image whose compressed pixels are damaged: some players hand back
  // a picture of transparent black for it, which is no picture either.
  'damaged-png': {
    messages: [
      ready,
      summary('640x300', '000000', { objects: { materials: 1, textures: 1, resources: 1, instances: 1 }, codes: '1 x1 2 x1 3 x1 5 x1 16 x1 18 x1 19 x1 48 x1 52 x1 53 x1' }),
      /^texture error: texture 7 did not decode: /,
      'textures decoded: 0 of 1',
      /^geometry built: 1 resources, /,
      timeline(),
      presented,
    ],
    drawn: { width: 640, height: 300, colour: [0, 0, 0], objects: true },
    pixels: [{ at: [320, 150], near: [97, 242, 97] }],
  },
  cut: {
    messages: [ready, 'scene error: record 1 at byte 31: unexpected end of data at byte 33 (needs 4, has 2)'],
    drawn: null,
  },
  'huge-keys': {
    messages: [ready, 'scene error: record 6 at byte 31: key count 2147483632 at byte 42 exceeds the 64 bytes left'],
    drawn: null,
  },
  empty: {
    messages: [ready, 'scene error: the movie carries no scene data'],
    drawn: null,
  },
};
const movieFrame = { width: 640, height: 480 };

// The movies the editor's publisher wrote for its fixture scenes
// (tests/runtime/gl/scenemodeloracle_test.cpp): <folder>/scenes.txt names
// them; each <name>.swf comes with <name>.expect, the reports it must give
// in order, one a line: "= <text>" or "~ <regular expression>". Their
// stage shows the scene's objects over its background.
function publishedCases(folder) {
  const list = path.join(folder, 'scenes.txt');
  if (!fs.existsSync(list)) {
    console.error(`no scenes in ${list}: the publisher's fixtures were not written`);
    process.exit(1);
  }
  return fs
    .readFileSync(list, 'utf8')
    .split('\n')
    .filter((l) => l.trim())
    .map((name) => {
      const expect = fs.readFileSync(path.join(folder, `${name}.expect`), 'utf8').split('\n').filter((l) => l.trim());
      const messages = expect.map((l) => (l.startsWith('~ ') ? new RegExp(l.slice(2)) : l.slice(2)));
      const stage = /stage (\d+)x(\d+)/.exec(expect.find((l) => l.includes('scene parsed')) || '');
      const background = /background #([0-9A-F]{6})/.exec(expect.find((l) => l.includes('scene parsed')) || '');
      cases[name] = {
        messages,
        drawn: {
          width: stage ? Number(stage[1]) : 0,
          height: stage ? Number(stage[2]) : 0,
          colour: background ? [0, 2, 4].map((k) => parseInt(background[1].slice(k, k + 2), 16)) : [0, 0, 0],
          objects: true,
        },
      };
      return { name, moviePath: path.join(folder, `${name}.swf`) };
    });
}

// Every case named on the command line plays in one player session, one
// after another; each one's screenshot is kept as <artifact folder>/<case>.png.
// An item published=<folder> stands for every movie of that folder.
const [artifacts, ...items] = process.argv.slice(2);
const plays = items.flatMap((item) => {
  const at = item.indexOf('=');
  const name = item.slice(0, at);
  if (name === 'published') return publishedCases(item.slice(at + 1));
  return [{ name, moviePath: item.slice(at + 1) }];
});
if (!artifacts || plays.length === 0 || plays.some((p) => !cases[p.name] || !p.moviePath)) {
  console.error(
    `usage: node movie_test.mjs <artifact folder> <case>=<movie.swf> ... published=<folder> with cases ${Object.keys(cases).join('|')}`,
  );
  process.exit(2);
}
fs.mkdirSync(artifacts, { recursive: true });

const matches = (message, wanted) => (wanted instanceof RegExp ? wanted.test(message) : message === wanted);
const near = (a, b) => a.every((v, i) => Math.abs(v - b[i]) <= 8);

// What is wrong with one case's play, as lines (none when it is right).
function check(expected, result) {
  const failures = [];
  const last = expected.messages[expected.messages.length - 1];
  if (!result.reached) failures.push(`the runtime never reported ${last}`);
  // Every message expected, in order, and no other error.
  let at = 0;
  for (const wanted of expected.messages) {
    const found = result.messages.findIndex((m, i) => i >= at && matches(m, wanted));
    if (found < 0) {
      failures.push(`expected ${wanted} after ${JSON.stringify(result.messages.slice(0, at))}`);
      break;
    }
    at = found + 1;
  }
  const errors = result.messages.filter(
    (m) => (/ error: /.test(m) || m.startsWith('load failed')) && !expected.messages.some((w) => matches(m, w)),
  );
  if (errors.length) failures.push(`the runtime reported errors: ${errors.join('; ')}`);
  if (!expected.drawn && result.messages.includes(presented)) failures.push('a refused scene presented a frame');
  if (!result.png) return failures;
  if (result.png.width < movieFrame.width || result.png.height < movieFrame.height) {
    failures.push(`screenshot of ${result.png.width}x${result.png.height}, smaller than the movie`);
    return failures;
  }
  // Every pixel: the scene's background inside the back buffer, the page colour outside.
  const drawn = { x: 0, y: 0, ...(expected.drawn || { width: 0, height: 0, colour: pageColour }) };
  // A scene with objects shows them inside the back buffer, and only there.
  let wrongInside = 0;
  let wrongOutside = 0;
  let objectPixels = 0;
  let firstWrong = null;
  for (let y = 0; y < movieFrame.height; y++) {
    for (let x = 0; x < movieFrame.width; x++) {
      const inside = x >= drawn.x && x < drawn.x + drawn.width && y >= drawn.y && y < drawn.y + drawn.height;
      const colour = pixelAt(result.png, x, y);
      if (!near(colour, inside ? drawn.colour : pageColour)) {
        if (inside && drawn.objects) objectPixels++;
        else if (inside) wrongInside++;
        else wrongOutside++;
        if (!firstWrong && !(inside && drawn.objects)) firstWrong = `(${x}, ${y}) is ${colour}`;
      }
    }
  }
  if (wrongInside || wrongOutside)
    failures.push(`${wrongInside} pixels inside the back buffer and ${wrongOutside} outside have the wrong colour; first ${firstWrong}`);
  if (drawn.objects && objectPixels === 0) failures.push("the scene's objects do not show");
  // Single pixels of an object whose colour matters.
  for (const { at, near: colour } of expected.pixels || []) {
    const seen = pixelAt(result.png, at[0], at[1]);
    if (seen.some((v, k) => Math.abs(v - colour[k]) > 24)) failures.push(`(${at[0]}, ${at[1]}) is ${seen}, not near ${colour}`);
  }
  return failures;
}

const player = await openPlayer({ viewport: { width: movieFrame.width + 40, height: movieFrame.height + 40 } });
let failed = 0;
try {
  for (const { name, moviePath } of plays) {
    const expected = cases[name];
    const started = Date.now();
    const result = await player.play({
      moviePath,
      width: movieFrame.width,
      height: movieFrame.height,
      waitFor: expected.messages[expected.messages.length - 1],
      timeoutMs: 180000,
      flashVars: expected.flashVars || null,
      screenshotPath: path.join(artifacts, `${name}.png`),
      backgroundColor: '#' + pageColour.map((c) => c.toString(16).padStart(2, '0')).join(''),
    });
    const seconds = ((Date.now() - started) / 1000).toFixed(1);
    const failures = check(expected, result);
    if (failures.length === 0) {
      console.log(`ok   ${name} (${seconds} s): the movie shows what its scene asks for`);
      continue;
    }
    failed++;
    console.error(`FAIL ${name} (${seconds} s); messages: ${JSON.stringify(result.messages)}`);
    for (const f of failures) console.error(`  ${f}`);
    console.error(result.consoleLines.filter((l) => !/GPU stall/.test(l)).map((l) => `  ${l}`).join('\n'));
  }
} finally {
  await player.close();
}
if (failed > 0) {
  console.error(`${failed} of ${plays.length} movies do not show what their scenes ask for`);
  process.exit(1);
}
console.log(`all ${plays.length} movies show what their scenes ask for`);
