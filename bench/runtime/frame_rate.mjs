// The runtime's frame rate in the Flash player of the end-to-end tests
// (Ruffle in headless Chromium; Stage3D on WebGL through SwiftShader, the
// software renderer, here): scenes of about 5,000, 50,000 and 200,000 lit
// triangles, and the scene of every record kind (every pass and program of
// the renderer), each played for a few measuring spans at the fastest frame
// rate the player gives (FlashVars ombriskMeasure); the empty scene first,
// for the cost of a frame itself. Each line also gives what the last frame
// measured asked of the player (draws, vertices, program changes...).
//
// Given several templates (name=path), every scene plays in each of them
// in turn, in one browser, so that runtimes compare under the same
// conditions.
//
//   node bench/runtime/frame_rate.mjs <template.swf>|<name>=<template.swf> ... [-- triangles|every-kind ...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const { openPlayer } = await import(path.join(root, 'tests/e2e/player.mjs'));
const { movieWithScene } = await import(path.join(root, 'tests/e2e/render_test.mjs'));

const args = process.argv.slice(2);
const dash = args.indexOf('--');
const templates = (dash < 0 ? args : args.slice(0, dash)).map((t) => (t.includes('=') ? t.split('=') : [path.basename(t), t]));
const counts = dash < 0 ? [] : args.slice(dash + 1);
if (templates.length === 0) {
  console.error('usage: node bench/runtime/frame_rate.mjs <template.swf>|<name>=<template.swf> ... [-- triangles|every-kind ...]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrisk-frame-rate-'));
const player = await openPlayer();
try {
  for (const kind of counts.length ? counts : ['0', '5000', '50000', '200000', 'every-kind']) {
    const scene = path.join(work, `${kind}.scene`);
    if (kind === 'every-kind')
      execFileSync('haxe', ['-cp', path.join(root, 'runtime/tools'), '--run', 'MakeScene', scene, '000000', '--records', 'every-kind']);
    else execFileSync('haxe', ['-cp', path.join(root, 'runtime/tools'), '-cp', here, '--run', 'BenchScene', String(Number(kind)), scene]);
    for (const [name, templatePath] of templates) {
      const result = await player.play({
        movieBytes: movieWithScene(fs.readFileSync(templatePath), fs.readFileSync(scene)),
        width: 640,
        height: 480,
        waitFor: /^frame rate: .*(\n|$)/,
        timeoutMs: 240000,
        flashVars: { ombriskMeasure: '1' },
        settleMs: 10000,
      });
      const built = result.messages.find((m) => m.startsWith('geometry built')) || '(not built)';
      const rates = result.messages.filter((m) => m.startsWith('frame rate'));
      const frameWork = result.messages.filter((m) => m.startsWith('frame work')).pop() || '';
      const label = kind === 'every-kind' ? 'every kind' : `${kind} triangles`;
      console.log(`${name}: ${label}: ${rates.join('; ') || 'no frame rate reported'}; ${frameWork} [${built.replace(/ \(.*/, '')}]`);
    }
  }
} finally {
  await player.close();
  fs.rmSync(work, { recursive: true, force: true });
}
