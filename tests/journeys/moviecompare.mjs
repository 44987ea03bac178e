// Plays a published movie in the Flash player of the end-to-end tests,
// stopped at its first frame, and compares that picture with the editor's
// perspective view (a shot of the view's client area) by the renderer
// tests' tolerance (tests/e2e/render_test.mjs).
//
//   node moviecompare.mjs <movie.swf> <view.png> <stage width> <stage height> <skip rows> <artifact prefix>
//
// The view shows the movie's frame at the view's height, centred: a view
// pixel (x, y) shows the movie's pixel ((x - w/2) / k + stage width / 2,
// y / k) with k = view height / stage height. The player's picture is
// sampled so onto the view's pixels inside the frame, and the two are
// compared there, inside the view's border and below its first <skip rows>
// rows (where the view writes its name and counts over the picture) and
// outside its lower left corner (its axis tripod). The editor's picture, the player's and their
// difference are kept side by side as <prefix>-compare.png, the player's
// own shot as <prefix>-player.png. Exit status 0 when they agree.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const e2e = path.join(here, '..', 'e2e');
if (!fs.existsSync(path.join(e2e, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${e2e}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(2);
}
const { openPlayer, pixelAt } = await import(path.join(e2e, 'player.mjs'));
const { comparePictures, agrees } = await import(path.join(e2e, 'render_test.mjs'));
const { PNG } = createRequire(path.join(e2e, 'package.json'))('pngjs');

// The square of the view's lower left corner where it draws its axis tripod.
export const TripodCorner = 90;

function blank(width, height) {
  const png = new PNG({ width, height });
  png.data.fill(255);
  return png;
}

function put(png, x, y, c) {
  const i = (png.width * y + x) * 4;
  png.data[i] = c[0];
  png.data[i + 1] = c[1];
  png.data[i + 2] = c[2];
  png.data[i + 3] = 255;
}

// The editor's picture and the player's sampled onto the same pixels: the
// columns of the view inside the movie's frame, the rows below `skip`.
export function alignPictures(view, player, stageWidth, stageHeight, skip) {
  const k = view.height / stageHeight;
  const half = Math.min(view.width / 2, (stageWidth * k) / 2);
  const left = Math.ceil(view.width / 2 - half);
  const right = Math.floor(view.width / 2 + half);
  // The view's one-pixel border is the editor's, not the scene's.
  const from = Math.max(left, 1);
  const to = Math.min(right, view.width - 1);
  const width = to - from;
  const height = view.height - 1 - skip;
  const editor = blank(width, height);
  const played = blank(width, height);
  for (let y = 0; y < height; y++) {
    const vy = y + skip;
    const py = Math.min(player.height - 1, Math.floor((vy + 0.5) / k));
    for (let x = 0; x < width; x++) {
      const vx = x + from;
      const px = Math.min(player.width - 1, Math.max(0, Math.floor((vx + 0.5 - view.width / 2) / k + stageWidth / 2)));
      if (vx < TripodCorner && vy >= view.height - TripodCorner) {
        // The axis tripod is the editor's mark: both show the background there.
        put(editor, x, y, pixelAt(view, from, skip));
        put(played, x, y, pixelAt(view, from, skip));
        continue;
      }
      put(editor, x, y, pixelAt(view, vx, vy));
      put(played, x, y, pixelAt(player, px, py));
    }
  }
  return { editor, played };
}

function sideBySide(file, a, b) {
  const w = a.width;
  const h = a.height;
  const out = new PNG({ width: 3 * w, height: h });
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const p = pixelAt(a, x, y);
      const q = pixelAt(b, x, y);
      put(out, x, y, p);
      put(out, w + x, y, q);
      put(out, 2 * w + x, y, p.map((v, k) => Math.min(255, 4 * Math.abs(v - q[k]))));
    }
  }
  fs.writeFileSync(file, PNG.sync.write(out));
}

async function main() {
  const [moviePath, viewPath, width, height, skip, prefix] = process.argv.slice(2);
  if (!prefix) {
    console.error('usage: node moviecompare.mjs <movie.swf> <view.png> <stage width> <stage height> <skip rows> <artifact prefix>');
    process.exit(2);
  }
  const stageWidth = Number(width);
  const stageHeight = Number(height);
  const view = PNG.sync.read(fs.readFileSync(viewPath));
  const player = await openPlayer({ viewport: { width: stageWidth + 40, height: stageHeight + 40 } });
  let played;
  try {
    played = await player.play({
      moviePath,
      width: stageWidth,
      height: stageHeight,
      waitFor: 'frame presented',
      flashVars: { ombriskFrame: '1' },
      settleMs: 300,
      screenshotPath: `${prefix}-player.png`,
    });
  } finally {
    await player.close();
  }
  if (!played.reached) {
    console.log(`FAIL the movie presented no frame: ${played.messages.join(' | ')}`);
    process.exit(1);
  }
  const { editor, played: sampled } = alignPictures(view, played.png, stageWidth, stageHeight, Number(skip));
  const r = comparePictures(editor, sampled, pixelAt(editor, 0, 0));
  sideBySide(`${prefix}-compare.png`, editor, sampled);
  const ok = agrees(r, 'exact');
  console.log(
    `${ok ? 'ok  ' : 'FAIL'} overlap ${(100 * r.overlap).toFixed(2)} %, mean difference ` +
      `${r.meanDifference.toFixed(2)} levels over ${r.pixels} pixels`,
  );
  process.exit(ok ? 0 : 1);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
