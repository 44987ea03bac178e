// The browser tests whose engines open windows (Firefox and WebKitGTK) run
// on an X server of their own, whatever display they were given: a
// WebKitGTK shot is what the X server shows of its window, and on a display
// that other programs share (a test run's, a desktop) their windows may lie
// over it, so that the shot holds their pixels, not the page's. A visitor
// sees the page's window, nothing over it.
//
//   runOnOwnDisplay('1600x1200x24');   // first thing in the test
//
// The first call starts the test again under tests/support/owndisplay.sh
// with a screen of that size (as Xvfb's -screen takes it) and ends with its
// exit status; in that run it returns at once.
import path from 'node:path';
import { spawnSync } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const launcher = path.join(here, '..', 'support', 'owndisplay.sh');
const marker = 'OMBRISK_E2E_OWN_DISPLAY';

export function runOnOwnDisplay(screen) {
  if (process.env[marker] === screen) return;
  const run = spawnSync(launcher, [process.execPath, ...process.argv.slice(1)], {
    stdio: 'inherit',
    env: { ...process.env, [marker]: screen, OMBRISK_TEST_SCREEN: screen },
  });
  if (run.error) {
    console.error(`${launcher} did not start: ${run.error.message}`);
    process.exit(1);
  }
  process.exit(run.status === null ? 1 : run.status);
}
