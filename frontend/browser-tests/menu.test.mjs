// The right-click menus in Chromium: a menu that grows the window is measured
// at its real size and appears only where it stays, with the window's resize
// landing late, as it does with a real window.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { missingPrerequisite, openAsRecent, startEnv, waitFor } from './harness.mjs';

const skip = missingPrerequisite();
if (skip) console.log(`# browser tests skipped: ${skip}`);

/** The window's resize reaches the page this long after the page asked for it. */
const RESIZE_LAG_MS = 300;

/** Records, for every frame, where the menu is drawn while it can be seen. */
function watchMenuFrames() {
  const frames = [];
  const menu = document.getElementById('context-menu');
  const tick = () => {
    if (!menu.hidden && getComputedStyle(menu).visibility === 'visible') {
      const r = menu.getBoundingClientRect();
      frames.push({ left: r.left, top: r.top, right: r.right, bottom: r.bottom, w: innerWidth, h: innerHeight });
    }
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  window.__menuFrames = frames;
}

describe('menus in Chromium', { skip: skip ?? false }, () => {
  let env;
  before(async () => (env = await startEnv()));
  after(async () => env?.close());

  test('a menu at the bottom-right corner grows the window by its real height and shows only in place', async () => {
    const app = await env.openApp();
    try {
      const handle = app.shell.handle;
      app.shell.handle = async (cmd, args) => {
        if (cmd !== 'shell:window.setSize') return handle(cmd, args);
        setTimeout(() => handle(cmd, args), RESIZE_LAG_MS);
        return null;
      };
      await app.page.evaluate(watchMenuFrames);
      const { w, h, bottom } = await app.page.evaluate(() => ({
        w: innerWidth,
        h: innerHeight,
        bottom: document.getElementById('banner-view').getBoundingClientRect().bottom,
      }));
      const at = { x: w - 10, y: Math.floor(bottom) - 10 };
      await app.page.mouse.click(at.x, at.y, { button: 'right' });
      await waitFor(() => app.shell.size.height > h, 3000, 'the window to grow for the menu');
      await app.page.waitForTimeout(RESIZE_LAG_MS + 400);

      const real = await app.page.evaluate(() => {
        const menu = document.getElementById('context-menu');
        const r = menu.getBoundingClientRect();
        return { height: menu.offsetHeight, width: menu.offsetWidth, left: r.left, top: r.top, right: r.right };
      });
      assert.equal(app.shell.size.height, Math.ceil(at.y + real.height + 16), 'grown by the menu, not a scaled frame of it');
      assert.ok(real.right <= w - 4 + 0.5, `the menu ends ${real.right} px in, past ${w - 4}`);

      const frames = await app.page.evaluate(() => window.__menuFrames);
      assert.ok(frames.length > 0, 'the menu was seen');
      for (const f of frames) {
        // The fade scales about the centre: every frame lies inside the final box.
        assert.ok(f.left >= real.left - 0.5 && f.top >= real.top - 0.5, `drawn at (${f.left}, ${f.top}) before its place`);
        assert.ok(f.bottom <= f.h + 0.5, `drawn ${f.bottom - f.h} px below a ${f.h} px window`);
        assert.ok(f.right <= f.w + 0.5, `drawn past the right edge of a ${f.w} px window`);
      }
    } finally {
      await app.close();
    }
  });

  test('a submenu opened while the menu fades in sits beside the menu, not beside a frame of its fade', async () => {
    const app = await env.openApp({
      prepare: async (host) => {
        await openAsRecent(host, 'tasks.md', '# Today\n[ ] one\n');
      },
    });
    try {
      await app.page.mouse.click(30, 20, { button: 'right' });
      await app.page.waitForSelector('#context-menu.menu-placed');
      // Start the fade again and hold it at its first frame (95 % scale).
      await app.page.evaluate(() => {
        const menu = document.getElementById('context-menu');
        menu.classList.remove('menu-placed');
        void menu.offsetWidth;
        menu.classList.add('menu-placed');
        for (const a of menu.getAnimations()) {
          a.pause();
          a.currentTime = 0;
        }
      });
      await app.page.keyboard.press('ArrowDown');
      await app.page.keyboard.press('ArrowRight');
      await app.page.waitForSelector('#context-submenu.menu-placed');
      const at = await app.page.evaluate(() => {
        const menu = document.getElementById('context-menu');
        const sub = document.getElementById('context-submenu');
        const item = menu.querySelector('[aria-expanded="true"]');
        return {
          sub: [sub.offsetLeft, sub.offsetTop],
          beside: [menu.offsetLeft + menu.offsetWidth, menu.offsetTop + item.offsetTop],
          drawn: menu.getBoundingClientRect().right,
        };
      });
      assert.ok(at.drawn < at.beside[0] - 1, 'the menu is held mid-fade');
      assert.deepEqual(at.sub, at.beside);
    } finally {
      await app.close();
    }
  });
});
