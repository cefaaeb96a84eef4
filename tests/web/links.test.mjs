// Rate and Share on a phone's browser (it says Android): the web page to rate, the page's own
// address to share, through the Web Share API where the browser has it.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, waitForScene, touchControl, waitForState, visible } from './lib/game.mjs';

const env = sharedServerAndBrowser();

const ANDROID = 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) ' +
  'Chrome/156.0.0.0 Mobile Safari/537.36';

test('on an Android browser Rate opens the web page and Share offers the page through the share sheet', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url, {
    viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true, userAgent: ANDROID,
  });
  // What the page hands the browser, kept instead of opening tabs and sheets.
  await page.evaluate(() => {
    window.__opened = [];
    window.__shared = [];
    window.open = (url) => { window.__opened.push(url); return null; };
    navigator.share = (data) => { window.__shared.push(data); return Promise.resolve(); };
    navigator.canShare = () => true;
  });
  await waitForScene(page, 'Title');
  await touchControl(page, 'settingButton');
  await waitForState(page, (s) => visible(s, 'btnRate'), { what: 'the settings panel' });
  await touchControl(page, 'btnRate');
  await touchControl(page, 'btnShare');
  const seen = await page.evaluate(() => ({ opened: window.__opened, shared: window.__shared }));
  assert.equal(seen.opened.length, 1, JSON.stringify(seen));
  assert.match(seen.opened[0], /^https:\/\//, 'no market:// or store link in a browser');
  assert.deepEqual(seen.shared.map((d) => d.url), [env.server.url]);
  assert.deepEqual(problems, []);
  await context.close();
});
