// What every browser test shares: the site served on a free port of 127.0.0.1, Debian's Chromium driven by
// puppeteer-core (headless, WebGL 2 through SwiftShader, touch on), the page's console, the game's screen probe,
// and taps and drags by touch at the places the probe names.
import {mkdtempSync, mkdirSync, rmSync, existsSync} from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

import {startServer} from '../../web/serve.mjs';

export const CHROMIUM = process.env.ENCORE_CHROMIUM || '/usr/bin/chromium';
export const SITE = path.resolve(process.env.ENCORE_SITE || path.join(import.meta.dirname, '../../build/web/site'));
export const SHOTS = path.resolve(process.env.ENCORE_SHOTS || path.join(SITE, '..', 'browser-shots'));

// A phone held upright: 360 x 640 CSS pixels at a device pixel ratio of 1.5, so the canvas draws 540 x 960.
export const VIEWPORT = {width: 360, height: 640, deviceScaleFactor: 1.5, hasTouch: true};

export function missing() {
  if (!existsSync(path.join(SITE, 'encore.wasm'))) return `no web build in ${SITE}`;
  if (!existsSync(CHROMIUM)) return `no browser at ${CHROMIUM}`;
  return '';
}

export async function launch({profile, extraArgs = []} = {}) {
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', '--no-first-run', '--no-default-browser-check'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  args.push(...extraArgs);
  const userDataDir = profile || mkdtempSync(path.join(os.tmpdir(), 'encore-chromium-'));
  const browser = await puppeteer.launch({executablePath: CHROMIUM, headless: 'new', args, userDataDir});
  return {browser, userDataDir, cleanup: async () => {
    await browser.close().catch(() => {});
    if (!profile) rmSync(userDataDir, {recursive: true, force: true});
  }};
}

export async function serve() {
  const server = await startServer(SITE, {host: '127.0.0.1', port: 0});
  return {server, url: `http://127.0.0.1:${server.address().port}/`};
}

// A page with its console collected: `errors` holds console errors and uncaught exceptions.
export async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(VIEWPORT);
  const log = [];
  const errors = [];
  page.on('console', (message) => {
    log.push(`${message.type()}: ${message.text()}`);
    if (message.type() === 'error') errors.push(message.text());
  });
  page.on('pageerror', (error) => errors.push(`uncaught: ${error.message}`));
  await page.goto(url, {waitUntil: 'load'});
  return {page, log, errors};
}

// The console errors that are faults: the game writes its mission reports and table misses to the error log by
// design (as the desktop build does to stderr), so those lines are not.
const REPORTS = [/^\[error\] MissionStart \d+$/, /^\[error\] MissionConpeleted \d+$/, /^\[error\] GLD错误 : /];
export function faults(errors) {
  return errors.filter((line) => !REPORTS.some((report) => report.test(line.replace(/^\[[^\]]*\] \[encore\] /, ''))));
}

export async function state(page) {
  return page.evaluate(() => (window.Module && Module.calledRun && window.encore.probe ? encore.probe('state') : null));
}

// Waits until the probe's state passes `test`; fails with the last state seen.
export async function until(page, test, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  let last = null;
  while (Date.now() < end) {
    last = await state(page).catch(() => null);
    if (last && test(last)) return last;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}; last state: ${JSON.stringify(last)}`);
}

export const phase = (page, name, timeoutMs) => until(page, (s) => s.phase === name, `the ${name}`, timeoutMs);

// The probe's drawable pixels (origin bottom left) as the page's CSS pixels (origin top left).
export function toPage(s, x, y) {
  const ratio = VIEWPORT.deviceScaleFactor;
  return {x: x / ratio, y: (s.height - 1 - y) / ratio};
}

export function centre(s, button) {
  return toPage(s, button.x + button.w / 2, button.y + button.h / 2);
}

export function find(s, name, extra = () => true) {
  return s.buttons.find((b) => b.name === name && extra(b));
}

export async function tap(page, s, button) {
  const at = centre(s, button);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger down at `from`, moved to `to` in `steps` moves `stepMs` apart, held there `holdMs`, then lifted.
export async function drag(page, from, to, {steps = 10, stepMs = 30, holdMs = 0} = {}) {
  await page.touchscreen.touchStart(from.x, from.y);
  for (let i = 1; i <= steps; ++i) {
    await new Promise((resolve) => setTimeout(resolve, stepMs));
    await page.touchscreen.touchMove(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
  }
  if (holdMs) await new Promise((resolve) => setTimeout(resolve, holdMs));
  await page.touchscreen.touchEnd();
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Runs `body`; when it throws, the page's screenshot is saved under SHOTS as NAME.png first.
export async function withShot(page, name, body) {
  try {
    return await body();
  } catch (error) {
    mkdirSync(SHOTS, {recursive: true});
    const file = path.join(SHOTS, `${name}.png`);
    await page.screenshot({path: file}).catch(() => {});
    error.message += `\n(screenshot: ${file})`;
    throw error;
  }
}
