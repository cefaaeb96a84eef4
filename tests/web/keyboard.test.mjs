// The account forms on a phone: text arrives the way a soft keyboard and an input method send
// it (insertText, IME composition through the DevTools protocol), into a real focused HTML
// input that the game mirrors; password fields show their dots from the page's cut fonts
// (openGame counts any character drawn without a glyph as a problem).
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sharedServerAndBrowser, openGame, drive, state, visible, waitForState, waitForScene, touchControl,
  controlRect, pagePoint, frames, openAccount, logInKeepingLocal } from './lib/game.mjs';

const env = sharedServerAndBrowser();

// What the page holds focused: the element a phone opens its keyboard for.
const focused = (page) => page.evaluate(() => {
  const el = document.activeElement;
  return el && el.tagName === 'INPUT'
    ? { tag: el.tagName, type: el.type, autocomplete: el.getAttribute('autocomplete'),
      enterkeyhint: el.getAttribute('enterkeyhint'), inForm: Boolean(el.form), name: el.name }
    : { tag: el ? el.tagName : null };
});

const textOf = (name) => (s) => s.controls[name]?.text;

async function drawnText(page, name) {
  const { commands } = await drive(page, { cmd: 'drawList' });
  return commands.filter((c) => c.name === name && c.type === 'text').map((c) => c.text).join('');
}

// The page neither scrolled nor zoomed to show the field.
async function pageStill(page) {
  const v = await page.evaluate(() => ({ x: scrollX, y: scrollY, scale: visualViewport ? visualViewport.scale : 1 }));
  assert.deepEqual(v, { x: 0, y: 0, scale: 1 });
}

test('a phone player registers through the on-screen keyboard, composing Korean, and Enter moves on and sends',
  async () => {
    const { context, page, problems } = await openGame(env.browser, env.server.url);
    await waitForScene(page, 'Title');
    await openAccount(page, 'registerBox');
    const cdp = await context.newCDPSession(page);

    await touchControl(page, 'registerUsernameInput');
    assert.deepEqual(await focused(page), { tag: 'INPUT', type: 'text', autocomplete: 'username', enterkeyhint: 'next',
      inForm: true, name: 'registerUsernameInput' });
    await pageStill(page);
    // Hangul as an input method builds it: a jamo, then its syllable, each syllable committed.
    // The syllables are those of the language's own name, which the game always draws.
    let committed = '';
    for (const [steps, syllable] of [[['ㅎ', '한'], '한'], [['ㄱ', '국'], '국'], [['ㅇ', '어'], '어']]) {
      for (const t of steps) await cdp.send('Input.imeSetComposition', { text: t, selectionStart: t.length, selectionEnd: t.length });
      await frames(page, 2);
      // Composing: shown in the field, and what the field would send.
      assert.equal((await state(page)).controls.registerUsernameInput.text, `${committed}${steps.at(-1)}`);
      const drawn = await drawnText(page, 'registerUsernameInput');
      assert.equal(drawn, `${committed}${steps.at(-1)}|`);
      await cdp.send('Input.insertText', { text: syllable });
      committed += syllable;
      await waitForState(page, (s) => textOf('registerUsernameInput')(s) === committed, { what: `"${committed}"` });
    }
    await page.keyboard.insertText('kr');
    await waitForState(page, (s) => textOf('registerUsernameInput')(s) === '한국어kr', { what: 'the Korean name' });

    // The keyboard's Enter goes to the next field.
    await page.keyboard.press('Enter');
    await frames(page, 3);
    assert.deepEqual(await focused(page), { tag: 'INPUT', type: 'password', autocomplete: 'new-password',
      enterkeyhint: 'next', inForm: true, name: 'registerPasswordInput' });
    await page.keyboard.insertText('secret-phone');
    await waitForState(page, (s) => textOf('registerPasswordInput')(s) === 'secret-phone', { what: 'the password' });
    await frames(page, 2);
    assert.equal(await drawnText(page, 'registerPasswordInput'), '•'.repeat(12) + '|', 'one dot a character');
    await page.keyboard.press('Enter');
    await frames(page, 3);
    assert.equal((await focused(page)).autocomplete, 'email');
    assert.equal((await focused(page)).enterkeyhint, 'go');
    await page.keyboard.insertText('hanguk@example.com');
    await waitForState(page, (s) => textOf('registerEmailInput')(s) === 'hanguk@example.com', { what: 'the address' });
    await page.keyboard.press('Enter');
    const st = await waitForState(page, (s) => visible(s, 'accountInfoBox'), { what: 'the registered account' });
    assert.equal(st.controls.usernameTxt.text, '한국어kr');
    // The form is gone: the keyboard closes with it.
    await frames(page, 3);
    assert.equal((await focused(page)).tag === 'INPUT', false);
    await pageStill(page);
    assert.deepEqual(problems, []);
    await context.close();
  });

test('logging in with a soft keyboard: the length limit holds, a tap elsewhere closes the keyboard', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url);
  await waitForScene(page, 'Title');
  await openAccount(page, 'registerBox');
  for (const [name, text] of [['registerUsernameInput', 'softkeys'], ['registerPasswordInput', 'secret-soft'],
    ['registerEmailInput', 'soft@example.com']]) {
    await touchControl(page, name);
    await page.keyboard.insertText(text);
    await waitForState(page, (s) => textOf(name)(s) === text, { what: `"${text}" in ${name}` });
  }
  await touchControl(page, 'registerBtn');
  await waitForState(page, (s) => visible(s, 'accountInfoBox'), { what: 'the registered account' });
  await touchControl(page, 'logoutBtn');
  await waitForState(page, (s) => visible(s, 'loginBox'), { what: 'the login form' });

  await touchControl(page, 'loginUsernameInput');
  assert.equal((await focused(page)).autocomplete, 'username');
  // An Android keyboard composes the whole word until a space or the focus moves: the field
  // holds it all the same.
  const cdp = await context.newCDPSession(page);
  await cdp.send('Input.imeSetComposition', { text: 'softkeys', selectionStart: 8, selectionEnd: 8 });
  await waitForState(page, (s) => textOf('loginUsernameInput')(s) === 'softkeys', { what: 'the composed name' });
  await touchControl(page, 'loginPasswordInput');
  assert.equal((await state(page)).controls.loginUsernameInput.text, 'softkeys', 'the word kept when the focus moved');
  assert.deepEqual(await focused(page), { tag: 'INPUT', type: 'password', autocomplete: 'current-password',
    enterkeyhint: 'go', inForm: true, name: 'loginPasswordInput' });
  // Pasted past the field's limit: the game keeps as many characters as the field takes.
  const limit = await page.evaluate(() => document.activeElement.maxLength);
  assert.ok(limit > 0, 'the field says its limit');
  await page.keyboard.insertText('x'.repeat(limit + 6));
  let st = await waitForState(page, (s) => textOf('loginPasswordInput')(s)?.startsWith('x'), { what: 'the long password' });
  assert.equal(st.controls.loginPasswordInput.text.length, limit);
  // Everything chosen and deleted at once, as a phone's editing menu does.
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Backspace');
  await waitForState(page, (s) => textOf('loginPasswordInput')(s) === '', { what: 'the emptied password' });
  await page.keyboard.insertText('secret-soft');
  await waitForState(page, (s) => textOf('loginPasswordInput')(s) === 'secret-soft', { what: 'the password' });

  // A tap on the panel beside the fields leaves them: no input keeps the keyboard open.
  const box = await controlRect(page, 'titleTxt');
  st = await state(page);
  const p = await pagePoint(page, st, box.x + box.w / 2, box.y + box.h / 2);
  await page.touchscreen.tap(p.x, p.y);
  await frames(page, 3);
  assert.notEqual((await focused(page)).tag, 'INPUT');
  await page.keyboard.insertText('zz');
  await frames(page, 2);
  assert.equal((await state(page)).controls.loginPasswordInput.text, 'secret-soft');

  st = await logInKeepingLocal(page);
  assert.equal(st.controls.usernameTxt.text, 'softkeys');
  assert.deepEqual(problems, []);
  await context.close();
});

// Headless Chromium opens no keyboard; one is played by a visual viewport that leaves the top
// 300 CSS pixels visible, as a phone's keyboard does over the rest.
test('a keyboard over the field lifts the game just enough to keep the field in view, and taps still land', async () => {
  const { context, page, problems } = await openGame(env.browser, env.server.url);
  await waitForScene(page, 'Title');
  await openAccount(page, 'registerBox');
  await touchControl(page, 'registerEmailInput');
  const fieldBottom = () => page.evaluate(() => document.activeElement.getBoundingClientRect().bottom);
  // An own property over Window.prototype's; deleting it gives the real viewport back.
  const lift = (height) => page.evaluate((h) => {
    if (h) {
      Object.defineProperty(window, 'visualViewport', { configurable: true,
        get: () => ({ offsetTop: 0, height: h, scale: 1 }) });
    } else {
      delete window.visualViewport;
    }
    Module.twinlineField.lift();
    return Module.canvas.style.transform;
  }, height);
  assert.ok(await fieldBottom() > 300, 'the e-mail field lies where the keyboard would be');
  const transform = await lift(300);
  assert.match(transform, /^translateY\(-\d+(\.\d+)?px\)$/);
  const bottom = await fieldBottom();
  assert.ok(bottom <= 300 && bottom > 250, `the field's bottom just above the keyboard (${bottom})`);
  await pageStill(page);
  // The game moved with its inputs: a tap on the name field, now higher up, takes it.
  await touchControl(page, 'registerUsernameInput');
  assert.equal((await focused(page)).name, 'registerUsernameInput');
  await page.keyboard.insertText('lifted');
  await waitForState(page, (s) => textOf('registerUsernameInput')(s) === 'lifted', { what: 'the name typed while lifted' });
  // The keyboard closes: the game comes back down.
  assert.equal(await lift(0), '');
  assert.deepEqual(problems, []);
  await context.close();
});

// The page's Korean font holds only the word tables' syllables: a name with others (민, 훈)
// fetches the fuller Korean font beside the page, once, and draws with it from then on. When
// that fetch fails the cut font stays and the missing syllables are reported as before.
test('a Korean name beyond the cut font fetches the fuller font once; a failed fetch leaves the cut one', async () => {
  for (const { answer, problems: expected } of [
    { answer: 'served', problems: [] },
    { answer: 'refused', problems: [/no glyph for U\+BBFC/, /no glyph for U\+D6C8/] },
  ]) {
    const { context, page, problems } = await openGame(env.browser, env.server.url);
    const fetched = [];
    page.on('request', (r) => { if (r.url().endsWith('/NotoSansKR-Full.otf')) fetched.push(r.url()); });
    // The service worker fetches it: the context's route sees that request too.
    if (answer === 'refused') await context.route('**/NotoSansKR-Full.otf', (r) => r.fulfill({ status: 404 }));
    await waitForScene(page, 'Title');
    assert.deepEqual(fetched, [], `${answer}: not fetched at start`);
    await openAccount(page, 'registerBox');
    await touchControl(page, 'registerUsernameInput');
    const arrived = page.waitForResponse((r) => r.url().endsWith('/NotoSansKR-Full.otf'));
    await page.keyboard.insertText('민수');
    await waitForState(page, (s) => textOf('registerUsernameInput')(s) === '민수', { what: 'the name' });
    assert.equal((await arrived).status(), answer === 'served' ? 200 : 404);
    await page.keyboard.insertText('훈');
    await waitForState(page, (s) => textOf('registerUsernameInput')(s) === '민수훈', { what: 'the longer name' });
    await frames(page, 4);
    assert.equal(await drawnText(page, 'registerUsernameInput'), '민수훈|');
    assert.equal(fetched.length, 1, `${answer}: fetched once`);
    if (expected.length === 0) {
      assert.deepEqual(problems, [], answer);
    } else {
      for (const p of expected) assert.ok(problems.some((l) => p.test(l)), `${answer}: ${p} in ${problems}`);
    }
    await context.close();
  }
});
