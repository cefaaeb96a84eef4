// A level played to its end with a finger, and the rubies it paid still there after a reload
// and after the tab was closed.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, drive, waitForState, waitForScene, waitForBoard, waitForHook, touchControl,
  playToTheEnd } from './lib/game.mjs';

const env = sharedServerAndBrowser();

test('a level is played to its end with touch, and the rubies it paid survive a reload and a closed tab',
  async () => {
    const { context, page, problems } = await openGame(env.browser, env.server.url);
    await waitForScene(page, 'Title');
    const rubiesBefore = (await drive(page, { cmd: 'storeGet', key: 'ruby_total' })).value;

    await touchControl(page, 'btnClassic');
    const st = await waitForBoard(page);
    assert.ok(st.board.picInfos.flat().filter((k) => k > 0).length >= 4, 'a dealt board');
    const end = await playToTheEnd(page);
    assert.ok(end.level.scoreCount > 0);

    const rubies = (await drive(page, { cmd: 'storeGet', key: 'ruby_total' })).value;
    assert.ok(rubies > rubiesBefore, `a win pays rubies (${rubiesBefore} before, ${rubies} after)`);

    // At once, before anything else could flush the store.
    await page.reload();
    await waitForHook(page);
    assert.equal((await drive(page, { cmd: 'storeGet', key: 'ruby_total' })).value, rubies);
    await waitForState(page, (s) => s.scene === 'Title' && s.controls?.rubyTotalTxt?.text === String(rubies),
      { what: `the title showing ${rubies} rubies` });

    // A written value survives the tab being closed right after the write was answered.
    await drive(page, { cmd: 'storeSet', key: 'ruby_total', value: rubies + 5 });
    await page.close();
    const again = await context.newPage();
    await again.goto(env.server.url);
    await waitForHook(again);
    assert.equal((await drive(again, { cmd: 'storeGet', key: 'ruby_total' })).value, rubies + 5);
    assert.deepEqual(problems, []);
    await context.close();
  });
