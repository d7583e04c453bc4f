// The expanded list and the settings view in Chromium against the real command
// core: every change is checked in the file (or state.json) on disk.

import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { missingPrerequisite, openAsRecent, startEnv, waitFor } from './harness.mjs';

const skip = missingPrerequisite();
if (skip) console.log(`# browser tests skipped: ${skip}`);

const TASKS = [
  '# Today',
  '[ ] one',
  '[ ] Read [docs](https://docs.example.com/d) & <b>notes</b>',
  '',
  '# Later',
  '',
  '# Done',
  '[x] old',
  '',
].join('\n');

describe('expanded list in Chromium', { skip: skip ?? false }, () => {
  let env;
  before(async () => (env = await startEnv()));
  after(async () => env?.close());

  /** The page with `text` as its open file and the list unfolded. */
  async function listApp(text = TASKS, extra = async () => {}) {
    let file;
    const app = await env.openApp({
      prepare: async (host) => {
        file = await openAsRecent(host, 'tasks.md', text);
        await extra(host);
      },
    });
    await app.page.click('#btn-expand');
    await waitFor(() => app.shell.size.height === 500, 3000, 'the window to grow for the list');
    await app.page.waitForSelector('#expanded-view:not(.view-closed) .expanded-entry');
    await app.page.waitForTimeout(450); // the unfold
    const read = () => readFileSync(file, 'utf8');
    const changed = (before) => waitFor(() => read() !== before, 3000, 'the file to change');
    const row = (line) => app.page.locator(`#expanded-task-list .expanded-entry[data-line="${line}"]`);
    const menuItem = (label) => app.page.locator('#context-menu .context-menu-item', { hasText: label });
    return { app, file, read, changed, row, menuItem };
  }

  test('adds a task in the current section, at the right line', async () => {
    const { app, read, changed } = await listApp();
    try {
      const before = read();
      await app.page.fill('#add-task-input', 'three');
      await app.page.press('#add-task-input', 'Enter');
      await changed(before);
      const lines = read().split('\n');
      assert.deepEqual(lines.slice(0, 5), ['# Today', '[ ] one', '[ ] Read [docs](https://docs.example.com/d) & <b>notes</b>', '[ ] three', '']);
      // The field empties when the host's answer arrives, just after the write.
      await waitFor(async () => (await app.page.inputValue('#add-task-input')) === '', 3000, 'the field to empty');
      await app.page.waitForSelector('.expanded-entry[data-line="3"] >> text=three');
      // (the page has no favicon: that 404 is the browser's, not the page's)
      assert.deepEqual(app.consoleErrors.filter((m) => !m.startsWith('Failed to load resource')), []);
    } finally {
      await app.close();
    }
  });

  test('drags a task onto an empty section', async () => {
    const { app, read, changed, row } = await listApp();
    try {
      const before = read();
      const from = await row(1).boundingBox();
      const zone = await app.page.locator('.section-drop-zone[data-line="5"]').boundingBox();
      await app.page.mouse.move(from.x + 40, from.y + from.height / 2);
      await app.page.mouse.down();
      for (let i = 1; i <= 6; i++) {
        await app.page.mouse.move(from.x + 40, from.y + from.height / 2 + ((zone.y + zone.height / 2 - from.y - from.height / 2) * i) / 6);
      }
      assert.equal(await row(1).evaluate((r) => r.classList.contains('dragging')), true);
      await app.page.mouse.up();
      await changed(before);
      assert.deepEqual(read().split('\n').slice(0, 6), ['# Today', '[ ] Read [docs](https://docs.example.com/d) & <b>notes</b>', '', '# Later', '[ ] one', '']);
      await waitFor(() => app.page.evaluate(() => !document.querySelector('.dragging, .drag-over')), 2000, 'the drag marks to go');
    } finally {
      await app.close();
    }
  });

  test('editing a line with a link and abandoning it with Escape leaves the file byte for byte', async () => {
    const { app, read, row, menuItem } = await listApp();
    try {
      const before = read();
      assert.equal(await row(2).locator('.entry-text').textContent(), 'Read docs & <b>notes</b>');
      assert.equal(await row(2).locator('.entry-text b').count(), 0);
      await row(2).click({ button: 'right' });
      await menuItem('Edit Task').click();
      const field = row(2).locator('input.entry-edit-field');
      assert.equal(await field.inputValue(), 'Read [docs](https://docs.example.com/d) & <b>notes</b>');
      await field.press('End');
      await field.type(' and more');
      await field.press('Escape');
      await app.page.waitForTimeout(300);
      assert.equal(await row(2).locator('input').count(), 0);
      assert.equal(read(), before);
      assert.equal(await row(2).locator('.link-inline').getAttribute('data-url'), 'https://docs.example.com/d');
    } finally {
      await app.close();
    }
  });

  test('commits an edit on Enter', async () => {
    const { app, read, changed, row, menuItem } = await listApp();
    try {
      const before = read();
      await row(1).click({ button: 'right' });
      await menuItem('Edit Task').click();
      await row(1).locator('input.entry-edit-field').fill('one, edited');
      await row(1).locator('input.entry-edit-field').press('Enter');
      await changed(before);
      assert.equal(read().split('\n')[1], '[ ] one, edited');
    } finally {
      await app.close();
    }
  });

  test('deletes selected tasks in multi-select mode', async () => {
    const text = ['# A', '[ ] a1', '[ ] a2', '[ ] a3', '# B', '[ ] b1', '[ ] b2', ''].join('\n');
    const { app, read, changed, row, menuItem } = await listApp(text);
    try {
      const before = read();
      await row(2).click({ button: 'right' });
      await menuItem('Multi-Select Mode').click();
      for (const line of [6, 1, 3]) await row(line).click();
      assert.equal(await app.page.locator('#multi-select-bar .danger').textContent(), 'Delete Selected (3)');
      await app.page.click('#multi-select-bar .danger');
      await changed(before);
      await waitFor(() => read() === ['# A', '[ ] a2', '# B', '[ ] b1', ''].join('\n'), 3000, 'all three deletes');
      await app.page.waitForSelector('#multi-select-bar', { state: 'detached' });
    } finally {
      await app.close();
    }
  });

  test('a menu near the bottom of the banner grows the window and shrinks it back', async () => {
    const { app } = await listApp();
    try {
      await app.page.click('#btn-expand'); // fold the list: banner only
      await waitFor(() => app.shell.size.height === 120, 3000, 'the banner-only window');
      const banner = await app.page.locator('#banner-view').boundingBox();
      await app.page.click('#banner-view', { button: 'right', position: { x: 300, y: banner.height - 6 } });
      await waitFor(() => app.shell.size.height > 120, 3000, 'the window to grow for the menu');
      const box = await app.page.locator('#context-menu').boundingBox();
      assert.ok(box.y + box.height + 4 <= app.shell.size.height, 'the menu fits inside the window');
      await app.page.keyboard.press('Escape');
      await waitFor(() => app.shell.size.height === 120, 3000, 'the window to shrink back');
    } finally {
      await app.close();
    }
  });

  /** 50 sections of 100 tasks; every seventh a bullet with a link. */
  function bigFile() {
    const lines = [];
    for (let s = 0; s < 50; s++) {
      lines.push(`# Section ${s}`);
      for (let t = 0; t < 100; t++) lines.push(t % 7 === 0 ? `* note [link](https://x.example.com/${t})` : `[ ] Task ${s}.${t}`);
    }
    return lines.join('\n') + '\n';
  }

  test('a 5,000-task list draws only rows near the view; the last one is reached by scrolling and ticks', async () => {
    const { app, read, changed, row } = await listApp(bigFile());
    try {
      const drawn = () => app.page.locator('#expanded-task-list > *').count();
      assert.ok((await drawn()) < 60, `${await drawn()} rows drawn`);
      await app.page.locator('#expanded-view').hover();
      for (let i = 0; i < 400 && (await row(5049).count()) === 0; i++) await app.page.mouse.wheel(0, 4000);
      await row(5049).scrollIntoViewIfNeeded();
      assert.equal(await row(5049).locator('.entry-text').textContent(), 'Task 49.99');
      assert.ok((await drawn()) < 60, `${await drawn()} rows drawn at the bottom`);
      // The list ends where its last row does: no room left for rows never drawn.
      const gap = await app.page.evaluate(() => {
        const view = document.getElementById('expanded-view');
        const last = document.querySelector('#expanded-task-list > :last-child').getBoundingClientRect();
        return view.getBoundingClientRect().bottom - last.bottom;
      });
      assert.ok(gap >= 0 && gap < 20, `${gap} px under the last row`);
      const before = read();
      await row(5049).locator('.entry-check').click();
      await changed(before);
      assert.equal(read().split('\n')[5049], '[x] Task 49.99');
      await app.page.waitForSelector('.expanded-entry.done[data-line="5049"]');
      // The redraw after the tick left the list where it was.
      const [rowBox, viewBox] = [await row(5049).boundingBox(), await app.page.locator('#expanded-view').boundingBox()];
      assert.ok(rowBox.y >= viewBox.y && rowBox.y + rowBox.height <= viewBox.y + viewBox.height, 'the ticked row is still in view');
    } finally {
      await app.close();
    }
  });

  test('a drag held at the bottom edge scrolls to rows not yet drawn and drops there', async () => {
    const { app, read, changed, row } = await listApp(bigFile());
    try {
      assert.equal(await row(60).count(), 0);
      const from = await row(2).boundingBox();
      const view = await app.page.locator('#expanded-view').boundingBox();
      const x = from.x + 40;
      await app.page.mouse.move(x, from.y + from.height / 2);
      await app.page.mouse.down();
      for (let i = 1; i <= 5; i++) await app.page.mouse.move(x, from.y + ((view.y + view.height - 6 - from.y) * i) / 5);
      // Row 60 was never drawn; wait for it to scroll up into the view, then
      // point at it, which leaves the edge band and stops the scroll.
      await waitFor(async () => {
        const box = (await row(60).count()) > 0 && (await row(60).boundingBox());
        return box && box.y + box.height < view.y + view.height - 60;
      }, 10000, 'row 60 to scroll into view');
      const to = await row(60).boundingBox();
      await app.page.mouse.move(x, to.y + to.height / 2);
      await app.page.waitForTimeout(100);
      const still = await row(60).boundingBox();
      await app.page.mouse.move(x, still.y + still.height / 2);
      assert.equal(await row(60).evaluate((r) => r.classList.contains('drag-over')), true);
      const before = read();
      await app.page.mouse.up();
      await changed(before);
      assert.deepEqual(read().split('\n').slice(58, 61), ['[ ] Task 0.58', '[ ] Task 0.1', '[ ] Task 0.59']);
    } finally {
      await app.close();
    }
  });

  test('a task longer than its row keeps its text beside its tick box, cut short', async () => {
    const long = 'Renew the passport and the identity card before the summer trip to Lisbon, '.repeat(4).trim();
    const { app, row } = await listApp(`# Today\n[ ] ${long}\n[ ] short\n`);
    try {
      const [check, text] = await Promise.all([row(1).locator('.entry-check').boundingBox(), row(1).locator('.entry-text').boundingBox()]);
      assert.ok(text.y < check.y + check.height && check.y < text.y + text.height, `text at y ${text.y}, tick box at y ${check.y}: not on one line`);
      assert.ok(text.x >= check.x + check.width, 'the text starts right of its tick box');
      const [rowBox, shortRow] = [await row(1).boundingBox(), await row(2).boundingBox()];
      assert.equal(rowBox.height, shortRow.height, 'the long row is as high as a short one');
      assert.equal(await row(1).locator('.entry-text').evaluate((t) => t.scrollWidth > t.clientWidth), true, 'the text is cut');
    } finally {
      await app.close();
    }
  });

  test('one scrollbar drag to the bottom of a 10,000-line file shows its last task', async () => {
    // Short tasks above; below, many headings long enough to wrap, so the
    // rows the drag lands on are taller than what was learned at the top.
    const lines = ['# Inbox'];
    for (let t = 0; lines.length < 6000; t++) lines.push(`[ ] Task ${t}`);
    for (let s = 0; lines.length < 10000; s++) {
      lines.push(`## Section ${s}, with a heading long enough to wrap onto a second line, and onto a third one as well, in a list as wide as this one is at the top of the screen`);
      for (let t = 0; t < 3; t++) lines.push(`[ ] Late task ${s}.${t}`);
    }
    const last = lines.length - 1;
    const { app, row } = await listApp(lines.join('\n') + '\n');
    try {
      // A quick drag of the thumb: the offset follows the pointer in a few
      // steps through the short tasks and ends at the bottom, where the
      // pointer is held, then let go.
      for (const f of [0.3, 0.6, 1]) {
        await app.page.evaluate((f) => {
          const view = document.getElementById('expanded-view');
          view.scrollTop = (view.scrollHeight - view.clientHeight) * f;
        }, f);
        await app.page.waitForTimeout(30);
      }
      await app.page.waitForTimeout(500);
      assert.equal(await row(last).count(), 1, `the last task (line ${last}) is not drawn`);
      const [rowBox, viewBox] = [await row(last).boundingBox(), await app.page.locator('#expanded-view').boundingBox()];
      assert.ok(rowBox.y + rowBox.height <= viewBox.y + viewBox.height + 1, `the last task ends ${rowBox.y + rowBox.height - viewBox.y - viewBox.height} px below the view`);
    } finally {
      await app.close();
    }
  });

  test('draws a 5,000-task list (timed for the report)', async () => {
    const { app } = await listApp(bigFile());
    try {
      // Main-thread CPU time (thread ticks, so a busy machine does not inflate it).
      const cdp = await app.page.context().newCDPSession(app.page);
      await cdp.send('Performance.enable', { timeDomain: 'threadTicks' });
      const metrics = async () =>
        Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const cpuMs = async (work) => {
        const m0 = await metrics();
        await work();
        const m1 = await metrics();
        const part = (k) => (m1[k] - m0[k]) * 1000;
        return { script: part('ScriptDuration'), style: part('RecalcStyleDuration'), layout: part('LayoutDuration') };
      };
      const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
      const report = (what, runs) =>
        console.log(
          `# ${what}: median ${median(runs.map((r) => r.script)).toFixed(1)} ms script, ` +
            `${median(runs.map((r) => r.style + r.layout)).toFixed(1)} ms style and layout (main-thread CPU, ${runs.length} runs)`,
        );
      const collapse = () => app.page.evaluate(() => document.getElementById('btn-collapse-headings').click());
      const full = [];
      for (let i = 0; i < 5; i++) {
        await collapse(); // into the mode: every row changes
        full.push(await cpuMs(() => app.page.evaluate(() => {
          document.getElementById('btn-collapse-headings').click(); // and out: a 5,000-row list drawn anew
          void document.body.offsetHeight;
        })));
      }
      report('list draw, 5,000 tasks, every row new', full);
      const tick = [];
      for (let i = 0; i < 5; i++) {
        const line = 2 + i;
        tick.push(await cpuMs(async () => {
          await app.page.click(`.expanded-entry[data-line="${line}"] .entry-check`);
          await app.page.waitForSelector(`.expanded-entry.done[data-line="${line}"]`);
          await app.page.evaluate(() => void document.body.offsetHeight);
        }));
      }
      report('tick one task in a 5,000-task list, host round trip and redraw', tick);
    } finally {
      await app.close();
    }
  });
});

describe('settings view in Chromium', { skip: skip ?? false }, () => {
  let env;
  before(async () => (env = await startEnv()));
  after(async () => env?.close());

  test('every setting reaches state.json', async () => {
    const app = await env.openApp({
      displays: [
        { name: 'DP-1', width: 1920, height: 1080, x: 0, y: 0, scale_factor: 1 },
        { name: 'HDMI-1', width: 2560, height: 1440, x: 1920, y: 0, scale_factor: 1 },
      ],
    });
    try {
      const p = app.page;
      await p.click('#btn-settings');
      await waitFor(() => app.shell.size.height === 420, 3000, 'the window to grow for settings');
      await p.waitForTimeout(450);
      const seg = (track, value) => p.click(`#${track} .segment-btn[data-value="${value}"]`);
      await seg('track-monitor', '1');
      await seg('track-position', 'top-left');
      await p.click('#stepper-width .stepper-btn[data-dir="1"]'); // 35 → 45
      await p.click('#stepper-opacity .stepper-btn[data-dir="-1"]'); // 70 → 65
      await seg('track-font-size', 'lg');
      await seg('track-theme', 'light');
      await seg('track-delay', '2');
      await seg('track-autoscroll-unit', 'min');
      await p.click('#stepper-autoscroll .stepper-btn[data-dir="1"]'); // 0.5 → 1
      await p.click('#toggle-counter');
      await p.click('#btn-record-next-task');
      await p.keyboard.press('Control+Shift+K');
      assert.equal(await app.text('shortcut-next-task'), 'Ctrl+Shift+K');
      await seg('track-edit-mode', 'full');

      const stateFile = join(app.host.dataDir, 'state.json');
      const want = {
        monitor_index: 1,
        banner_position: 'top-left',
        banner_width_pct: 45,
        opacity: 65,
        font_size: 'lg',
        theme: 'light',
        autohide_delay: 2,
        autoscroll_unit: 'min',
        autoscroll_value: 1,
        show_counter: false,
        shortcut_next_task: 'Ctrl+Shift+K',
        edit_task_mode: 'full',
      };
      const stored = () => {
        const s = JSON.parse(readFileSync(stateFile, 'utf8'));
        return Object.fromEntries(Object.keys(want).map((k) => [k, s[k]]));
      };
      await waitFor(() => JSON.stringify(stored()) === JSON.stringify(want), 3000, 'every setting in state.json').catch(() => {
        assert.deepEqual(stored(), want);
      });
      // The window went to the second display, at its left edge, 45 % wide.
      assert.deepEqual(app.shell.positions.at(-1), { x: 1920, y: 0 });
      assert.equal(app.shell.size.width, Math.round(2560 * 0.45));
      assert.equal(await p.evaluate(() => document.body.dataset.theme), 'light');
    } finally {
      await app.close();
    }
  });
});
