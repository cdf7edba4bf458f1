// The page in Chromium against the desktop build, side by side in one run (seed 7, a 540 x 960 screen on both):
//   1. navigation to the first frame of the main screen: a first visit (nothing cached) and a second one (the
//      service worker's copy), against the desktop game's start to its first frame (a run of one frame);
//   2. the show's frames while the finale's fountains are open, in a day of autoplay: each frame's own work and
//      the time from one frame to the next (the page's frames come on the display's beat, at most 60 a second;
//      the desktop runs headless, flat out);
//   3. that day's simulated seconds over wall seconds (the page plays on the wall clock, so 1 is all it can show:
//      it keeps up; the desktop headless runs as fast as it can).
// Runs each measure `--runs N` times (default 3; the day once) and keeps the fastest. Prints a table and ratios.
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import * as h from '../../tests/web/harness.mjs';

const NATIVE = process.env.ENCORE_NATIVE || path.join(import.meta.dirname, '../../build/release/app/encore');
const runs = Number(process.argv[process.argv.indexOf('--runs') + 1]) || 3;
const SEED = 7;

function native(args) {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'encore-bench-browser-'));
  const start = process.hrtime.bigint();
  const out = execFileSync(NATIVE, ['--headless', '--size', '540x960', '--seed', String(SEED), '--data-dir', dir, ...args],
                           {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], maxBuffer: 64 << 20});
  const wall = Number(process.hrtime.bigint() - start) / 1e6;
  rmSync(dir, {recursive: true, force: true});
  return {out, wall};
}

// "autoplay    132.36s  done: ..." and "Fountain frames: 1320, work mean 3.10 ms, interval mean 3.12 ms".
function readDay(lines) {
  let simulated = 0;
  let fountains = null;
  for (const line of lines) {
    const time = /autoplay\s+([0-9.]+)s/.exec(line);
    if (time) simulated = Number(time[1]);
    const f = /Fountain frames: (\d+), work mean ([0-9.]+) ms, interval mean ([0-9.]+) ms/.exec(line);
    if (f) fountains = {frames: Number(f[1]), work: Number(f[2]), interval: Number(f[3])};
  }
  return {simulated, fountains};
}

async function browserFirstFrames(served) {
  const cold = [];
  const warm = [];
  for (let i = 0; i < runs; ++i) {
    const launched = await h.launch();
    try {
      const {page} = await h.open(launched.browser, `${served.url}?seed=${SEED}`);
      await page.waitForFunction(() => window.encore && encore.firstFrameAt > 0, {timeout: 120000});
      cold.push(await page.evaluate(() => encore.firstFrameAt));
      await page.evaluate(() => navigator.serviceWorker.ready);
      await h.sleep(500);
      await page.reload({waitUntil: 'load'});
      await page.waitForFunction(() => window.encore && encore.firstFrameAt > 0, {timeout: 120000});
      warm.push(await page.evaluate(() => encore.firstFrameAt));
    } finally {
      await launched.cleanup();
    }
  }
  return {cold: Math.min(...cold), warm: Math.min(...warm)};
}

async function browserDay(served) {
  const launched = await h.launch();
  try {
    const {page, log} = await h.open(launched.browser, `${served.url}?seed=${SEED}&autoplay=1&days=1`);
    const start = await page.evaluate(() => performance.now());
    const end = Date.now() + 900000;
    while (Date.now() < end && !log.some((line) => /autoplay .*done: \d+ levels/.test(line))) await h.sleep(250);
    const wall = (await page.evaluate(() => performance.now())) - start;
    await h.sleep(1000);  // the frame lines come as the game closes
    return {...readDay(log.map((line) => line.replace(/^log: /, ''))), wall};
  } finally {
    await launched.cleanup();
  }
}

const skip = h.missing();
if (skip) {
  console.log(`cannot run: ${skip}`);
  process.exit(1);
}
const served = await h.serve();
try {
  const nativeStart = Math.min(...Array.from({length: runs}, () => native(['--frames', '1']).wall));
  const nativeDays = Array.from({length: runs}, () => {
    const run = native(['--autoplay', '--days', '1']);
    return {...readDay(run.out.split('\n')), wall: run.wall};
  });
  const nativeDay = nativeDays.reduce((a, b) => (a.wall <= b.wall ? a : b));
  const first = await browserFirstFrames(served);
  const day = await browserDay(served);

  const rate = (d) => d.simulated / (d.wall / 1000);
  const row = (what, browser, desktop, ratio) => console.log(`${what.padEnd(44)} ${String(browser).padStart(14)} ${String(desktop).padStart(14)} ${String(ratio).padStart(8)}`);
  console.log(`\n${'seed 7, 540 x 960'.padEnd(44)} ${'browser'.padStart(14)} ${'desktop'.padStart(14)} ${'ratio'.padStart(8)}`);
  row('first frame, first visit (ms)', first.cold.toFixed(0), nativeStart.toFixed(0), (first.cold / nativeStart).toFixed(2));
  row('first frame, second visit (ms)', first.warm.toFixed(0), nativeStart.toFixed(0), (first.warm / nativeStart).toFixed(2));
  if (day.fountains && nativeDay.fountains) {
    row('fountain frame, its own work (ms)', day.fountains.work.toFixed(2), nativeDay.fountains.work.toFixed(2),
        (day.fountains.work / nativeDay.fountains.work).toFixed(2));
    row('fountain frame, start to start (ms)', day.fountains.interval.toFixed(2),
        nativeDay.fountains.interval.toFixed(2), (day.fountains.interval / nativeDay.fountains.interval).toFixed(2));
  } else {
    console.log('fountain frames: not reported (no finale in the day?)');
  }
  row('day of autoplay, simulated / wall seconds', rate(day).toFixed(2), rate(nativeDay).toFixed(1),
      (rate(nativeDay) / rate(day)).toFixed(1));
  console.log(`(the day: ${day.simulated.toFixed(1)} game seconds; browser ${(day.wall / 1000).toFixed(1)} s on the wall ` +
              `clock, desktop headless ${(nativeDay.wall / 1000).toFixed(2)} s)`);
} finally {
  served.server.close();
}
