// Registration and login from the browser game against the server that served it (same origin).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, drive, state, visible, waitForState, waitForScene,
  touchControl, openAccount, logInKeepingLocal } from './lib/game.mjs';

const env = sharedServerAndBrowser();

// Straight to the server, as another device of the same player would.
async function serverLogin(username, password) {
  const r = await fetch(`${env.server.url}login/1`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ username, user_pass: password }).toString(),
  });
  return r.json();
}

// A finger on the input, then the keyboard, as a player types.
async function typeInto(page, name, text) {
  await touchControl(page, name);
  await page.keyboard.type(text);
  await waitForState(page, (s) => s.controls[name]?.text === text, { what: `"${text}" in ${name}` });
}

test('a player registers, logs out and logs in again from the browser', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url);
  await waitForScene(page, 'Title');
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));

  let st = await openAccount(page, 'registerBox');
  await typeInto(page, 'registerUsernameInput', 'webplayer');
  await typeInto(page, 'registerPasswordInput', 'secret-web');
  await typeInto(page, 'registerEmailInput', 'webplayer@example.com');
  await touchControl(page, 'registerBtn');
  st = await waitForState(page, (s) => visible(s, 'accountInfoBox'), { what: 'the registered account' });
  assert.equal(st.controls.usernameTxt.text, 'webplayer');
  assert.equal((await drive(page, { cmd: 'storeGet', key: 'account_logined' })).value, 1);

  // The account is on the server that served the page.
  const login = await serverLogin('webplayer', 'secret-web');
  assert.equal(login.errorcode, 1, JSON.stringify(login));

  await touchControl(page, 'logoutBtn');
  await waitForState(page, (s) => visible(s, 'loginBox'), { what: 'the login form' });
  await typeInto(page, 'loginUsernameInput', 'webplayer');
  await typeInto(page, 'loginPasswordInput', 'secret-web');
  st = await logInKeepingLocal(page);
  assert.equal(st.controls.usernameTxt.text, 'webplayer');
  assert.equal((await drive(page, { cmd: 'storeGet', key: 'account_logined' })).value, 1);

  // Same origin: every request went to the server that served the page.
  const origin = new URL(env.server.url).origin;
  assert.ok(requests.length > 0);
  for (const url of requests) {
    if (!url.startsWith('data:') && !url.startsWith('blob:')) assert.equal(new URL(url).origin, origin, url);
  }
  assert.deepEqual(problems, []);
  await context.close();
});

test('a page that is hidden sends the progress the server has not got', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url);
  await waitForScene(page, 'Title');
  let st = await openAccount(page, 'registerBox');
  await typeInto(page, 'registerUsernameInput', 'webhider');
  await typeInto(page, 'registerPasswordInput', 'secret-web');
  await typeInto(page, 'registerEmailInput', 'webhider@example.com');
  await touchControl(page, 'registerBtn');
  await waitForState(page, (s) => visible(s, 'accountInfoBox') && !s.account?.isSendingData,
    { what: 'the registered account, saved' });

  // The account's first automatic save is past: only the hiding may send what follows.
  for (let i = 0; i < 100; ++i) {
    if ((await drive(page, { cmd: 'storeGet', key: 'is_should_update' })).value === 0) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  await new Promise((r) => setTimeout(r, 500));
  await drive(page, { cmd: 'storeSet', key: 'mode_2_3_current_level', value: 11 });
  // Headless Chromium keeps pages "visible": hiding is played as the page would see it.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => 'hidden' });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  let level;
  for (let i = 0; i < 50 && level !== 11; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    level = (await serverLogin('webhider', 'secret-web')).data?.user_data?.store?.mode_2_3_current_level;
  }
  assert.equal(level, 11, 'the level reached the server when the page was hidden');
  assert.deepEqual(problems, []);
  await context.close();
});
