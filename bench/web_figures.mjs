#!/usr/bin/env node
// Figures of the browser game in Debian's headless chromium, served by a real twinline-server
// --web on 127.0.0.1, with the desktop build's figures beside them:
//   - the bytes the page loads (as sent: gzip where the server compresses), by file;
//   - navigation to the first drawn frame of the title, from localhost and over a 9 Mbit/s,
//     85 ms link (CDP Network.emulateNetworkConditions), fresh profile each run: the first draw
//     call, the game's own mark, and the first compositor frame after it (CDP screencast);
//   - an idle title and an idle level (nobody touches the phone): redraws per second and the
//     share of the time the page's main thread is busy (CDP Performance TaskDuration);
//   - CPU per drawn frame with a full board (the renderer's main thread from CDP, and every
//     chromium process from /proc);
//   - peak JS heap plus wasm memory while a level is played to its end by touch, held upright
//     (390x844) and turned (844x390), with the game's own count of its frames' cost.
// The first frame is both the page's first WebGL draw call and the game's own mark
// (Module.twinlineFirstFrameMs, taken after that frame's draw calls).
// Usage: node bench/web_figures.mjs [--runs N] [--site DIR] [--server BIN] [--url URL] [--desktop BUILD_DIR] [--quick]
//   --quick leaves out the levels played to their end.
//   --url measures a page already served there (no server is started; bytes as that server sends).
// Needs tests/web's packages (scripts/browser_test.sh installs them, or npm ci in tests/web).
import { spawnSync } from 'node:child_process';
import http from 'node:http';
import { readFileSync, readdirSync } from 'node:fs';
import path from 'node:path';

import { startServer, siteDir, repoRoot } from '../tests/web/lib/server.mjs';
import { launchBrowser, openGame, phone, drive, state, waitForScene, waitForBoard, waitForHook, touchControl, touchCell,
  playToTheEnd } from '../tests/web/lib/game.mjs';

const args = process.argv.slice(2);
const opt = (name, fallback) => {
  const i = args.indexOf(name);
  return i >= 0 ? args[i + 1] : fallback;
};
const runs = Number(opt('--runs', 5));
const site = opt('--site', siteDir());
if (opt('--server')) process.env.TWINLINE_SERVER = opt('--server');
const desktop = opt('--desktop', null);
const givenUrl = opt('--url', null);
const quick = args.includes('--quick');  // no level played to its end

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor((xs.length - 1) / 2)];
const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
const mb = (n) => `${(n / 1024 / 1024).toFixed(2)} MB`;

// Marks the first WebGL (or 2-D canvas) draw after navigation; times each animation-frame
// callback of the page, apart for the frames that drew (changed frames) and those that did not;
// keeps the wasm memory where the bench can read it.
const INSTRUMENT = () => {
  const stats = { drawnFrames: 0, drawnMs: 0, idleFrames: 0, idleMs: 0 };
  window.__twStats = stats;
  let drew = false;
  const mark = () => {
    if (window.__twFirstDraw === undefined) window.__twFirstDraw = performance.now();
    drew = true;
  };
  const wrap = (proto, names) => {
    if (!proto) return;
    for (const n of names) {
      const orig = proto[n];
      if (typeof orig !== 'function') continue;
      proto[n] = function wrapped(...a) { mark(); return orig.apply(this, a); };
    }
  };
  wrap(window.WebGLRenderingContext && WebGLRenderingContext.prototype, ['drawArrays', 'drawElements']);
  wrap(window.WebGL2RenderingContext && WebGL2RenderingContext.prototype, ['drawArrays', 'drawElements']);
  wrap(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype, ['putImageData', 'drawImage']);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    drew = false;
    const t0 = performance.now();
    cb(t);
    const ms = performance.now() - t0;
    if (drew) { stats.drawnFrames += 1; stats.drawnMs += ms; } else { stats.idleFrames += 1; stats.idleMs += ms; }
  });
  const keep = (result, imports) => {
    const inst = result.instance || result;
    const all = [...Object.values((inst && inst.exports) || {}), ...Object.values((imports && imports.env) || {})];
    window.__twWasmMemory = all.find((v) => v instanceof WebAssembly.Memory);
    return result;
  };
  const inst = WebAssembly.instantiate;
  WebAssembly.instantiate = (src, imports) => inst(src, imports).then((r) => keep(r, imports));
  const stream = WebAssembly.instantiateStreaming;
  if (stream) WebAssembly.instantiateStreaming = (src, imports) => stream(src, imports).then((r) => keep(r, imports));
};

async function freshPage(browser, viewport) {
  const context = await browser.newContext(phone(viewport));
  await context.addInitScript(INSTRUMENT);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  return { context, page, cdp };
}

async function firstFrame(browser, url, throttle) {
  const { context, page, cdp } = await freshPage(browser);
  // Frames the compositor sends while the page loads; each carries its own wall-clock time.
  const shown = [];
  cdp.on('Page.screencastFrame', (f) => {
    shown.push(f.metadata.timestamp * 1000);
    cdp.send('Page.screencastFrameAck', { sessionId: f.sessionId }).catch(() => {});
  });
  await cdp.send('Page.startScreencast', { format: 'jpeg', quality: 10, maxWidth: 130, maxHeight: 282 });
  if (throttle) {
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: 85, downloadThroughput: (9e6 / 8), uploadThroughput: (9e6 / 8),
    });
  }
  const bytes = new Map();
  cdp.on('Network.responseReceived', (e) => bytes.set(e.requestId, { url: e.response.url, size: 0 }));
  cdp.on('Network.loadingFinished', (e) => {
    const r = bytes.get(e.requestId);
    if (r) r.size = e.encodedDataLength;
  });
  await page.goto(url);
  await page.waitForFunction(() => window.__twFirstDraw !== undefined && window.Module && Module.twinlineFirstFrameMs,
    null, { timeout: 60000 });
  const times = await page.evaluate(() => {
    const wasm = performance.getEntriesByType('resource').find((e) => e.name.endsWith('.wasm'));
    const nav = performance.getEntriesByType('navigation')[0];
    return { draw: window.__twFirstDraw, reported: Module.twinlineFirstFrameMs, main: Module.twinlineMainMs,
      wasmLoaded: wasm ? wasm.responseEnd : NaN, domReady: nav ? nav.domContentLoadedEventEnd : NaN,
      origin: performance.timeOrigin };
  });
  // The first compositor frame at or after the first draw call: the title on screen.
  const drawWall = times.origin + times.draw;
  for (let i = 0; i < 40 && !shown.some((t) => t >= drawWall - 1); i++) await page.waitForTimeout(25);
  const onScreen = shown.find((t) => t >= drawWall - 1);
  times.screen = onScreen === undefined ? NaN : onScreen - times.origin;
  await waitForHook(page);
  const st = await state(page);
  await page.waitForLoadState('networkidle');
  await context.close();
  return { ms: times.draw, times, scene: st.scene, files: [...bytes.values()] };
}

// A screen nobody touches, after `settle` ms: redraws per second (frames whose callback drew),
// the main thread's busy share (the renderer's task time), and every chromium process's CPU.
async function idleScreen(page, cdp, settle, seconds = 10) {
  await page.waitForTimeout(settle);
  await cdp.send('Performance.enable');
  const busy = async () => (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  const s0 = await page.evaluate(() => ({ ...window.__twStats }));
  const b0 = await busy();
  const c0 = browserCpuSeconds();
  const t0 = Date.now();
  await page.waitForTimeout(seconds * 1000);
  const wall = (Date.now() - t0) / 1000;
  const b1 = await busy();
  const c1 = browserCpuSeconds();
  const s1 = await page.evaluate(() => ({ ...window.__twStats }));
  return { redraws: (s1.drawnFrames - s0.drawnFrames) / wall, frames: (s1.drawnFrames + s1.idleFrames -
    s0.drawnFrames - s0.idleFrames) / wall, busy: (b1 - b0) / wall, cpu: (c1 - c0) / wall };
}

async function idleFigures(browser, url) {
  const { context, page, cdp } = await freshPage(browser);
  await page.goto(url);
  await waitForHook(page);
  await waitForScene(page, 'Title');
  // Once the title's video button has shown and pulsed (about 5 s), as a player who opened the
  // game and put the phone down meets it.
  const title = await idleScreen(page, cdp, 6000);
  await touchControl(page, 'btnClassic');
  await waitForBoard(page);
  const level = await idleScreen(page, cdp, 6000);
  await context.close();
  return { title, level };
}

// CPU seconds of this process's descendants (the browser and its helpers), from /proc.
function browserCpuSeconds() {
  const parent = new Map();
  const cpu = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(f[1]));
      cpu.set(Number(name), (Number(f[11]) + Number(f[12])) / 100);
    } catch { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, t] of cpu) {
    for (let p = parent.get(pid); p > 1; p = parent.get(p) ?? 0) {
      if (p === process.pid) { total += t; break; }
    }
  }
  return total;
}

// The full board standing still, then tapped every 100 ms (two tiles of different kinds in
// turn, so each tap changes the picture): CPU per changed frame, with the still board's CPU
// per second taken off.
async function fullBoardFrames(page) {
  const st = await state(page);
  const cells = [];
  st.board.picInfos.forEach((row, r) => row.forEach((k, c) => { if (k > 0) cells.push([r, c, k]); }));
  const a = cells[0];
  const b = cells.find((x) => x[2] !== a[2]);
  const stats = () => page.evaluate(() => ({ ...window.__twStats }));
  const window_ = async (ms, act) => {
    const s0 = await stats();
    const c0 = browserCpuSeconds();
    const t0 = Date.now();
    await act(ms);
    const seconds = (Date.now() - t0) / 1000;
    const c1 = browserCpuSeconds();
    const s1 = await stats();
    return { seconds, cpu: c1 - c0, drawn: s1.drawnFrames - s0.drawnFrames, drawnMs: s1.drawnMs - s0.drawnMs,
      idle: s1.idleFrames - s0.idleFrames, idleMs: s1.idleMs - s0.idleMs };
  };
  const still = await window_(3000, (ms) => page.waitForTimeout(ms));
  const tapped = await window_(3000, async (ms) => {
    const end = Date.now() + ms;
    for (let i = 0; Date.now() < end; i++) {
      const [r, c] = i % 2 ? b : a;
      await touchCell(page, st, r, c);
      await page.waitForTimeout(100);
    }
  });
  const extraCpu = tapped.cpu - (still.cpu / still.seconds) * tapped.seconds;
  return {
    stillFrames: still.drawn + still.idle, stillCpuShare: still.cpu / still.seconds,
    stillFrameMs: (still.drawnMs + still.idleMs) / (still.drawn + still.idle),
    changed: tapped.drawn, changedMs: tapped.drawnMs / tapped.drawn, changedCpuMs: (1000 * extraCpu) / tapped.drawn,
  };
}

// A level played to its end by touch: the cost of the frames that changed, the idle ones, and
// the memory's peak.
async function playLevel(browser, url, viewport) {
  const { context, page, cdp } = await freshPage(browser, viewport);
  await page.goto(url);
  await waitForHook(page);
  await waitForScene(page, 'Title');
  await touchControl(page, 'btnClassic');
  await waitForBoard(page);
  await page.waitForTimeout(1500);  // the deal has settled: a full board
  let peak = { js: 0, wasm: 0, sum: 0 };
  const sample = async () => {
    const heap = await cdp.send('Runtime.getHeapUsage');
    const wasm = await page.evaluate(() => (window.__twWasmMemory ? window.__twWasmMemory.buffer.byteLength : 0));
    if (heap.usedSize + wasm > peak.sum) peak = { js: heap.usedSize, wasm, sum: heap.usedSize + wasm };
  };
  await sample();
  const board = await fullBoardFrames(page);
  // The game's own count of its frames (main-thread time inside the frame callback).
  await page.evaluate(() => { Module.twinlineFrames = null; });
  const s0 = await page.evaluate(() => ({ ...window.__twStats }));
  const c0 = browserCpuSeconds();
  const t0 = Date.now();
  const end = await playToTheEnd(page, { onPair: sample, retry: true });
  const seconds = (Date.now() - t0) / 1000;
  const c1 = browserCpuSeconds();
  const s1 = await page.evaluate(() => ({ ...window.__twStats }));
  const own = await page.evaluate(() => ({ ...Module.twinlineFrames }));
  await sample();
  await context.close();
  const drawn = s1.drawnFrames - s0.drawnFrames;
  const idle = s1.idleFrames - s0.idleFrames;
  return {
    ...peak, board, own, pairs: end.level.scoreCount, seconds, drawn, idle,
    drawnMs: (s1.drawnMs - s0.drawnMs) / drawn, idleMs: (s1.idleMs - s0.idleMs) / idle,
    browserCpuPerDrawn: ((c1 - c0) * 1000) / drawn, browserCpuShare: (c1 - c0) / seconds,
  };
}

function runDesktop(build) {
  const out = [];
  const bin = path.join(build, 'twinline');
  const sh = (cmd, a) => {
    const r = spawnSync(cmd, a, { cwd: repoRoot, encoding: 'utf8' });
    return (r.stdout || '') + (r.status ? `(exit ${r.status}) ${r.stderr.slice(-400)}` : '');
  };
  out.push(sh('bench/engine_startup.sh', [bin, String(runs)]).trim());
  out.push(sh('bench/engine_memory.sh', [bin]).trim());
  out.push(sh('bench/engine_idle.sh', [bin]).trim());
  const engineBench = path.join(build, 'bench/engine_bench');
  out.push(sh(engineBench, ['--benchmark_filter=BM_SoftwareDraw(Main|FullBoard)$', '--benchmark_repetitions=3',
    '--benchmark_report_aggregates_only=true']).split('\n').filter((l) => /BM_/.test(l)).join('\n'));
  const du = spawnSync('du', ['-sb', bin, path.join(repoRoot, 'assets')], { encoding: 'utf8' }).stdout;
  out.push(`desktop files: ${du.trim().replace(/\n/g, '; ')}`);
  return out.join('\n');
}

// The server makes its brotli copies in the background after the start: measure once they are
// there, as a visitor after the first seconds would meet them.
async function brotliReady(url, file) {
  const coding = () => new Promise((resolve, reject) => {
    http.get(new URL(file, url), { headers: { 'Accept-Encoding': 'br' } }, (res) => {
      res.resume();
      resolve(res.headers['content-encoding']);
    }).on('error', reject);
  });
  for (let i = 0; i < 600; i++) {
    if (await coding() === 'br') return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

const server = givenUrl ? null : await startServer({ site });
if (server && !await brotliReady(server.url, 'app.wasm')) console.log('warning: no brotli copy of app.wasm after 60 s');
const browser = await launchBrowser();
try {
  const url = givenUrl || server.url;
  // Warm the server's and the disk's caches once.
  await firstFrame(browser, url, false);
  const local = [];
  const own = [];
  const screen = [];
  let files = [];
  let lastTimes;
  for (let i = 0; i < runs; i++) {
    const r = await firstFrame(browser, url, false);
    local.push(r.ms);
    own.push(r.times.reported);
    screen.push(r.times.screen);
    files = r.files;
    lastTimes = r.times;
    if (r.scene !== 'Title') console.log(`warning: the first scene was ${r.scene}`);
  }
  const slow = [];
  const slowScreen = [];
  for (let i = 0; i < Math.max(1, Math.min(runs, 3)); i++) {
    const r = await firstFrame(browser, url, true);
    slow.push(r.ms);
    slowScreen.push(r.times.screen);
  }
  const total = files.reduce((s, f) => s + f.size, 0);
  console.log(`chromium ${browser.version()}, ${givenUrl ? `page ${givenUrl}` : `site ${site}`}`);
  console.log(`bytes the page loads (as sent, headers included): ${mb(total)} (${total} B)`);
  for (const f of files.sort((a, b) => b.size - a.size)) console.log(`  ${kb(f.size).padStart(8)}  ${new URL(f.url).pathname}`);
  console.log(`first drawn title frame, localhost: median ${median(local).toFixed(0)} ms (runs: ${local.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`  the game's own mark: median ${median(own).toFixed(0)} ms`);
  console.log(`  the title on screen (first compositor frame after the draw call): median ${median(screen).toFixed(0)} ms ` +
    `(runs: ${screen.map((x) => x.toFixed(0)).join(', ')})`);
  const t = lastTimes;
  console.log(`  last run: DOM ready ${t.domReady.toFixed(0)} ms, wasm downloaded ${t.wasmLoaded.toFixed(0)} ms, ` +
    `main() ${t.main.toFixed(0)} ms, first draw call ${t.draw.toFixed(0)} ms, first frame reported ${t.reported.toFixed(0)} ms`);
  console.log(`first drawn title frame, 9 Mbit/s + 85 ms: median ${median(slow).toFixed(0)} ms (runs: ${slow.map((x) => x.toFixed(0)).join(', ')})`);
  console.log(`  on screen (compositor frame): median ${median(slowScreen).toFixed(0)} ms (runs: ${slowScreen.map((x) => x.toFixed(0)).join(', ')})`);
  const idle = await idleFigures(browser, url);
  for (const [name, m] of [['title', idle.title], ['level', idle.level]]) {
    console.log(`idle ${name} (10 s, from 6 s after it opened): ${m.redraws.toFixed(1)} redraws/s of ${m.frames.toFixed(0)} frames/s, ` +
      `main thread busy ${(100 * m.busy).toFixed(1)} %, every chromium process ${(100 * m.cpu).toFixed(0)} % of a core`);
  }
  for (const [name, viewport] of quick ? [] : [['390x844 (phone upright)', { width: 390, height: 844 }],
    ['844x390 (phone on its side)', { width: 844, height: 390 }]]) {
    const m = await playLevel(browser, url, viewport);
    const fb = m.board;
    console.log(`full board at ${name}, ratio 3: still, ${fb.stillFrames} frames in 3 s at ${fb.stillFrameMs.toFixed(3)} ms ` +
      `each on the main thread, chromium at ${(100 * fb.stillCpuShare).toFixed(0)} % of a core; tapped every 100 ms, ` +
      `${fb.changed} changed frames at ${fb.changedMs.toFixed(2)} ms on the main thread, ` +
      `${fb.changedCpuMs.toFixed(1)} ms CPU of every chromium process above the still board's`);
    console.log(`a level played to its end by touch at ${name}, ratio 3 (${m.pairs} pairs, ${m.seconds.toFixed(1)} s): ` +
      `${m.drawn} changed frames, ${m.idle} unchanged`);
    console.log(`  frame callback on the page's main thread: changed frame ${m.drawnMs.toFixed(2)} ms, ` +
      `unchanged ${m.idle ? `${m.idleMs.toFixed(3)} ms` : '(none)'}`);
    if (m.own && m.own.drawn) {
      console.log(`  the game's own count: ${m.own.drawn} of ${m.own.frames} frames drew, ` +
        `${(m.own.drawnMs / m.own.drawn).toFixed(2)} ms each (longest ${m.own.maxDrawnMs.toFixed(1)} ms)`);
    }
    console.log(`  every chromium process (GPU process's software WebGL included): ${m.browserCpuPerDrawn.toFixed(1)} ms CPU ` +
      `per changed frame, ${(100 * m.browserCpuShare).toFixed(0)} % of a core on average`);
    console.log(`  peak JS heap ${mb(m.js)} + wasm memory ${mb(m.wasm)} = ${mb(m.sum)}`);
  }
} finally {
  await browser.close();
  if (server) await server.stop();
}
if (desktop) console.log(`desktop (${desktop}):\n${runDesktop(desktop)}`);
