// Plays the interaction scenes in the Flash player and acts on them with
// the mouse as a person would: clicks on links, hovering a box whose fill
// changes colour, dragging and turning the wheel over a scene seen through
// a camera with mouse controls.
//
//   node interact_test.mjs <artifact folder> links=<movie.swf> hover=<movie.swf> camera-input=<movie.swf>
//
// The scenes are runtime/tools/SceneFixtures.hx's Links, Hover and
// CameraInput: boxes on a 640 by 300 stage, seen so that a box at x stands
// PIXELS_PER_UNIT x pixels right of the centre.
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
if (!fs.existsSync(path.join(here, 'node_modules', 'playwright-core'))) {
  console.error(`The player packages are missing in ${here}/node_modules: run tools/setup.sh (npm ci).`);
  process.exit(1);
}
const { openPlayer, pixelAt } = await import('./player.mjs');

const [artifacts, ...movieArguments] = process.argv.slice(2);
const movies = Object.fromEntries(movieArguments.map((a) => a.split('=')));
for (const name of ['links', 'hover', 'camera-input']) {
  if (!movies[name]) {
    console.error(`usage: node interact_test.mjs <artifact folder> links=<swf> hover=<swf> camera-input=<swf> (${name} is missing)`);
    process.exit(2);
  }
}
fs.mkdirSync(artifacts, { recursive: true });

const width = 640;
const height = 300;
const centre = { x: width / 2, y: height / 2 };
const pixelsPerUnit = 150 / (10 * Math.tan((15 * Math.PI) / 180));
const background = [0x00, 0x00, 0x40];
const boxColour = [0xe0, 0x20, 0x20];
const hoverColour = [0x20, 0xe0, 0x20];
const pages = {
  '/landed.html': '<!DOCTYPE html><title>landed</title><p>landed</p>',
  '/popup.html': '<!DOCTYPE html><title>popup</title><p>popup</p>',
};

const near = (a, b, tolerance = 16) => a.every((v, i) => Math.abs(v - b[i]) <= tolerance);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Pixels of two shots that differ by more than a few levels.
const differing = (a, b) => {
  let n = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    if (Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]) > 24) n++;
  }
  return n;
};
// Pixels that are not the scene's background: what the boxes cover.
const covered = (png) => {
  let n = 0;
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) if (!near(pixelAt(png, x, y), background, 24)) n++;
  return n;
};

let failed = 0;
let passed = 0;
function check(condition, what) {
  if (condition) {
    passed++;
  } else {
    failed++;
    console.error(`FAILED: ${what}`);
  }
}

const player = await openPlayer({ pages });
try {
  const play = async (name) => {
    const result = await player.play({
      moviePath: movies[name],
      width,
      height,
      waitFor: 'frame presented',
      screenshotPath: path.join(artifacts, `${name}.png`),
    });
    if (!result.reached) throw new Error(`${name}: the movie did not present a frame: ${result.messages.join(' | ')} ${result.consoleLines.join(' | ')}`);
    await player.pointerReady();
    return result;
  };
  const messages = () => player.page().evaluate(() => window.ombriskMessages.slice());

  // Links: a script address does nothing but tell the page, a blank target
  // opens a new page, a link to the same window takes the page there.
  {
    await play('links');
    const page = player.page();
    const start = page.url();
    const pagesBefore = player.context.pages().length;
    const linkX = (x) => centre.x + x * pixelsPerUnit;
    await page.mouse.click(linkX(2), centre.y);
    await sleep(1500);
    const heard = await messages();
    check(heard.some((m) => m.startsWith('link refused: instance 3: ') && m.includes('javascript')), `a script link is refused with a message: ${heard}`);
    check(!heard.includes('script ran'), 'the script of a script link does not run');
    check(page.url() === start && player.context.pages().length === pagesBefore, 'a script link opens nothing');

    const opened = player.context.waitForEvent('page', { timeout: 15000 }).catch(() => null);
    await page.mouse.click(linkX(0), centre.y);
    const popup = await opened;
    if (popup) await popup.waitForLoadState('domcontentloaded').catch(() => {});
    check(popup !== null && /\/popup\.html\??$/.test(popup.url()), `a blank-target link opens its address in a new page: ${popup && popup.url()}`);
    check(page.url() === start, 'a blank-target link leaves the movie playing in its page');
    if (popup) await popup.close();

    const landed = page.waitForURL(/\/landed\.html\?from=self$/, { timeout: 15000 }).then(() => true, () => false);
    await page.mouse.click(linkX(-2), centre.y);
    check(await landed, `a self-target link takes the page to its address: ${page.url()}`);
    check(player.requests.includes('/landed.html?from=self'), 'the server was asked for the linked page');
    await player.forgetPage();
  }

  // Hover: the fill turns to the mouse-over colour once the transition is
  // over, and back once the mouse has left.
  {
    await play('hover');
    const page = player.page();
    let shot = await player.shoot();
    check(near(pixelAt(shot, centre.x, centre.y), boxColour), `the box shows its own fill first: ${pixelAt(shot, centre.x, centre.y)}`);
    await page.mouse.move(centre.x - 40, centre.y - 20);
    await page.mouse.move(centre.x, centre.y, { steps: 4 });
    await sleep(1000);
    shot = await player.shoot();
    fs.writeFileSync(path.join(artifacts, 'hover-over.png'), await page.screenshot({ clip: { x: 0, y: 0, width, height } }));
    check(near(pixelAt(shot, centre.x, centre.y), hoverColour), `under the mouse the fill turns green: ${pixelAt(shot, centre.x, centre.y)}`);
    check(near(pixelAt(shot, 20, 20), background), 'the background stays as it is');
    await page.mouse.move(20, 20, { steps: 4 });
    await sleep(1000);
    shot = await player.shoot();
    check(near(pixelAt(shot, centre.x, centre.y), boxColour), `once the mouse has left the fill is red again: ${pixelAt(shot, centre.x, centre.y)}`);
  }

  // Camera input: a drag turns the scene up to its limit of 15 degrees and
  // no further (30 pixels reach it); the wheel brings the camera closer up
  // to 4 units (8 steps) and no further.
  {
    await play('camera-input');
    const page = player.page();
    const drag = async (dx) => {
      await page.mouse.move(centre.x, 40);
      await page.mouse.down();
      await page.mouse.move(centre.x + dx / 2, 40, { steps: 5 });
      await page.mouse.move(centre.x + dx, 40, { steps: 5 });
      await page.mouse.up();
      await sleep(700);
      return player.shoot();
    };
    const still = await player.shoot();
    const turned = await drag(120);
    const further = await drag(120);
    const back = await drag(-400);
    fs.writeFileSync(path.join(artifacts, 'camera-input-turned.png'), await page.screenshot({ clip: { x: 0, y: 0, width, height } }));
    check(differing(still, turned) > 40, `a drag turns the scene: ${differing(still, turned)} pixels changed`);
    check(differing(turned, further) < 5, `beyond its limit the drag turns no further: ${differing(turned, further)} pixels changed`);
    check(differing(turned, back) > 40, `a drag back turns the scene to its other limit: ${differing(turned, back)} pixels changed`);
    const again = await drag(30);
    check(differing(again, still) < 5, `from the other limit 30 pixels bring the scene back to the start: ${differing(again, still)} pixels changed`);

    await page.mouse.move(centre.x, 40);
    const wheel = async (steps) => {
      for (let i = 0; i < steps; i++) {
        await page.mouse.wheel(0, -100);
        await sleep(60);
      }
      await sleep(700);
      return player.shoot();
    };
    const before = covered(again);
    const closer = covered(await wheel(4));
    const closest = covered(await wheel(6));
    const beyond = covered(await wheel(6));
    check(closer > before * 1.1, `the wheel brings the camera closer: ${before} -> ${closer} pixels covered`);
    check(closest > closer * 1.1, `more steps bring it closer still: ${closer} -> ${closest}`);
    check(Math.abs(beyond - closest) <= 5, `beyond its limit the wheel brings it no closer: ${closest} -> ${beyond}`);
  }
} catch (e) {
  failed++;
  console.error(`FAILED: ${e.stack || e}`);
} finally {
  await player.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
