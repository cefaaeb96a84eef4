// Installed like an app: the manifest and the service worker; solo play offline once loaded;
// the server's answers are never kept by the worker.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

import { sharedServerAndBrowser, launchProfile, openGame, waitForScene, waitForBoard, waitForHook, touchControl } from './lib/game.mjs';

const env = sharedServerAndBrowser();

test('the manifest names the game, its start page and icons the server serves', async () => {
  const manifest = await (await fetch(`${env.server.url}manifest.webmanifest`)).json();
  assert.equal(manifest.name, 'Twinline');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  const sizes = manifest.icons.map((i) => i.sizes);
  assert.ok(sizes.includes('192x192') && sizes.includes('512x512'), 'the icons installing needs');
  for (const icon of manifest.icons) {
    const r = await fetch(new URL(icon.src, env.server.url));
    assert.equal(r.status, 200, icon.src);
    assert.equal(r.headers.get('content-type'), 'image/png');
  }
  assert.ok(manifest.icons.some((i) => i.purpose.split(' ').includes('maskable')), 'a launcher can cut its own shape');
  const index = await (await fetch(env.server.url)).text();
  assert.match(index, /<link[^>]+rel=["']manifest["'][^>]*>/);
  // iOS's home screen takes its own link, not the manifest.
  const touch = index.match(/<link[^>]+rel=["']apple-touch-icon["'][^>]+href=["']([^"']+)["']/);
  assert.ok(touch, 'an apple-touch-icon link');
  const png = await fetch(new URL(touch[1], env.server.url));
  assert.equal(png.status, 200);
  assert.equal(png.headers.get('content-type'), 'image/png');
  // One colour for the browser's bar, the splash and the page behind the loading game.
  const theme = index.match(/<meta[^>]+name=["']theme-color["'][^>]+content=["']([^"']+)["']/)[1].toUpperCase();
  assert.equal(manifest.theme_color.toUpperCase(), theme);
  assert.equal(manifest.background_color.toUpperCase(), theme);
});

test('Chromium finds the game installable as an app', async () => {
  const profile = mkdtempSync(path.join(tmpdir(), 'twinline-profile-'));
  const context = await launchProfile(profile);
  try {
    const page = context.pages()[0] || await context.newPage();
    await page.goto(env.server.url);
    await waitForHook(page);
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    const cdp = await context.newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifest.errors, []);
    assert.deepEqual((await cdp.send('Page.getInstallabilityErrors')).installabilityErrors, []);
  } finally {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  }
});

test('once loaded, the game starts and plays offline, and no answer of the server is kept', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url);
  await waitForScene(page, 'Title');
  // The worker has installed (it keeps the game's files) and controls the page.
  await page.evaluate(async () => { await navigator.serviceWorker.ready; });
  await page.reload();
  await waitForHook(page);
  assert.ok(await page.evaluate(() => Boolean(navigator.serviceWorker.controller)), 'the worker controls the page');
  // An API call through the page while the worker runs.
  await page.evaluate(() => fetch('health').then((r) => r.text()));

  await context.setOffline(true);
  await page.reload();
  await waitForHook(page);
  await waitForScene(page, 'Title');
  await touchControl(page, 'btnClassic');
  const st = await waitForBoard(page);
  assert.ok(st.board.picInfos.flat().some((k) => k > 0), 'a dealt board, offline');

  const kept = await page.evaluate(async () => {
    const urls = [];
    for (const name of await caches.keys()) {
      for (const req of await (await caches.open(name)).keys()) urls.push(new URL(req.url).pathname);
    }
    return urls;
  });
  assert.ok(kept.includes('/app.wasm') || kept.some((u) => u.endsWith('.wasm')), `kept: ${kept}`);
  const api = /^\/(login|register|savedata|getuserdata|getrecord|getweeklycups|getweekly_battle_result|saverecord|logout|health)(\/|$)/;
  assert.deepEqual(kept.filter((u) => api.test(u)), []);
  await context.setOffline(false);
  // Offline, the account client fails its requests: those errors are expected, nothing else.
  assert.deepEqual(problems.filter((p) => !/Failed to load resource|net::ERR_INTERNET_DISCONNECTED|fetch/i.test(p)), []);
  await context.close();
});
