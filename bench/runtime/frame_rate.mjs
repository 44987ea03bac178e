// The runtime's frame rate in the Flash player of the end-to-end tests
// (Ruffle in headless Chromium; Stage3D on WebGL through SwiftShader, the
// software renderer, here): scenes of about 5,000, 50,000 and 200,000 lit
// triangles, each played for a few measuring spans at the fastest frame
// rate the player gives (FlashVars ombriskMeasure); the empty scene first,
// for the cost of a frame itself.
//
//   node bench/runtime/frame_rate.mjs <template.swf> [triangles ...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const { openPlayer } = await import(path.join(root, 'tests/e2e/player.mjs'));
const { movieWithScene } = await import(path.join(root, 'tests/e2e/render_test.mjs'));

const [templatePath, ...counts] = process.argv.slice(2);
if (!templatePath) {
  console.error('usage: node bench/runtime/frame_rate.mjs <template.swf> [triangles ...]');
  process.exit(2);
}
const template = fs.readFileSync(templatePath);
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrisk-frame-rate-'));
const player = await openPlayer();
try {
  for (const triangles of counts.length ? counts.map(Number) : [0, 5000, 50000, 200000]) {
    const scene = path.join(work, `${triangles}.scene`);
    execFileSync('haxe', ['-cp', path.join(root, 'runtime/tools'), '-cp', here, '--run', 'BenchScene', String(triangles), scene]);
    const result = await player.play({
      movieBytes: movieWithScene(template, fs.readFileSync(scene)),
      width: 640,
      height: 480,
      waitFor: /^frame rate: .*(\n|$)/,
      timeoutMs: 240000,
      flashVars: { ombriskMeasure: '1' },
      settleMs: 10000,
    });
    const built = result.messages.find((m) => m.startsWith('geometry built')) || '(not built)';
    const rates = result.messages.filter((m) => m.startsWith('frame rate'));
    console.log(`${triangles} triangles: ${rates.join('; ') || 'no frame rate reported'} [${built}]`);
  }
} finally {
  await player.close();
  fs.rmSync(work, { recursive: true, force: true });
}
