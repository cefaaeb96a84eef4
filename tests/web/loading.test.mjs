// The loading screen over a phone's link: a bar that fills with the bytes of the game as they
// arrive, gone once the title is drawn.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, phone, waitForHook, waitForScene } from './lib/game.mjs';

const env = sharedServerAndBrowser();

test('over a slow link the loading bar fills with the bytes loaded, then gives way to the title', async () => {
  const context = await env.browser.newContext(phone());
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: 40, downloadThroughput: 8e6 / 8, uploadThroughput: 8e6 / 8,
  });
  // Sampled in the page itself on every frame, from its first script on.
  await context.addInitScript(() => {
    window.__bar = [];
    const look = () => {
      const fill = document.getElementById('fill');
      const box = document.getElementById('status');
      if (fill) window.__bar.push({ width: parseFloat(fill.style.width) || 0, shown: box.style.display !== 'none' });
      if (!window.Module || !Module.twinlineFirstFrameMs) requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.goto(env.server.url);
  await waitForHook(page, 60000);
  await waitForScene(page, 'Title');
  const samples = await page.evaluate(() => window.__bar);
  const widths = samples.filter((s) => s.shown).map((s) => s.width);
  const between = [...new Set(widths.filter((w) => w > 0 && w < 100))];
  assert.ok(between.length >= 3, `the bar moved through the load (widths seen: ${[...new Set(widths)].join(', ')})`);
  for (let i = 1; i < widths.length; i++) assert.ok(widths[i] >= widths[i - 1], 'the bar never goes back');
  assert.equal(await page.evaluate(() => document.getElementById('status').style.display), 'none');
  assert.deepEqual(problems, []);
  await context.close();
});
