// Compares the published movie's pictures with the editor's: every scene
// of the render oracle (tests/runtime/gl/renderoracle_test.cpp, and the
// scenes the publisher published in tests/runtime/gl/scenemodeloracle_test.cpp)
// is put into
// the template movie in place of its placeholder scene, played in the
// Flash player at the oracle's size, shown at the oracle's frame and
// stopped there (FlashVars ombriskFrame), and its screenshot compared with
// the editor's picture of the same scene.
//
//   node render_test.mjs <template.swf> <oracle folder> <artifact folder>
//
// The tolerance: a pixel belongs to a picture's silhouette when one of its
// channels differs from the background by more than 16 levels. The two
// silhouettes must cover the same pixels in at least 97 % of their union,
// and inside both the colours may differ by at most 4 levels a channel on
// average. Scenes of kind "shape" (shaken lines) are held to the silhouettes
// only, sharing at least 93 % of their union; scenes
// of kind "must-differ" (a wrong colour, a missing object) must fail the
// comparison. For every scene that does not turn out as it must, the
// editor's picture, the player's and their difference are kept side by
// side as <artifact folder>/<scene>.png.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { openPlayer } = await import('./player.mjs');
const { PNG } = await import('pngjs');

export const SilhouetteLevels = 16;
export const MinOverlap = 0.97;
// Shaken lines move by up to their shaking range in every run, the editor's
// and the player's each by their own random numbers, so their silhouettes
// share fewer pixels (96-99 % seen) than those of a still picture.
export const MinShapeOverlap = 0.93;
export const MaxMeanDifference = 4;

// The movie with its scene data (DefineBinaryData of character 1) replaced
// by `scene`, written uncompressed.
export function movieWithScene(movie, scene) {
  const signature = movie.toString('latin1', 0, 3);
  if (signature !== 'FWS' && signature !== 'CWS') throw new Error('not a Flash movie');
  const body = signature === 'CWS' ? zlib.inflateSync(movie.subarray(8)) : movie.subarray(8);
  const rectBits = 5 + 4 * (body[0] >> 3);
  let at = Math.ceil(rectBits / 8) + 4;
  const parts = [body.subarray(0, at)];
  let replaced = false;
  while (at < body.length) {
    const start = at;
    const word = body.readUInt16LE(at);
    let length = word & 0x3f;
    at += 2;
    if (length === 0x3f) {
      length = body.readUInt32LE(at);
      at += 4;
    }
    const code = word >> 6;
    if (code === 87 && body.readUInt16LE(at) === 1) {
      const tag = Buffer.alloc(6 + 6 + scene.length);
      tag.writeUInt16LE((87 << 6) | 0x3f, 0);
      tag.writeUInt32LE(6 + scene.length, 2);
      tag.writeUInt16LE(1, 6);
      tag.writeUInt32LE(0, 8);
      scene.copy(tag, 12);
      parts.push(tag);
      replaced = true;
    } else {
      parts.push(body.subarray(start, at + length));
    }
    at += length;
    if (code === 0) break;
  }
  if (!replaced) throw new Error('the movie has no scene data');
  const rest = Buffer.concat(parts);
  const header = Buffer.alloc(8);
  header.write('FWS', 0, 'latin1');
  header[3] = movie[3];
  header.writeUInt32LE(8 + rest.length, 4);
  return Buffer.concat([header, rest]);
}

function pixel(png, x, y) {
  const i = (png.width * y + x) * 4;
  return [png.data[i], png.data[i + 1], png.data[i + 2]];
}

// How far the two pictures agree: the silhouettes' overlap (shared pixels
// over the pixels of either) and the mean colour difference inside both.
export function comparePictures(editor, player, background) {
  const width = Math.min(editor.width, player.width);
  const height = Math.min(editor.height, player.height);
  const inside = (c) => Math.max(...c.map((v, k) => Math.abs(v - background[k]))) > SilhouetteLevels;
  let both = 0;
  let either = 0;
  let difference = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const a = pixel(editor, x, y);
      const b = pixel(player, x, y);
      const inA = inside(a);
      const inB = inside(b);
      if (inA || inB) either++;
      if (inA && inB) {
        both++;
        difference += (Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2])) / 3;
      }
    }
  }
  return {
    overlap: either === 0 ? 1 : both / either,
    meanDifference: both === 0 ? 0 : difference / both,
    pixels: either,
  };
}

export function agrees(result, kind) {
  if (result.pixels === 0) return false; // an empty picture shows nothing of the scene
  if (kind === 'shape') return result.overlap >= MinShapeOverlap;
  if (result.overlap < MinOverlap) return false;
  return result.meanDifference <= MaxMeanDifference;
}

// The editor's picture, the player's and their difference side by side.
export function keepPictures(file, editor, player) {
  const w = editor.width;
  const h = editor.height;
  const out = new PNG({ width: 3 * w, height: h });
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const a = pixel(editor, x, y);
      const b = x < player.width && y < player.height ? pixel(player, x, y) : [0, 0, 0];
      const d = a.map((v, k) => Math.min(255, 4 * Math.abs(v - b[k])));
      for (const [k, c] of [[0, a], [1, b], [2, d]]) {
        const i = (out.width * y + k * w + x) * 4;
        out.data[i] = c[0];
        out.data[i + 1] = c[1];
        out.data[i + 2] = c[2];
        out.data[i + 3] = 255;
      }
    }
  }
  fs.writeFileSync(file, PNG.sync.write(out));
}

async function main() {
  const [templatePath, oracle, artifacts] = process.argv.slice(2);
  if (!artifacts) {
    console.error('usage: node render_test.mjs <template.swf> <oracle folder> <artifact folder>');
    process.exit(2);
  }
  fs.mkdirSync(artifacts, { recursive: true });
  const template = fs.readFileSync(templatePath);
  // fixtures.txt lists the render oracle's scenes; fixtures-<more>.txt the
  // scenes other oracles drew into the same folder.
  const lists = fs.readdirSync(oracle).filter((f) => /^fixtures(-[\w-]+)?\.txt$/.test(f)).sort();
  if (!lists.includes('fixtures.txt')) {
    console.error(`no scenes in ${oracle}/fixtures.txt: the oracle drew nothing`);
    process.exit(1);
  }
  const scenes = lists
    .map((f) => fs.readFileSync(path.join(oracle, f), 'utf8'))
    .join('\n')
    .split('\n')
    .filter((l) => l.trim())
    .map((l) => {
      const [name, width, height, frame, kind] = l.trim().split(/\s+/);
      return { name, width: Number(width), height: Number(height), frame, kind };
    })
    // OMBRISK_RENDER_SCENES, a regular expression, plays only the scenes it matches.
    .filter((s) => !process.env.OMBRISK_RENDER_SCENES || new RegExp(process.env.OMBRISK_RENDER_SCENES).test(s.name));
  if (scenes.length === 0) {
    console.error(`no scenes in ${oracle}/fixtures.txt: the oracle drew nothing`);
    process.exit(1);
  }
  const player = await openPlayer();
  let failures = 0;
  try {
    for (const s of scenes) {
      const movie = movieWithScene(template, fs.readFileSync(path.join(oracle, `${s.name}.scene`)));
      const editor = PNG.sync.read(fs.readFileSync(path.join(oracle, `${s.name}.png`)));
      const played = await player.play({
        movieBytes: movie,
        width: s.width,
        height: s.height,
        waitFor: 'frame presented',
        flashVars: { ombriskFrame: s.frame },
        settleMs: 300,
      });
      let ok = false;
      let line = '';
      if (!played.reached) {
        line = `did not present a frame: ${played.messages.join(' | ')}`;
      } else {
        const background = pixel(editor, 0, 0);
        const r = comparePictures(editor, played.png, background);
        const agreed = agrees(r, s.kind);
        ok = s.kind === 'must-differ' ? !agreed : agreed;
        line = `overlap ${(100 * r.overlap).toFixed(2)} %, mean difference ${r.meanDifference.toFixed(2)} levels over ${r.pixels} pixels`;
        if (s.kind === 'must-differ') line += agreed ? ' (matched, but must not)' : ' (differs, as it must)';
      }
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${s.name}: ${line}`);
      if (!ok) {
        failures++;
        if (played.png) keepPictures(path.join(artifacts, `${s.name}.png`), editor, played.png);
        fs.writeFileSync(path.join(artifacts, `${s.name}.swf`), movie);
      }
    }
  } finally {
    await player.close();
  }
  if (failures > 0) {
    console.log(`${failures} of ${scenes.length} scenes do not turn out as they must; pictures (editor, player, difference x4) in ${artifacts}`);
    process.exit(1);
  }
  console.log(`all ${scenes.length} scenes turn out as they must`);
}

if (process.argv[1] === fileURLToPath(import.meta.url)) await main();
