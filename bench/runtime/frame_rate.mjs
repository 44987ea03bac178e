// The runtime's frame rate in the Flash player of the end-to-end tests
// (Ruffle in headless Chromium; Stage3D on WebGL through SwiftShader, the
// software renderer, here): scenes of about 5,000, 50,000 and 200,000 lit
// triangles, the scene of every record kind (every pass of the renderer),
// a sphere of about 5,000 faces with its surface lines, five spheres each
// of its own colour and a lit sphere beside an unlit one, each played for
// a few measuring spans at the fastest frame rate the player gives
// (FlashVars ombriskMeasure); the empty scene first, for the cost of a
// frame itself. Each figure is the rate over three measuring spans after
// the first, and the browser's processor time a frame over the same spans
// (steadier on a shared machine). Each line also gives what the last frame
// measured asked of the player (draws, vertices, program changes...) and
// where the last span's frames spent their time (the runtime's "frame
// time" line: tracks, the renderer's record, batch and submit stages, the
// player's own share and the frames it dropped).
//
// Every scene is measured against its reference in the same run: a bare
// movie (BareMovie.hx) that draws the scene's fill triangles from one
// buffer of shared vertices with one program of one light in one draw,
// over and over to as many triangles as each template's frame drew. The goal: a frame of the
// runtime takes at most 1.2 times the bare movie's. The figures are
// reported, never judged.
//
// Given several templates (name=path), every scene plays in each of them
// in turn, in one browser, so that runtimes compare under the same
// conditions.
//
// With --rounds=N every scene is played N times in each template and the
// bare movie, the templates' order turned every other round, and the
// figures are the medians (each ratio the median of the rounds' ratios,
// the runtime against the bare movie of the same round; of an even number
// of rounds the mean of the two middle ones), each ratio with its spread,
// the lowest and the highest round's: a shared machine's load changes
// within seconds.
//
//   node bench/runtime/frame_rate.mjs [--rounds=N] <template.swf>|<name>=<template.swf> ... [-- triangles|<scene name> ...]
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..');
const { openPlayer } = await import(path.join(root, 'tests/e2e/player.mjs'));
const { movieWithScene } = await import(path.join(root, 'tests/e2e/render_test.mjs'));

const roundsArgument = process.argv.slice(2).find((a) => a.startsWith('--rounds='));
const roundCount = roundsArgument ? Math.max(1, Number(roundsArgument.slice('--rounds='.length)) || 1) : 1;
const args = process.argv.slice(2).filter((a) => !a.startsWith('--rounds='));
const dash = args.indexOf('--');
const templates = (dash < 0 ? args : args.slice(0, dash)).map((t) => (t.includes('=') ? t.split('=') : [path.basename(t), t]));
const counts = dash < 0 ? [] : args.slice(dash + 1);
if (templates.length === 0) {
  console.error('usage: node bench/runtime/frame_rate.mjs [--rounds=N] <template.swf>|<name>=<template.swf> ... [-- triangles|<scene name> ...]');
  process.exit(2);
}
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'ombrisk-frame-rate-'));
const haxe = (...a) => execFileSync('haxe', a, { stdio: ['ignore', 'ignore', 'inherit'] });
// The processor time (ms) the browser has taken so far: every process
// under this one, summed from /proc. The machine the figures are taken on
// is shared, so a frame's processor time is steadier than its rate.
function browserCpuMs() {
  const parents = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(entry), Number(fields[1]));
      cpu.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    } catch {
      // the process has gone
    }
  }
  const ours = new Set([process.pid]);
  for (let grew = true; grew; ) {
    grew = false;
    for (const [pid, parent] of parents)
      if (!ours.has(pid) && ours.has(parent)) {
        ours.add(pid);
        grew = true;
      }
  }
  let ticks = 0;
  for (const pid of ours) if (pid !== process.pid) ticks += cpu.get(pid);
  return (ticks * 1000) / clockTicks;
}
const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim()) || 100;
// Plays a movie measuring: after the first span (which counts the start),
// three more; its rate over them, the browser's processor time a frame
// over the same spans, and its last frame work.
async function measure(player, movieBytes, flashVars) {
  const result = await player.play({
    movieBytes,
    width: 640,
    height: 480,
    waitFor: /^frame rate: .*(\n|$)/,
    timeoutMs: 240000,
    flashVars: { ombriskMeasure: '1', ...flashVars },
    settleMs: 0,
  });
  const page = player.page();
  const rates = async () => (await page.evaluate(() => window.ombriskMessages.slice())).filter((m) => m.startsWith('frame rate'));
  const after = async (count) => {
    for (const deadline = Date.now() + 60000; Date.now() < deadline; await new Promise((done) => setTimeout(done, 20))) {
      const r = await rates();
      if (r.length > count) return r;
    }
    return rates();
  };
  const first = (await rates()).length;
  const cpu0 = browserCpuMs();
  const time0 = Date.now();
  const all = await after(first + 2);
  const cpu1 = browserCpuMs();
  const time1 = Date.now();
  const spans = all.slice(first, first + 3);
  const frames = spans.reduce((sum, m) => sum + Number(/over (\d+) frames/.exec(m)[1]), 0);
  const messages = await page.evaluate(() => window.ombriskMessages.slice());
  return {
    result: { ...result, messages },
    rates: all,
    fps: frames > 0 ? (1000 * frames) / (time1 - time0) : 0,
    cpuMs: frames > 0 ? (cpu1 - cpu0) / frames : 0,
    frameWork: messages.filter((m) => m.startsWith('frame work')).pop() || '',
    frameTime: messages.filter((m) => m.startsWith('frame time')).pop() || '',
  };
}
const player = await openPlayer();
try {
  for (const kind of counts.length ? counts : ['0', 'sphere', 'five-spheres', 'sphere-lines', 'sphere-points', 'lit-unlit', 'five-spheres-lines', 'five-colours', '5000', '50000', '200000', 'every-kind']) {
    const scene = path.join(work, `${kind}.scene`);
    if (kind === 'every-kind') haxe('-cp', path.join(root, 'runtime'), '-cp', path.join(root, 'runtime/tools'), '--run', 'MakeScene', scene, '000000', '--records', 'every-kind');
    else if (!/^\d+$/.test(kind)) haxe('-cp', path.join(root, 'runtime'), '-cp', path.join(root, 'runtime/tools'), '-cp', here, '--run', 'BenchScene', kind, scene);
    else haxe('-cp', path.join(root, 'runtime'), '-cp', path.join(root, 'runtime/tools'), '-cp', here, '--run', 'BenchScene', String(Number(kind)), scene);
    const label = kind === 'every-kind' ? 'every kind' : /^\d+$/.test(kind) ? `${kind} triangles` : kind;
    let bareMovie = null;
    const rounds = [];
    for (let round = 0; round < roundCount; round++) {
      // every other round the other way round, so that a load that changes over the rounds weighs on all alike
      const order = round % 2 === 0 ? templates : [...templates].reverse();
      const played = new Map();
      for (const [name, templatePath] of order) {
        const m = await measure(player, movieWithScene(fs.readFileSync(templatePath), fs.readFileSync(scene)), {});
        const built = m.result.messages.find((x) => x.startsWith('geometry built')) || '(not built)';
        played.set(name, m);
        console.log(`${name}: ${label}: ${m.rates.join('; ') || 'no frame rate reported'}; ${m.frameWork}; ${m.frameTime} [${built.replace(/ \(.*/, '')}]`);
      }
      if (kind === '0') break;
      if (bareMovie === null) {
        // The bare movie of the scene, drawing as many triangles as each template's frame.
        const bareFolder = path.join(work, `bare-${kind}`);
        fs.mkdirSync(bareFolder, { recursive: true });
        fs.copyFileSync(scene, path.join(bareFolder, 'bare-scene.dat'));
        bareMovie = path.join(bareFolder, 'bare.swf');
        haxe('-cp', path.join(root, 'runtime'), '-cp', here, '-cp', bareFolder, '-main', 'BareMovie', '-swf', bareMovie,
          '-swf-version', '11.1', '-swf-header', '640:480:24:000000');
      }
      const triangles = (name) => Number((/(\d+) triangles/.exec(played.get(name).frameWork) || [0, 0])[1]);
      const bares = new Map();
      for (const count of new Set(templates.map(([name]) => triangles(name)))) {
        const bare = await measure(player, fs.readFileSync(bareMovie), { ombriskTriangles: String(count) });
        const drawn = bare.result.messages.find((x) => x.startsWith('bare movie')) || '';
        console.log(`bare: ${label}: ${bare.rates.join('; ') || 'no frame rate reported'}; ${drawn}`);
        bares.set(count, bare);
      }
      rounds.push({ played, bare: new Map(templates.map(([name]) => [name, bares.get(triangles(name))])) });
    }
    if (rounds.length === 0) continue;
    const finite = (values) => values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
    const median = (values) => {
      const sorted = finite(values);
      const half = sorted.length >> 1;
      if (sorted.length === 0) return NaN;
      return sorted.length % 2 === 1 ? sorted[half] : (sorted[half - 1] + sorted[half]) / 2;
    };
    // the median with the lowest and highest round's value
    const spread = (values) => {
      const sorted = finite(values);
      const m = median(sorted);
      return sorted.length < 2 ? m.toFixed(2) : `${m.toFixed(2)} (${sorted[0].toFixed(2)}-${sorted[sorted.length - 1].toFixed(2)})`;
    };
    for (const [name] of templates) {
      const fps = median(rounds.map((r) => r.played.get(name).fps));
      const cpu = median(rounds.map((r) => r.played.get(name).cpuMs));
      const bareFps = median(rounds.map((r) => r.bare.get(name).fps));
      const bareCpu = median(rounds.map((r) => r.bare.get(name).cpuMs));
      // each round's ratio, the runtime against the bare movie of its triangles played right after it
      const frameRatio = spread(rounds.map((r) => (r.played.get(name).fps > 0 ? r.bare.get(name).fps / r.played.get(name).fps : NaN)));
      const cpuRatio = spread(rounds.map((r) => (r.bare.get(name).cpuMs > 0 ? r.played.get(name).cpuMs / r.bare.get(name).cpuMs : NaN)));
      console.log(
        `${name}: ${label}: ${fps.toFixed(1)} fps against the bare movie's ${bareFps.toFixed(1)}: ` +
          `a frame takes ${frameRatio} times the bare one's (goal 1.2); ` +
          `processor time a frame ${cpu.toFixed(1)} ms against ${bareCpu.toFixed(1)} ms: ${cpuRatio} times` +
          (rounds.length > 1 ? ` (medians of ${rounds.length} rounds, the lowest and highest round in brackets)` : ''),
      );
    }
  }
} finally {
  await player.close();
  fs.rmSync(work, { recursive: true, force: true });
}
