// A real twinline-server serving the built browser game with --web, on 127.0.0.1 and a free port,
// with its own data folder; stopped (SIGTERM) by stop().
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const repoRoot = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');

export function siteDir() {
  return process.env.TWINLINE_WEB_SITE || path.join(repoRoot, 'build/web/site');
}

export function serverBinary() {
  const candidates = [process.env.TWINLINE_SERVER, path.join(repoRoot, 'build/release/server/twinline-server'),
    path.join(repoRoot, 'build/default/server/twinline-server'),
    path.join(repoRoot, 'build/sanitize/server/twinline-server')];
  const found = candidates.find((c) => c && existsSync(c));
  if (!found) throw new Error('no twinline-server built (set TWINLINE_SERVER)');
  return found;
}

export async function startServer({ site = siteDir(), args = [] } = {}) {
  const dir = mkdtempSync(path.join(tmpdir(), 'twinline-web-'));
  const portFile = path.join(dir, 'port');
  const child = spawn(serverBinary(), ['--web', site, '--listen', '127.0.0.1:0', '--data-dir', path.join(dir, 'data'),
    '--port-file', portFile, '--threads', '8', '--register-limit', '1000', ...args],
  { stdio: ['ignore', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  // The "listening" line comes once the port is bound.
  const port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (d) => {
      out += d;
      const m = /listening on [^:]+:(\d+)/.exec(out);
      if (m) resolve(Number(m[1]));
    });
    exited.then(({ code }) => reject(new Error(`twinline-server exited (${code}) before listening:\n${log}`)));
  });
  return {
    port,
    url: `http://127.0.0.1:${port}/`,
    log: () => log,
    async stop() {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM');
      const { code } = await exited;
      rmSync(dir, { recursive: true, force: true });
      if (code !== 0) throw new Error(`twinline-server stopped with ${code}:\n${log}`);
    },
    portFromFile: () => Number(readFileSync(portFile, 'utf8')),
  };
}
