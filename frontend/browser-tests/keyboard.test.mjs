// The page from the keyboard alone, in Chromium against the real command core:
// Tab lands only on controls that can be seen, and folded views take no keys.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { missingPrerequisite, openAsRecent, startEnv, waitFor } from './harness.mjs';

const skip = missingPrerequisite();
if (skip) console.log(`# browser tests skipped: ${skip}`);

/** What has focus: its id, or its class and text, and whether it sits in a folded view. */
function focused() {
  const el = document.activeElement;
  if (!el || el === document.body) return null;
  return {
    name: el.id || `${el.className}:${(el.textContent ?? '').trim().slice(0, 20)}`,
    folded: !!el.closest('.view-closed'),
  };
}

/** Presses Tab `count` times and returns what took focus each time. */
async function tabAround(page, count) {
  const stops = [];
  for (let i = 0; i < count; i++) {
    await page.keyboard.press('Tab');
    stops.push(await page.evaluate(focused));
  }
  return stops.filter(Boolean);
}

describe('keyboard in Chromium', { skip: skip ?? false }, () => {
  let env;
  before(async () => (env = await startEnv()));
  after(async () => env?.close());

  test('with every view folded, Tab stops only on the banner, and Enter reaches no hidden control', async () => {
    const app = await env.openApp();
    try {
      const stops = await tabAround(app.page, 40);
      assert.ok(stops.length > 0, 'Tab reaches the banner');
      assert.deepEqual(stops.filter((s) => s.folded), [], 'no Tab stop in a folded view');
      // The hidden "Light" theme button can take neither focus nor Enter.
      const themeBefore = JSON.parse(readFileSync(join(app.host.dataDir, 'state.json'), 'utf8')).theme;
      await app.page.evaluate(() => {
        document.activeElement?.blur();
        document.querySelector('#track-theme [data-value="light"]').focus();
      });
      assert.equal(await app.page.evaluate(focused), null, 'a control of a folded view cannot take focus');
      await app.page.keyboard.press('Enter');
      await app.page.waitForTimeout(200);
      assert.equal(await app.page.evaluate(() => document.body.dataset.theme), 'dark');
      const themeAfter = JSON.parse(readFileSync(join(app.host.dataDir, 'state.json'), 'utf8')).theme;
      assert.equal(themeAfter, themeBefore);
    } finally {
      await app.close();
    }
  });

  test('the list from the keyboard: Space ticks a row, the menu key opens its menu, the arrows and Enter edit it', async () => {
    let file;
    const app = await env.openApp({
      prepare: async (host) => {
        file = await openAsRecent(host, 'tasks.md', '# Today\n[ ] one\n[ ] two\n');
      },
    });
    const read = () => readFileSync(file, 'utf8');
    try {
      await app.page.focus('#btn-expand');
      await app.page.keyboard.press('Enter');
      await waitFor(() => app.shell.size.height === 500, 3000, 'the list to open');
      await app.page.waitForTimeout(450);
      // Tab on from the add-task row until a row has the focus.
      await app.page.focus('#add-task-input');
      let line = null;
      for (let i = 0; i < 6 && line === null; i++) {
        await app.page.keyboard.press('Tab');
        line = await app.page.evaluate(() => document.activeElement?.closest('.expanded-entry')?.dataset.line ?? null);
      }
      assert.equal(line, '1', 'Tab reaches the first task row');
      await app.page.keyboard.press('Space');
      await waitFor(() => read().includes('[x] one'), 3000, 'the tick on disk');
      assert.equal(await app.page.evaluate(() => document.activeElement?.dataset.line), '1', 'the row keeps the focus');

      await app.page.keyboard.press('Shift+F10');
      await app.page.waitForSelector('#context-menu.menu-placed');
      const focusedItem = () => app.page.evaluate(() => document.activeElement?.textContent);
      assert.equal(await focusedItem(), 'Toggle Complete');
      await app.page.keyboard.press('ArrowDown');
      assert.equal(await focusedItem(), 'Edit Task');
      await app.page.keyboard.press('Enter');
      await app.page.waitForSelector('#expanded-task-list .entry-edit-field');
      await app.page.keyboard.press('End');
      await app.page.keyboard.type(' more');
      await app.page.keyboard.press('Enter');
      await waitFor(() => read().includes('[x] one more'), 3000, 'the edit on disk');
      assert.equal(read(), '# Today\n[x] one more\n[ ] two\n');
    } finally {
      await app.close();
    }
  });
});
