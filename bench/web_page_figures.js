// The browser build's figures in Debian's headless Chromium (Playwright, the system browser):
// time from navigation to the first drawn title frame (from the given address as it is, and over
// a throttled 9 Mbit/s link with 85 ms latency), main-thread time of the frames that draw while a
// level is played from a full board by its hints, and the peak JS heap plus wasm memory meanwhile.
//   node bench/web_page_figures.js http://127.0.0.1:PORT/   (playwright-core on NODE_PATH)
// Serve the page gzipped, as the game server does: the throttled figure depends on it.
const { chromium } = require('playwright-core');

const url = process.argv[2];
const runs = 5;
const median = (a) => a.slice().sort((x, y) => x - y)[Math.floor(a.length / 2)];

async function firstFrame(browser, throttled) {
  const ctx = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, hasTouch: true });
  const page = await ctx.newPage();
  if (throttled) {
    const cdp = await ctx.newCDPSession(page);
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions',
      { offline: false, latency: 85, downloadThroughput: 9e6 / 8, uploadThroughput: 9e6 / 8 });
  }
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.twinlineFirstFrameMs, null, { timeout: 60000 });
  const ms = await page.evaluate(() => Module.twinlineFirstFrameMs);
  await ctx.close();
  return ms;
}

async function playLevel(browser) {
  const ctx = await browser.newContext({ viewport: { width: 844, height: 390 }, deviceScaleFactor: 2 });
  const page = await ctx.newPage();
  const drive = async (c) => JSON.parse(await page.evaluate(
    (c) => Module.UTF8ToString(Module.ccall('twinline_drive', 'number', ['string'], [JSON.stringify(c)])), c));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.twinlineFirstFrameMs);
  await drive({ cmd: 'click', handler: 'ClickStart' });
  await page.waitForFunction(() => JSON.parse(Module.UTF8ToString(Module.ccall('twinline_drive', 'number',
    ['string'], ['{"cmd":"state"}']))).board !== undefined);
  await page.waitForTimeout(1000);
  // Frames drawn while the level is played: selections, lines, removals and slides on a board
  // that starts full.
  await page.evaluate(() => { Module.twinlineFrames = null; });
  let peak = 0, pairs = 0;
  for (; pairs < 100; ++pairs) {
    const s = await drive({ cmd: 'state' });
    const pair = s.board && s.board.availableMatch;
    const left = s.board ? s.board.picInfos.flat().filter((x) => x > 0).length : 0;
    if (s.scene !== 'Main' || left === 0 || !pair || pair.length < 2) break;
    await drive({ cmd: 'tapCell', row: pair[0][0], col: pair[0][1] });
    await page.waitForTimeout(50);
    await drive({ cmd: 'tapCell', row: pair[1][0], col: pair[1][1] });
    await page.waitForTimeout(300);
    peak = Math.max(peak, await page.evaluate(
      () => performance.memory.usedJSHeapSize + Module.twinlineFrames.wasmBytes));
  }
  const full = await page.evaluate(() => Module.twinlineFrames);
  await ctx.close();
  return { full, peak, pairs };
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--enable-precise-memory-info'] });
  const local = [], slow = [];
  for (let i = 0; i < runs; i++) local.push(await firstFrame(browser, false));
  for (let i = 0; i < runs; i++) slow.push(await firstFrame(browser, true));
  const play = await playLevel(browser);
  await browser.close();
  console.log(`first title frame, as served: median ${median(local).toFixed(0)} ms (${local.map(Math.round).join(' ')})`);
  console.log(`first title frame, 9 Mbit/s 85 ms: median ${median(slow).toFixed(0)} ms (${slow.map(Math.round).join(' ')})`);
  const f = play.full;
  console.log(`playing a level (${play.pairs} pairs): ${f.drawn} of ${f.frames} frames drawn, ` +
              `${(f.drawnMs / Math.max(1, f.drawn)).toFixed(2)} ms main-thread per drawn frame (max ${f.maxDrawnMs.toFixed(1)} ms)`);
  console.log(`peak JS heap + wasm memory over ${play.pairs} pairs: ${(play.peak / 1048576).toFixed(1)} MB`);
})();
