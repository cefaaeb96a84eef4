// Registration and login from the browser game against the server that served it (same origin).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, drive, state, visible, waitForState, waitForScene,
  touchControl } from './lib/game.mjs';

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

  await touchControl(page, 'accountButton');
  let st = await waitForState(page, (s) => visible(s, 'accountPanel'), { what: 'the account panel' });
  if (!visible(st, 'registerBox')) await touchControl(page, 'showRegisterBtn');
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
  await touchControl(page, 'loginBtn');
  st = await waitForState(page, (s) => visible(s, 'accountInfoBox') || visible(s, 'optionBox'),
    { what: 'the logged-in account' });
  if (visible(st, 'optionBox')) {
    await touchControl(page, 'useLocalBtn');
    st = await waitForState(page, (s) => visible(s, 'accountInfoBox'), { what: 'the account after the choice' });
  }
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
