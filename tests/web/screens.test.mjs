// Pictures of the game on a phone held upright and turned, for people to look at:
// build/web/shots/, or $TWINLINE_SHOTS_DIR (TWINLINE_SHOTS_DIR=docs/shots/web renews the pictures
// of record). The test checks that each shows a drawn game.
import { test, before } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import path from 'node:path';

import { repoRoot } from './lib/server.mjs';
import { sharedServerAndBrowser, openGame, phone, PORTRAIT, LANDSCAPE, waitForScene, waitForBoard, touchControl,
  drive } from './lib/game.mjs';

// Into the build folder, so that a test run leaves the checkout as it was.
const shots = process.env.TWINLINE_SHOTS_DIR || path.join(repoRoot, 'build/web/shots');

const env = sharedServerAndBrowser();
before(() => mkdirSync(shots, { recursive: true }));

// Colours in the canvas: a blank or one-colour canvas means nothing was drawn.
async function distinctColours(page) {
  const png = await page.screenshot();
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = `data:image/png;base64,${b64}`;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString('base64'));
}

for (const [name, viewport] of [['portrait', PORTRAIT], ['landscape', LANDSCAPE]]) {
  test(`the title and a level at ${viewport.width}x${viewport.height} (${name})`, async () => {
    const { context, page, problems } = await openGame(env.browser, env.server.url, phone(viewport));
    await waitForScene(page, 'Title');
    await page.waitForTimeout(500);  // the title's entrance has settled
    await page.screenshot({ path: path.join(shots, `title-${name}.png`), scale: 'css' });
    assert.ok(await distinctColours(page) > 20, 'the title is drawn');

    await touchControl(page, 'btnClassic');
    await waitForBoard(page);
    await page.waitForTimeout(800);  // the deal's animation has ended
    await page.screenshot({ path: path.join(shots, `level-${name}.png`), scale: 'css' });
    assert.ok(await distinctColours(page) > 20, 'the level is drawn');
    const st = await drive(page, { cmd: 'state' });
    assert.equal(st.scene, 'Main');
    assert.deepEqual(problems, []);
    await context.close();
  });
}
