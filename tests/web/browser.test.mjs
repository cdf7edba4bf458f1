// The game in a real Chromium, played by touch through the real screens: the page loads cleanly into the main
// screen, a whole level is played and paid (its sound started by the first tap), the progress survives a reload
// and a restarted browser, a hidden page pauses (and falls silent) and plays on when shown, a drag that starts on
// a button does not press it, the page plays offline once visited, and a browser without WebGL 2 gets a plain
// message. The tests run in order on one profile and one
// origin, as one player's visits would.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {existsSync, rmSync} from 'node:fs';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import * as h from './harness.mjs';

const SEED = 11;
const NATIVE = process.env.ENCORE_NATIVE || path.join(import.meta.dirname, '../../build/release/app/encore');
const skip = h.missing();

// The money a level pays, as the desktop build's bot earns it with the same seed and the same tables.
function nativeLevelPay() {
  if (!existsSync(NATIVE)) return null;
  const dir = execFileSync('mktemp', ['-d']).toString().trim();
  const out = execFileSync(NATIVE, ['--headless', '--autoplay', '--levels', '1', '--seed', String(SEED),
                                    '--data-dir', dir], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']});
  execFileSync('rm', ['-rf', dir]);
  const done = /done: .* money (\d+)/.exec(out);
  return done ? Number(done[1]) : null;
}

// The share of the pixels in a rectangle of the page's screenshot (CSS pixels) that `match` takes, worked out in
// the page itself from the PNG.
async function shareOfPixels(page, shot, rect, match) {
  return page.evaluate(async (png, r, matchSource) => {
    const test = new Function('r', 'g', 'b', matchSource);
    const image = new Image();
    image.src = 'data:image/png;base64,' + png;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const scale = image.width / innerWidth;
    const data = context.getImageData(Math.round(r.x * scale), Math.round(r.y * scale), Math.max(1, Math.round(r.w * scale)),
                                      Math.max(1, Math.round(r.h * scale))).data;
    let hits = 0;
    for (let i = 0; i < data.length; i += 4) if (test(data[i], data[i + 1], data[i + 2])) ++hits;
    return hits / (data.length / 4);
  }, shot, rect, match);
}

describe('the game in a browser', {skip: skip || false}, () => {
  let launched;
  let served;
  let session;
  const url = () => `${served.url}?seed=${SEED}`;

  before(async () => {
    served = await h.serve();
    launched = await h.launch();
  });
  after(async () => {
    await launched?.cleanup();
    if (served?.server.listening) served.server.close();
  });

  test('the page loads with no console error into the main screen, showing the dancer and the start button',
       async () => {
    session = await h.open(launched.browser, url());
    const {page, errors} = session;
    await h.withShot(page, 'first-load', async () => {
      const s = await h.until(page, (st) => st.phase === 'main screen' && h.find(st, 'start', (b) => b.hit && b.grown),
                              'the main screen with its start button', 120000);
      assert.equal(s.width, Math.round(h.VIEWPORT.width * h.VIEWPORT.deviceScaleFactor));
      assert.equal(s.height, Math.round(h.VIEWPORT.height * h.VIEWPORT.deviceScaleFactor));
      await h.sleep(1500);  // the dancer has walked in
      const shot = await page.screenshot({encoding: 'base64'});
      const start = h.find(s, 'start');
      const topLeft = h.toPage(s, start.x, start.y + start.h);
      const button = {x: topLeft.x + 10, y: topLeft.y + 6, w: start.w / 1.5 - 20, h: start.h / 1.5 - 12};
      // The start button is the kit's pink; the dancer's skin and outfit stand in the middle of the stage.
      const pink = await shareOfPixels(page, shot, button, 'return r > 200 && g > 60 && g < 170 && b > 120 && b < 210;');
      assert.ok(pink > 0.4, `the start button's area is ${(pink * 100).toFixed(0)}% pink`);
      const middle = {x: h.VIEWPORT.width * 0.38, y: h.VIEWPORT.height * 0.3, w: h.VIEWPORT.width * 0.24,
                      h: h.VIEWPORT.height * 0.35};
      const skin = await shareOfPixels(page, shot, middle, 'return r > 170 && g > 110 && b > 90 && r > g && g > b && r - b > 30;');
      assert.ok(skin > 0.08, `the middle of the stage is ${(skin * 100).toFixed(1)}% dancer`);
      const overlayGone = await page.evaluate(() => document.getElementById('overlay').classList.contains('gone'));
      assert.ok(overlayGone, 'the loading screen went away');
    });
    assert.deepEqual(errors, []);
  });

  test('a drag that starts on the start button does not press it', async () => {
    const {page} = session;
    await h.withShot(page, 'drag-from-button', async () => {
      const s = await h.phase(page, 'main screen');
      const from = h.centre(s, h.find(s, 'start'));
      await h.drag(page, from, {x: from.x, y: from.y - 220}, {steps: 12});
      await h.sleep(1500);
      assert.equal((await h.state(page)).phase, 'main screen');
    });
  });

  test('a whole level played by touch reaches the result and pays the level\'s money', async () => {
    const {page, errors} = session;
    const pay = nativeLevelPay();
    await h.withShot(page, 'level', async () => {
      let s = await h.until(page, (st) => st.phase === 'main screen' && h.find(st, 'start', (b) => b.hit),
                            'the start button');
      const start = {day: s.day, level: s.level, money: s.money};
      await h.tap(page, s, h.find(s, 'start'));
      // Sound waits for the player's first tap, as browsers require; then the mix is scheduled ahead of the clock.
      await page.waitForFunction(() => Module.encoreAudio && Module.encoreAudio.context.state === 'running' &&
                                       Module.encoreAudio.next > Module.encoreAudio.context.currentTime,
                                 {timeout: 10000});

      // The routine: the wanted move first, then any open moves until the four slots are full.
      s = await h.phase(page, 'routine builder');
      for (let filled = 0; filled < 4;) {
        s = await h.until(page, (st) => st.phase === 'routine builder' && h.find(st, 'move', (b) => b.hit),
                          'an open move');
        if (s.filled >= 4) break;
        const move = (s.filled === 0 && h.find(s, 'move', (b) => b.wanted && b.hit)) || h.find(s, 'move', (b) => b.hit);
        await h.tap(page, s, move);
        s = await h.until(page, (st) => st.filled > filled || st.phase !== 'routine builder', 'the slot to fill', 15000);
        filled = s.filled;
        await h.sleep(400);
      }
      s = await h.until(page, (st) => h.find(st, 'next', (b) => b.hit && b.grown), 'the next button');
      await h.tap(page, s, h.find(s, 'next'));

      for (const screen of ['outfit', 'shoes']) {
        s = await h.until(page, (st) => st.phase === screen && h.find(st, 'item', (b) => b.hit), `the ${screen} items`);
        await h.tap(page, s, h.find(s, 'item', (b) => b.hit));
        s = await h.until(page, (st) => st.phase === screen && h.find(st, 'next', (b) => b.hit && b.grown),
                          `the ${screen} next button`);
        await h.tap(page, s, h.find(s, 'next'));
      }

      // The show: the finger moves the dancer up and down the pole while the routine plays.
      s = await h.phase(page, 'show');
      const w = h.VIEWPORT.width;
      const ht = h.VIEWPORT.height;
      for (let i = 0; i < 3; ++i) {
        await h.drag(page, {x: w * 0.5, y: ht * 0.75}, {x: w * 0.5, y: ht * 0.35}, {steps: 15, holdMs: 300});
        await h.drag(page, {x: w * 0.5, y: ht * 0.35}, {x: w * 0.5, y: ht * 0.7}, {steps: 15, holdMs: 300});
      }
      s = await h.until(page, (st) => st.phase === 'result' && h.find(st, 'get', (b) => b.hit && b.grown),
                        'the result\'s get button', 180000);
      assert.equal(s.money, start.money, 'nothing is paid before get is pressed');
      await h.tap(page, s, h.find(s, 'get'));
      s = await h.until(page, (st) => st.money > start.money, 'the money to be paid', 30000);
      await h.until(page, (st) => st.phase === 'main screen' && st.level !== start.level, 'the next level', 60000);
      if (pay !== null) assert.equal(s.money - start.money, pay, 'the same pay as the desktop build');
      else assert.ok(s.money > start.money);
      session.played = {level: (await h.state(page)).level, money: s.money};
    });
    assert.deepEqual(h.faults(errors), []);
  });

  test('a reload, and a restarted browser, resume at the stored level with the stored money', async () => {
    assert.ok(session.played, 'needs the level played before');
    let {page} = session;
    await h.sleep(1000);  // the commit after the last save, paced like the desktop's, and its copy to IndexedDB
    await h.withShot(page, 'reload', async () => {
      await page.reload({waitUntil: 'load'});
      const s = await h.phase(page, 'main screen', 120000);
      assert.equal(s.level, session.played.level);
      assert.equal(s.money, session.played.money);
    });
    await h.sleep(500);
    await page.close();

    // A restart: the same profile in a new browser, the tab opened anew.
    const profile = launched.userDataDir;
    await launched.browser.close();
    const again = await h.launch({profile});
    launched = {...again, cleanup: async () => {
      await again.cleanup();
      rmSync(profile, {recursive: true, force: true});
    }};
    session = {...(await h.open(launched.browser, url())), played: session.played};
    page = session.page;
    await h.withShot(page, 'restart', async () => {
      const s = await h.phase(page, 'main screen', 120000);
      assert.equal(s.level, session.played.level);
      assert.equal(s.money, session.played.money);
    });
    assert.deepEqual(h.faults(session.errors), []);
  });

  test('a hidden page stops playing and plays on when shown again', async () => {
    const {page} = session;
    await h.withShot(page, 'hide-show', async () => {
      await h.phase(page, 'main screen');
      // A tap on the empty stage starts the sound of this visit.
      await page.touchscreen.tap(h.VIEWPORT.width * 0.1, h.VIEWPORT.height * 0.5);
      await page.waitForFunction(() => Module.encoreAudio.context.state === 'running', {timeout: 10000});
      const other = await launched.browser.newPage();
      await other.bringToFront();
      assert.equal(await page.evaluate(() => document.visibilityState), 'hidden');
      await page.waitForFunction(() => Module.encoreAudio.context.state === 'suspended', {timeout: 5000});
      const hiddenAt = (await h.state(page)).time;
      await h.sleep(1500);
      const stillAt = (await h.state(page)).time;
      assert.ok(stillAt - hiddenAt < 0.2, `the game ran ${stillAt - hiddenAt} s while hidden`);
      await page.bringToFront();
      await other.close();
      const s = await h.until(page, (st) => st.time > stillAt + 0.5, 'the game to play on', 20000);
      assert.equal(s.phase, 'main screen');
      await page.waitForFunction(() => Module.encoreAudio.context.state === 'running', {timeout: 5000});
      // And it still answers the finger.
      const ready = await h.until(page, (st) => h.find(st, 'start', (b) => b.hit), 'the start button');
      await h.tap(page, ready, h.find(ready, 'start'));
      await h.phase(page, 'routine builder', 20000);
    });
    assert.deepEqual(h.faults(session.errors), []);
  });

  test('the canvas follows a rotation of the phone at its pixel ratio', async () => {
    const {page} = session;
    await h.withShot(page, 'rotation', async () => {
      const {width, height, deviceScaleFactor} = h.VIEWPORT;
      await page.setViewport({...h.VIEWPORT, width: height, height: width});
      await h.until(page, (st) => st.width === Math.round(height * deviceScaleFactor) &&
                                  st.height === Math.round(width * deviceScaleFactor), 'the landscape canvas', 20000);
      await page.setViewport(h.VIEWPORT);
      await h.until(page, (st) => st.width === Math.round(width * deviceScaleFactor), 'the portrait canvas', 20000);
    });
    assert.deepEqual(h.faults(session.errors), []);
  });

  test('once visited, the page starts offline', async () => {
    const {page} = session;
    await h.withShot(page, 'offline', async () => {
      await page.evaluate(() => navigator.serviceWorker.ready);
      // Offline for real: the server is gone.
      served.server.closeAllConnections();
      await new Promise((resolve) => served.server.close(resolve));
      await page.reload({waitUntil: 'load'});
      await h.phase(page, 'main screen', 120000);
    });
  });
});

describe('a browser without WebGL 2', {skip: skip || false}, () => {
  test('gets a plain message instead of the game', async () => {
    const served = await h.serve();
    const launched = await h.launch({extraArgs: ['--disable-webgl2']});
    try {
      const {page, errors} = await h.open(launched.browser, served.url);
      await h.withShot(page, 'no-webgl2', async () => {
        await page.waitForFunction(() => window.encore && window.encore.failed, {timeout: 20000});
        const text = await page.evaluate(() => document.getElementById('message').textContent);
        assert.match(text, /WebGL 2/);
        assert.ok(await page.evaluate(() => document.getElementById('message').offsetHeight > 0), 'shown');
      });
      assert.deepEqual(errors, []);
    } finally {
      await launched.cleanup();
      served.server.close();
    }
  });
});
