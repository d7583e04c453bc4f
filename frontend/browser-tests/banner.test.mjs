// The banner in Chromium against the real command core: open a file made from
// the template, step with the wheel, tick a task and see the file change, the
// themes, and an idle page that arms no timers.

import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { missingPrerequisite, openAsRecent, RESULTS, startEnv, waitFor } from './harness.mjs';

const skip = missingPrerequisite();
if (skip) console.log(`# browser tests skipped: ${skip}`);

/** What the banner shows for a task's text: links by their labels. */
const shownText = (text) => text.replace(/\[([^\]]+)\]\(([^)]+)\)/g, '$1');

async function cursorTask(app, filePath) {
  const [doc, state] = await Promise.all([
    app.host.request('cmd_parse_tasks', { filePath }),
    app.host.request('cmd_get_state'),
  ]);
  return { task: doc.sections[state.current_section]?.tasks[state.current_task] ?? null, state, doc };
}

/** What the page itself logged as failures. */
const pageLog = (app) => app.consoleErrors.filter((m) => m.includes('[lumen-strip]'));

const cspViolations = (app) => app.consoleErrors.filter((m) => /Content Security Policy|Refused to/i.test(m));

/** Counts the page's live timers: an idle page must have none. */
function countTimers() {
  const live = new Set();
  const wrap = (set, clear, repeating) => {
    const origSet = window[set];
    const origClear = window[clear];
    window[set] = function (fn, ms, ...rest) {
      const id = origSet.call(window, (...a) => {
        if (!repeating) live.delete(id);
        return typeof fn === 'function' ? fn(...a) : undefined;
      }, ms, ...rest);
      live.add(id);
      return id;
    };
    window[clear] = function (id) {
      live.delete(id);
      return origClear.call(window, id);
    };
  };
  wrap('setTimeout', 'clearTimeout', false);
  wrap('setInterval', 'clearInterval', true);
  window.__liveTimers = () => live.size;
}

/**
 * Distinct colours and mean luminance of a PNG, measured in a blank page
 * (the app's own page forbids data: images).
 */
async function imageStats(browser, png) {
  const page = await browser.newPage();
  try {
    return await pixelStats(page, png);
  } finally {
    await page.close();
  }
}

async function pixelStats(page, png) {
  return page.evaluate(async (b64) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + b64;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const ctx = canvas.getContext('2d');
    ctx.drawImage(img, 0, 0);
    const data = ctx.getImageData(0, 0, img.width, img.height).data;
    const colours = new Set();
    let lum = 0;
    for (let i = 0; i < data.length; i += 4) {
      colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
      lum += 0.2126 * data[i] + 0.7152 * data[i + 1] + 0.0722 * data[i + 2];
    }
    return { colours: colours.size, luminance: lum / (data.length / 4) };
  }, png.toString('base64'));
}

describe('banner in Chromium', { skip: skip ?? false }, () => {
  let env;
  before(async () => {
    env = await startEnv();
    mkdirSync(RESULTS, { recursive: true });
  });
  after(async () => env?.close());

  test('new file from the template: wheel down, tick, file changes, banner rolls on', async () => {
    const app = await env.openApp();
    try {
      const file = join(app.host.home, 'today.md');
      app.shell.saveAnswers.push(file);
      await app.page.click('#btn-new-file');
      await waitFor(async () => (await app.host.request('cmd_get_state')).recent_files[0] === file, 5000, 'the new file');
      assert.deepEqual(app.shell.dialogs[0], ['save', { filters: [{ name: 'Markdown', extensions: ['md'] }], defaultName: '' }]);

      // The flow steps past an empty first section; wait until the banner shows the cursor's task.
      let task = null;
      await waitFor(async () => {
        ({ task } = await cursorTask(app, file));
        return !!task && (await app.text('task-text')) === shownText(task.text);
      }, 5000, 'the template\'s first task');

      // One wheel notch (a full step's distance) over the banner steps down once.
      const before = (await cursorTask(app, file)).state;
      await app.page.hover('#task-text');
      await app.page.mouse.wheel(0, 100);
      await waitFor(async () => {
        const s = await app.host.request('cmd_get_state');
        return s.current_task !== before.current_task || s.current_section !== before.current_section;
      }, 3000, 'the wheel step');
      await app.page.waitForTimeout(450); // the roll
      ({ task } = await cursorTask(app, file));
      assert.equal(await app.text('task-text'), shownText(task.text));

      // Step on to an open action task, then tick it.
      for (let i = 0; i < 40 && !(task.display_mode === 'action' && !task.completed); i++) {
        await app.page.click('#btn-next');
        await app.page.waitForTimeout(450);
        ({ task } = await cursorTask(app, file));
      }
      assert.equal(task.display_mode, 'action', 'the template has an open action task');
      const line = task.line_number;
      const cursorBefore = (await app.host.request('cmd_get_state')).current_task;
      await app.page.click('#btn-done');
      await waitFor(() => /^\s*(?:[-*] )?\[[xX]\]/.test(readFileSync(file, 'utf8').split('\n')[line]), 3000, 'the tick on disk');
      await waitFor(async () => (await app.host.request('cmd_get_state')).current_task !== cursorBefore, 3000, 'the step after the tick');
      await app.page.waitForTimeout(450);
      ({ task } = await cursorTask(app, file));
      assert.equal(await app.text('task-text'), shownText(task.text));
      assert.deepEqual(cspViolations(app), []);
    } finally {
      await app.close();
    }
  });

  test('both themes: system preference followed live; screenshots differ and are not blank', async () => {
    const app = await env.openApp({
      colorScheme: 'dark',
      prepare: (host) => host.request('cmd_update_setting', { key: 'theme', value: 'system' }),
    });
    try {
      const banner = app.page.locator('#banner-view');
      await app.page.waitForTimeout(400); // transitions settle
      assert.equal(await app.page.evaluate(() => document.body.dataset.theme), 'dark');
      const dark = await banner.screenshot({ path: join(RESULTS, 'banner-dark.png') });
      await app.page.emulateMedia({ colorScheme: 'light' });
      await waitFor(async () => (await app.page.evaluate(() => document.body.dataset.theme)) === 'light', 2000, 'light theme');
      await app.page.waitForTimeout(400);
      const light = await banner.screenshot({ path: join(RESULTS, 'banner-light.png') });

      assert.notDeepEqual(dark, light);
      const [d, l] = [await imageStats(env.browser, dark), await imageStats(env.browser, light)];
      assert.ok(d.colours > 20 && l.colours > 20, `drawn, not blank: ${d.colours} and ${l.colours} colours`);
      assert.ok(d.luminance < l.luminance, `dark is darker: ${d.luminance.toFixed(1)} < ${l.luminance.toFixed(1)}`);
      assert.deepEqual(cspViolations(app), []);
    } finally {
      await app.close();
    }
  });

  test('opacity, font scale and reduced motion reach the computed styles', async () => {
    const app = await env.openApp({
      reducedMotion: 'reduce',
      prepare: async (host) => {
        await host.request('cmd_update_setting', { key: 'opacity', value: '10' });
        await host.request('cmd_update_setting', { key: 'font_size', value: 'lg' });
      },
    });
    try {
      const style = await app.page.evaluate(() => {
        const get = (id) => getComputedStyle(document.getElementById(id));
        return {
          background: get('banner-view').backgroundColor,
          text: get('task-text').color,
          taskSize: get('task-text').fontSize,
          counterSize: get('task-counter').fontSize,
          fade: get('banner-view').transitionDuration,
        };
      });
      assert.match(style.background, /^rgba\(\d+, \d+, \d+, 0\.1\)$/);
      assert.match(style.text, /^rgb\(/); // text keeps full opacity
      assert.equal(style.taskSize, '16.1px');
      assert.equal(style.counterSize, '12px'); // 9 pt, not scaled
      assert.match(style.fade, /^0s(, 0s)*$/);
    } finally {
      await app.close();
    }
  });

  test('update button: shown for a newer version, one click starts the install, a failed check says nothing', async () => {
    const app = await env.openApp({ update: { version: '1.0.7', notes: 'Fixes', pub_date: '2026-12-01T10:00:00Z' } });
    try {
      const button = app.page.locator('#btn-update');
      await waitFor(() => button.isVisible(), 5000, 'the update button');
      assert.equal(await button.textContent(), 'Update');
      assert.equal(await button.getAttribute('title'), 'Update Available');
      const box = await button.boundingBox();
      await button.click();
      assert.equal(await button.textContent(), '...');
      await waitFor(() => app.shell.installs === 1, 5000, 'the install to start');
      // Further clicks no longer reach it.
      await app.page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
      await app.page.waitForTimeout(200);
      assert.equal(app.shell.installs, 1);
      assert.deepEqual(pageLog(app), []);
    } finally {
      await app.close();
    }

    const offline = await env.openApp();
    try {
      await offline.page.waitForTimeout(300);
      assert.equal(await offline.page.locator('#btn-update').isVisible(), false);
      assert.equal(offline.shell.installs, 0);
      assert.deepEqual(pageLog(offline), []);
    } finally {
      await offline.close();
    }
  });

  test('an idle banner arms no timers', async () => {
    const app = await env.openApp({
      initScripts: [countTimers],
      prepare: async (host) => {
        await openAsRecent(host, 'idle.md', '# Now\n[ ] One\n[ ] Two\n');
        await host.request('cmd_update_setting', { key: 'pinned', value: 'true' });
      },
    });
    try {
      assert.equal(await app.text('task-text'), 'One');
      await app.page.waitForTimeout(500);
      assert.equal(await app.page.evaluate(() => window.__liveTimers?.() ?? -1), 0);

      // For the report: the page's main-thread work over 5 idle seconds.
      const cdp = await app.page.context().newCDPSession(app.page);
      await cdp.send('Performance.enable');
      const metric = async () =>
        Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
      const m0 = await metric();
      await app.page.waitForTimeout(5000);
      const m1 = await metric();
      const busyMs = (m1.TaskDuration - m0.TaskDuration) * 1000;
      console.log(`# idle banner: ${busyMs.toFixed(2)} ms main-thread task time in 5 s; live timers 0`);
    } finally {
      await app.close();
    }
  });

  test('at start-up the page lays out no character that only a fallback font has', async () => {
    const app = await env.openApp({
      prepare: async (host) => {
        await openAsRecent(host, 'plain.md', '# Now\n[ ] One\n- a bullet\n[x] Two\n');
      },
    });
    try {
      assert.equal(await app.text('task-text'), 'One');
      // Each such character laid out, folded views included, sends WebKit
      // through every installed font for one that has it, at every start.
      const laidOut = await app.page.evaluate(() => {
        const inEveryFont = /^[\u0000-\u024f\u2000-\u206f]*$/u;
        const found = new Set();
        const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const range = document.createRange();
          range.selectNodeContents(node);
          if (range.getClientRects().length === 0) continue;
          for (const ch of node.textContent ?? '') if (!inEveryFont.test(ch)) found.add(ch);
        }
        return [...found];
      });
      assert.deepEqual(laidOut, []);
    } finally {
      await app.close();
    }
  });

  test('start-up draws the banner in place with no transition; a view still unfolds on its first opening', async () => {
    const recordMotion = () => {
      window.__motion = [];
      for (const type of ['transitionrun', 'animationstart'])
        window.addEventListener(type, (e) => window.__motion.push(`${type} ${e.target.id || e.target.className}`), true);
    };
    const app = await env.openApp({
      initScripts: [recordMotion],
      prepare: async (host) => {
        await openAsRecent(host, 'still.md', '# Now\n[ ] One\n[x] Two\n');
        await host.request('cmd_update_setting', { key: 'pinned', value: 'true' });
      },
    });
    try {
      assert.equal(await app.text('task-text'), 'One');
      await app.page.waitForTimeout(600);
      // A fade-in or a growing progress bar would be frames the user never
      // asked for, and the first one shown would not be the banner as it stands.
      assert.deepEqual(await app.page.evaluate(() => window.__motion), []);

      // The first opening of a view unfolds it as every later one does.
      await app.page.click('#btn-info');
      await waitFor(
        async () => (await app.page.evaluate(() => window.__motion)).some((m) => m.includes('info-view')),
        2000,
        'the info view to unfold with a transition',
      );
    } finally {
      await app.close();
    }
  });

  test('a long task is cut to the lines that fit the 120 px window, with the whole text as tooltip and name', async () => {
    const long = 'Write the quarterly report: ' + 'gather the figures from every team, check them twice, '.repeat(6) + 'and send it';
    for (const [size, width] of [['sm', 420], ['md', 420], ['lg', 420], ['lg', 700]]) {
      const app = await env.openApp({
        displays: [{ name: 'X', width: width / 0.35, height: 1080, x: 0, y: 0, scale_factor: 1 }],
        prepare: async (host) => {
          await openAsRecent(host, 'long.md', `# Work\n[ ] ${long}\n[ ] Short one\n`);
          await host.request('cmd_update_setting', { key: 'pinned', value: 'true' });
          await host.request('cmd_update_setting', { key: 'font_size', value: size });
        },
      });
      try {
        await app.page.waitForTimeout(400);
        const look = () =>
          app.page.evaluate(() => {
            const box = (id) => document.getElementById(id).getBoundingClientRect();
            const text = document.getElementById('task-text');
            return {
              banner: box('banner-view').bottom,
              next: box('btn-next').bottom,
              cut: text.scrollHeight > text.clientHeight + 1,
              lines: Math.round(text.clientHeight / parseFloat(getComputedStyle(text).lineHeight)),
              title: text.title,
              name: text.getAttribute('aria-label'),
              shown: text.textContent,
            };
          });
        const at = `${size}, ${width} px wide`;
        const seen = await look();
        assert.equal(seen.shown, long, at);
        assert.ok(seen.banner <= 120, `${at}: the banner ends at ${seen.banner}, inside the window`);
        assert.ok(seen.next <= seen.banner, `${at}: the arrows stay inside the banner`);
        assert.ok(seen.cut, `${at}: the text is cut`);
        assert.ok(seen.lines >= 2, `${at}: ${seen.lines} lines shown`);
        assert.deepEqual([seen.title, seen.name], [long, long], at);
        await app.page.locator('#banner-view').screenshot({ path: join(RESULTS, `banner-long-${size}-${width}.png`) });

        // A task that fits is neither cut nor given a tooltip.
        await app.page.click('#btn-next');
        await app.page.waitForTimeout(450);
        const short = await look();
        assert.equal(short.shown, 'Short one');
        assert.deepEqual([short.cut, short.title, short.name], [false, '', null], at);
      } finally {
        await app.close();
      }
    }
  });

  test('an outside edit of a 10,000-line file redraws the banner (timed for the report)', async () => {
    const lines = ['# Big'];
    for (let i = 1; i < 10_000; i++) lines.push(i % 100 === 0 ? `## Part ${i / 100}` : `[ ] Task ${i}`);
    let file;
    const app = await env.openApp({
      prepare: async (host) => {
        file = await openAsRecent(host, 'big.md', lines.join('\n') + '\n');
      },
    });
    try {
      assert.equal(await app.text('task-text'), 'Task 1');
      const times = [];
      for (let round = 1; round <= 5; round++) {
        const want = `Task 1 edited ${round}`;
        lines[1] = `[ ] ${want}`;
        const seen = app.events.length;
        // The page notes when the event reaches it and when the text changes.
        await app.page.evaluate((w) => {
          const text = document.getElementById('task-text');
          const original = window.__veltoHostEvent;
          window.__veltoHostEvent = (name, payload) => {
            window.__eventAt = performance.now();
            window.__veltoHostEvent = original;
            return original(name, payload);
          };
          window.__drawnAt = null;
          const watch = new MutationObserver(() => {
            if (text.textContent === w) {
              window.__drawnAt = performance.now();
              watch.disconnect();
            }
          });
          watch.observe(text, { childList: true, characterData: true, subtree: true });
        }, want);
        writeFileSync(file, lines.join('\n') + '\n');
        await waitFor(() => app.events.length > seen, 5000, 'a file-changed event');
        await app.page.waitForFunction(() => window.__drawnAt !== null, null, { timeout: 5000 });
        times.push(await app.page.evaluate(() => window.__drawnAt - window.__eventAt));
        await app.page.waitForTimeout(350); // past the watcher's throttle
      }
      // Baseline in the same run: the core's own re-read of the file, asked directly.
      const core = [];
      for (let i = 0; i < 5; i++) {
        const t0 = performance.now();
        await app.host.request('cmd_parse_tasks', { filePath: file });
        core.push(performance.now() - t0);
      }
      const median = (xs) => [...xs].sort((a, b) => a - b)[2];
      console.log(
        `# file-changed reaching the page → banner redrawn, 10,000 lines: median ${median(times).toFixed(1)} ms; ` +
          `the core's cmd_parse_tasks alone: median ${median(core).toFixed(1)} ms; ratio ${(median(times) / median(core)).toFixed(2)}`,
      );
    } finally {
      await app.close();
    }
  });
});
