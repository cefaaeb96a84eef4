// The browser game in Debian's chromium: open it from a server, drive it through the page's test
// hook (window.twinline_drive, the automation driver's commands), touch it like a player.
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

import { startServer } from './server.mjs';

export const PORTRAIT = { width: 390, height: 844 };
export const LANDSCAPE = { width: 844, height: 390 };

const browserOptions = {
  executablePath: process.env.TWINLINE_CHROMIUM || '/usr/bin/chromium',
  // No GPU here: WebGL runs on SwiftShader, which Chromium keeps behind this switch.
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
};

export function launchBrowser() {
  return chromium.launch(browserOptions);
}

// A browser with a profile on disk (not incognito, as launchBrowser's contexts are): what
// installing the app needs.
export function launchProfile(userDataDir, contextOptions = phone()) {
  return chromium.launchPersistentContext(userDataDir, { ...browserOptions, ...contextOptions });
}

// A phone held upright (or turned): touch, a pixel ratio of 3.
export function phone(viewport = PORTRAIT) {
  return { viewport, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
}

export async function openGame(browser, url, contextOptions = phone()) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  // A character the game drew that the page's cut fonts lack is logged once by the renderer.
  page.on('console', (m) => {
    if (m.type() === 'error' || /no glyph for/.test(m.text())) problems.push(`console: ${m.text()}`);
  });
  await page.goto(url);
  await waitForHook(page);
  return { context, page, problems };
}

// The page's hook: twinline_drive(json) in the wasm module, answering JSON text.
const callHook = (c) => {
  const line = JSON.stringify(c);
  if (typeof window.twinline_drive === 'function') return window.twinline_drive(line);
  if (!window.Module || !Module.calledRun || typeof Module.ccall !== 'function') return null;
  return Module.ccall('twinline_drive', 'string', ['string'], [line]);
};

// Until the game has started and answers its driver.
export async function waitForHook(page, timeout = 30000) {
  await page.waitForFunction(`(${callHook})({ cmd: 'state' })?.includes('"ok":true')`, null, { timeout, polling: 50 });
}

// One driver command; the answer as an object. A refused command throws with its error.
export async function drive(page, cmd) {
  const text = await page.evaluate(`(${callHook})(${JSON.stringify(cmd)})`);
  const answer = JSON.parse(text);
  if (answer.ok !== true) throw new Error(`${JSON.stringify(cmd)}: ${text}`);
  return answer;
}

export const state = (page) => drive(page, { cmd: 'state' });

export function visible(st, name) {
  return Boolean(st.controls && st.controls[name] && st.controls[name].visible);
}

// Polls the state (each animation frame's worth) until `until(state)` holds.
export async function waitForState(page, until, { timeout = 20000, what = 'a state' } = {}) {
  const end = Date.now() + timeout;
  let st;
  for (;;) {
    st = await state(page);
    if (until(st)) return st;
    if (Date.now() > end) throw new Error(`no ${what} within ${timeout} ms; last state: ${JSON.stringify(st).slice(0, 2000)}`);
    await page.waitForTimeout(50);
  }
}

export const waitForScene = (page, scene, timeout) =>
  waitForState(page, (st) => st.scene === scene, { timeout, what: `scene ${scene}` });

// Until the play scene has dealt its board.
export const waitForBoard = (page, timeout) =>
  waitForState(page, (st) => st.scene === 'Main' && st.board && st.level && st.board.picInfos.flat().some((k) => k > 0),
    { timeout, what: 'a dealt board' });

// The page point (CSS pixels) of a point of the game's screen.
export async function pagePoint(page, st, x, y) {
  const box = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height };
  });
  return { x: box.left + (x * box.width) / st.screen.width, y: box.top + (y * box.height) / st.screen.height };
}

// A finger tap on a board cell's tile, found through the hook, sent as real touch events.
export async function touchCell(page, st, row, col) {
  const at = await drive(page, { cmd: 'cellPoint', row, col });
  const p = await pagePoint(page, st, at.x, at.y);
  await page.touchscreen.tap(p.x, p.y);
}

// Where a control is drawn (screen pixels): the union of its draw commands, once it is shown
// and has stopped moving (panels slide in).
export async function controlRect(page, name, timeout = 10000) {
  const end = Date.now() + timeout;
  let last = null;
  for (;;) {
    const st = await state(page);
    const { commands } = await drive(page, { cmd: 'drawList' });
    let r = null;
    for (const c of commands) {
      if (c.name !== name) continue;
      const [x, y, w, h] = c.rect;
      r = r ? { x0: Math.min(r.x0, x), y0: Math.min(r.y0, y), x1: Math.max(r.x1, x + w), y1: Math.max(r.y1, y + h) }
        : { x0: x, y0: y, x1: x + w, y1: y + h };
    }
    const rect = r && { x: r.x0, y: r.y0, w: r.x1 - r.x0, h: r.y1 - r.y0 };
    if (rect && visible(st, name) && last && JSON.stringify(rect) === JSON.stringify(last)) return rect;
    last = rect;
    if (Date.now() > end) throw new Error(`${name} is not drawn (visible: ${visible(st, name)})`);
    await page.waitForTimeout(50);
  }
}

// Until the page has run `n` more frames (the game reads input once a frame).
export function frames(page, n = 2) {
  return page.evaluate((count) => new Promise((done) => {
    const step = (left) => (left === 0 ? done() : requestAnimationFrame(() => step(left - 1)));
    step(count);
  }), n);
}

// A finger tap in the middle of a control, and the frames that take it.
export async function touchControl(page, name) {
  const st = await state(page);
  const at = await controlRect(page, name);
  const p = await pagePoint(page, st, at.x + at.w / 2, at.y + at.h / 2);
  await page.touchscreen.tap(p.x, p.y);
  await frames(page);
}

// Opens the account panel from the title; with box 'registerBox', on its registration form.
export async function openAccount(page, box) {
  await touchControl(page, 'accountButton');
  const st = await waitForState(page, (s) => visible(s, 'accountPanel'), { what: 'the account panel' });
  if (box === 'registerBox' && !visible(st, 'registerBox')) await touchControl(page, 'showRegisterBtn');
  return st;
}

// Presses Log in; where the game asks which progress to keep, keeps the device's. The account's
// state once it shows.
export async function logInKeepingLocal(page) {
  await touchControl(page, 'loginBtn');
  let st = await waitForState(page, (s) => visible(s, 'accountInfoBox') || visible(s, 'optionBox'),
    { what: 'the logged-in account' });
  if (visible(st, 'optionBox')) {
    await touchControl(page, 'useLocalBtn');
    st = await waitForState(page, (s) => visible(s, 'accountInfoBox'), { what: 'the account after the choice' });
  }
  return st;
}

// Taps the pair the game's own any-move search holds, until the win panel opens. `retry`: tap
// a pair again when it was not taken (a tile selected before, as a benchmark leaves one).
export async function playToTheEnd(page, { onPair, retry = false } = {}) {
  let st = await state(page);
  const started = Date.now();
  while (!visible(st, 'winPanel')) {
    if (Date.now() - started > 120000) throw new Error('the level did not end within two minutes');
    const pair = st.board?.availableMatch ?? [];
    const before = st.level.scoreCount;
    if (pair.length !== 2 || st.level.isPausingGame) {
      await page.waitForTimeout(50);  // a reshuffle, or the end's first frames
      st = await state(page);
      continue;
    }
    for (const [row, col] of pair) await touchCell(page, st, row, col);
    try {
      st = await waitForState(page, (s) => s.level.scoreCount > before || visible(s, 'winPanel'),
        { what: `the pair ${JSON.stringify(pair)} taken`, timeout: retry ? 3000 : 20000 });
    } catch (e) {
      if (!retry) throw e;
      st = await state(page);
      continue;
    }
    if (onPair) await onPair(st);
  }
  return st;
}

// A game server and a browser shared by the tests of one file: started before them, closed after.
export function sharedServerAndBrowser() {
  const env = { server: null, browser: null };
  before(async () => {
    env.server = await startServer();
    env.browser = await launchBrowser();
  });
  after(async () => {
    await env.browser?.close();
    await env.server?.stop();
  });
  return env;
}
