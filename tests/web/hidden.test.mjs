// A phone player switching apps mid-level: the page is hidden (headless Chromium keeps it
// visible, so its visibility is overridden), the level pauses and the sound is suspended;
// shown again, the sound comes back and the level waits for the player.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, state, visible, waitForState, waitForScene, waitForBoard, touchControl,
  frames } from './lib/game.mjs';

const env = sharedServerAndBrowser();

const setVisibility = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);

const soundState = (page) => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');

async function waitForSound(page, wanted) {
  for (let i = 0; i < 100; i++) {
    if (await soundState(page) === wanted) return;
    await page.waitForTimeout(50);
  }
  assert.equal(await soundState(page), wanted, 'the sound context');
}

test('hidden mid-level, the level pauses and the sound stops; shown again, the sound plays and the level waits',
  async () => {
    const { context, page, problems } = await openGame(env.browser, env.server.url);
    await waitForScene(page, 'Title');
    await touchControl(page, 'btnClassic');  // the first tap also lets the sound play
    await waitForBoard(page);
    await waitForSound(page, 'running');
    let st = await waitForState(page, (s) => !s.level.isPausingGame && s.timeScale === 1, { what: 'a running level' });

    await setVisibility(page, true);
    st = await state(page);
    assert.equal(st.level.isPausingGame, true);
    assert.ok(visible(st, 'pausedPanel'), 'the pause panel, as the back key opens it');
    await waitForSound(page, 'suspended');
    const left = st.level.timeLineCurrent;
    await page.waitForTimeout(1200);  // frames still run here: the level must not
    assert.equal((await state(page)).level.timeLineCurrent, left);

    await setVisibility(page, false);
    await waitForSound(page, 'running');
    await frames(page, 3);
    st = await state(page);
    assert.ok(visible(st, 'pausedPanel'), 'the level waits for the player');
    assert.equal(st.level.timeLineCurrent, left);
    await touchControl(page, 'pausedContinueBtn');
    await waitForState(page, (s) => !s.level.isPausingGame, { what: 'the level going on' });

    // A level played and left: the page asks the browser to keep the save.
    assert.equal(await page.evaluate(() => Module.twinlinePersist.asked), false);
    await touchControl(page, 'pauseBtn');
    await touchControl(page, 'pausedHomeBtn');
    await waitForScene(page, 'Title');
    await page.waitForFunction(() => Module.twinlinePersist.granted !== null, null, { timeout: 5000 });
    assert.equal(await page.evaluate(() => Module.twinlinePersist.asked), true);
    assert.deepEqual(problems, []);
    await context.close();
  });
