// Plays a built movie in the Flash player and checks what the page hears
// from the runtime and what the player shows.
//
//   node movie_test.mjs <case> <movie.swf> [screenshot.png]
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
const { playMovie, pixelAt } = await import('./player.mjs');

// The movies' own frame is 640 by 480 pixels on a black stage; the runtime
// sizes its back buffer to the scene's stage and clears it to the scene's
// background, so the scene's colour must fill exactly that rectangle.
const cases = {
  template: {
    summary: 'scene parsed: stage 640x300, 24 fps, 500 frames, background #000000, 2 records',
    stage: { width: 640, height: 300 },
    background: [0, 0, 0],
  },
  red: {
    summary: 'scene parsed: stage 400x200, 24 fps, 500 frames, background #FF0000, 2 records',
    stage: { width: 400, height: 200 },
    background: [255, 0, 0],
  },
};
const movieFrame = { width: 640, height: 480 };
const stageColour = [0, 0, 0];

const [name, moviePath, screenshotPath] = process.argv.slice(2);
const expected = cases[name];
if (!expected || !moviePath) {
  console.error(`usage: node movie_test.mjs <${Object.keys(cases).join('|')}> <movie.swf> [screenshot.png]`);
  process.exit(2);
}

const failures = [];
const started = Date.now();
const result = await playMovie({
  moviePath,
  width: movieFrame.width,
  height: movieFrame.height,
  waitFor: 'frame presented',
  timeoutMs: 180000,
  screenshotPath,
});
console.log(`played in ${((Date.now() - started) / 1000).toFixed(1)} s; messages: ${JSON.stringify(result.messages)}`);

if (!result.reached) failures.push('the runtime never reported "frame presented"');
const errors = result.messages.filter((m) => / error: /.test(m) || m.startsWith('load failed'));
if (errors.length) failures.push(`the runtime reported errors: ${errors.join('; ')}`);
const order = ['stage3D ready', expected.summary, 'frame presented'].map((m) => result.messages.indexOf(m));
if (order.some((i) => i < 0) || !(order[0] < order[1] && order[1] < order[2]))
  failures.push(`expected "stage3D ready", "${expected.summary}" and "frame presented" in this order`);

function near(a, b) {
  return a.every((v, i) => Math.abs(v - b[i]) <= 8);
}

if (result.png) {
  if (result.png.width < movieFrame.width || result.png.height < movieFrame.height) {
    failures.push(`screenshot of ${result.png.width}x${result.png.height}, smaller than the movie`);
  } else {
    // Every pixel: the scene's background inside its stage, the movie's stage colour outside.
    let wrongInside = 0;
    let wrongOutside = 0;
    let firstWrong = null;
    for (let y = 0; y < movieFrame.height; y++) {
      for (let x = 0; x < movieFrame.width; x++) {
        const inside = x < expected.stage.width && y < expected.stage.height;
        const colour = pixelAt(result.png, x, y);
        if (!near(colour, inside ? expected.background : stageColour)) {
          if (inside) wrongInside++;
          else wrongOutside++;
          if (!firstWrong) firstWrong = `(${x}, ${y}) is ${colour}`;
        }
      }
    }
    if (wrongInside || wrongOutside)
      failures.push(`${wrongInside} pixels inside the stage and ${wrongOutside} outside have the wrong colour; first ${firstWrong}`);
  }
}

if (failures.length) {
  for (const f of failures) console.error(`FAILED: ${f}`);
  console.error(result.consoleLines.filter((l) => !/GPU stall/.test(l)).join('\n'));
  process.exit(1);
}
console.log(`${name}: the movie shows its scene`);
