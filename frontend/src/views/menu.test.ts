import { doc, fakeHost, section, state, task } from '../testing/fake-host';
import { FILE, key, menuLabels, rightClick, settle, viewPage } from '../testing/view-page';
import { recentLabel } from './context-menus';
import { clampPlacement, heightForMenu, RESIZE_WAIT_MS } from './menu';

const el = (id: string) => document.getElementById(id) as HTMLElement;
const item = (label: string, id = 'context-menu') =>
  [...el(id).children].find((c) => c.textContent === label) as HTMLElement;
const row = (line: number) => document.querySelector<HTMLElement>(`.expanded-entry[data-line="${line}"]`)!;

function file() {
  return doc(section('Today', [task('a', 1), task('b', 2)], 0));
}

async function page(overrides: Parameters<typeof state>[0] = {}, { list = false, document = file() } = {}) {
  const host = fakeHost({ state: state(overrides), document });
  const p = await viewPage(host);
  if (list) await p.c.toggleView('list');
  host.calls.length = 0;
  return p;
}

describe('menu placement', () => {
  it.each([
    // x, y, menu w, h, page w, h → left, top
    [10, 10, 170, 100, 800, 500, 10, 10],
    [700, 10, 170, 100, 800, 500, 626, 10], // 4 px inside the right edge
    [10, 450, 170, 100, 800, 500, 10, 396], // and the bottom edge
    [10, 10, 900, 600, 800, 500, 0, 0], // never above or left of 0
  ])('at (%i, %i), %ix%i in %ix%i → (%i, %i)', (x, y, w, h, pw, ph, left, top) => {
    expect(clampPlacement(x, y, w, h, pw, ph)).toEqual({ left, top });
  });

  it.each([
    // y, menu height, page height → window height (0: fits)
    [20, 60, 120, 0],
    [44, 60, 120, 0], // exactly 16 px to spare
    [45, 60, 120, 121],
    [90, 150.2, 120, 257], // rounded up
    [2, 90, 100, 120], // never below 120
  ])('menu at y %i, %i high, page %i → window %i', (y, h, ph, grown) => {
    expect(heightForMenu(y, h, ph)).toBe(grown);
  });
});

describe('the banner menu', () => {
  it.each([
    ['without a file', {}, false, ['Open Another File… ▸', 'Auto-Scroll', '---', 'Quit Velto']],
    ['with a file', { recent_files: [FILE] }, false, ['Refresh', 'Open Another File… ▸', 'Auto-Scroll', '---', 'Quit Velto']],
    ['while auto-scrolling', { recent_files: [FILE] }, true, ['Refresh', 'Open Another File… ▸', 'Stop Auto-Scroll', '---', 'Quit Velto']],
  ])('%s', async (_, overrides, scrolling, labels) => {
    const p = await page(overrides, { document: 'recent_files' in overrides ? file() : doc() });
    p.c.page.autoScrollRunning = scrolling;
    rightClick(el('banner-view'));
    await settle();
    expect(menuLabels()).toEqual(labels);
    expect(item('Quit Velto').classList.contains('danger')).toBe(true);
    expect(el('context-menu').hidden).toBe(false);
  });

  it.each([
    ['/home/u/a.md', 'a.md'],
    ['C:\\Users\\u\\b.txt', 'b.txt'],
    ['D:/mixed\\dir/c.md', 'c.md'],
    ['/home/u/dir/', '/home/u/dir/'],
    ['plain.md', 'plain.md'],
  ])('names the recent file %s as %s', (path, label) => {
    expect(recentLabel(path)).toBe(label);
  });

  it('offers the first five recent files, then Browse…', async () => {
    const recent = ['/a/1.md', 'C:\\x\\2.txt', '/a/3.md', '/a/4.md', '/a/5.md', '/a/6.md'];
    const p = await page({ recent_files: recent });
    p.host.on('cmd_parse_tasks', () => p.host.document);
    rightClick(el('banner-view'));
    await settle();
    item('Open Another File… ▸').dispatchEvent(new MouseEvent('mouseenter'));
    expect(menuLabels('context-submenu')).toEqual(['1.md', '2.txt', '3.md', '4.md', '5.md', '---', 'Browse…']);
    item('2.txt', 'context-submenu').click();
    await settle();
    expect(p.host.calls.find((c) => c.cmd === 'cmd_parse_tasks')!.args).toEqual({ filePath: 'C:\\x\\2.txt' });
    expect([el('context-menu').hidden, el('context-submenu').hidden]).toEqual([true, true]);
  });

  it('offers only Browse… without recent files', async () => {
    await page();
    rightClick(el('banner-view'));
    await settle();
    item('Open Another File… ▸').dispatchEvent(new MouseEvent('mouseenter'));
    expect(menuLabels('context-submenu')).toEqual(['Browse…']);
    item('Open Another File… ▸').dispatchEvent(new MouseEvent('mouseleave', { relatedTarget: document.body }));
    expect(el('context-submenu').hidden).toBe(true);
  });

  it('a click on an item with a submenu runs nothing', async () => {
    const p = await page({ recent_files: [FILE] });
    rightClick(el('banner-view'));
    await settle();
    item('Open Another File… ▸').click();
    await settle();
    expect(el('context-menu').hidden).toBe(false);
    expect(p.host.calls).toEqual([]);
  });
});

describe('the list menu', () => {
  it('holds the task actions', async () => {
    await page({ recent_files: [FILE] }, { list: true });
    rightClick(row(2));
    await settle();
    expect(menuLabels()).toEqual([
      'Toggle Complete', 'Edit Task', 'Add Task Below', 'Delete Task', '---', 'Edit in Editor', '---', 'Multi-Select Mode',
    ]);
    expect(item('Delete Task').classList.contains('danger')).toBe(true);
  });

  it('holds the selection actions in multi-select mode', async () => {
    const p = await page({ recent_files: [FILE] }, { list: true });
    p.c.page.multiSelect = true;
    p.c.page.selection.add(2);
    rightClick(row(2));
    await settle();
    expect(menuLabels()).toEqual(['Deselect', 'Select All', 'Deselect All', 'Delete Selected (1)', '---', 'Exit Multi-Select']);
    expect(item('Deselect').getAttribute('role')).toBe('menuitemcheckbox');
    item('Select All').click();
    expect([...p.c.page.selection].sort()).toEqual([1, 2]);
    rightClick(row(1));
    await settle();
    expect(menuLabels()[0]).toBe('Deselect');
    item('Exit Multi-Select').click();
    expect([p.c.page.multiSelect, p.c.page.selection.size]).toEqual([false, 0]);
  });

  it('enters multi-select with nothing selected', async () => {
    const p = await page({ recent_files: [FILE] }, { list: true });
    rightClick(row(2));
    await settle();
    item('Multi-Select Mode').click();
    expect([p.c.page.multiSelect, p.c.page.selection.size]).toEqual([true, 0]);
    expect(el('multi-select-bar').textContent).toContain('Delete Selected (0)');
  });

  it('opens nothing without a path, off a row, or while dragging', async () => {
    const p = await page({ recent_files: [FILE] }, { list: true });
    rightClick(el('expanded-task-list'));
    p.c.page.dragging = true;
    rightClick(row(1));
    await settle();
    expect(el('context-menu').hidden).toBe(true);
  });

  it('Toggle Complete sends the line', async () => {
    const p = await page({ recent_files: [FILE] }, { list: true });
    rightClick(row(2));
    await settle();
    item('Toggle Complete').click();
    await settle();
    expect(p.host.calls.slice(0, 2)).toEqual([
      { cmd: 'cmd_toggle_task', args: { filePath: FILE, lineNumber: 2, expectedText: 'b' } },
      { cmd: 'cmd_get_state', args: {} },
    ]);
  });
});

describe('the keyboard', () => {
  const focusedLabel = () => (document.activeElement as HTMLElement | null)?.textContent;

  async function openBanner(p?: Awaited<ReturnType<typeof page>>) {
    const opened = p ?? (await page({ recent_files: [FILE, '/a/2.md'] }));
    rightClick(el('banner-view'));
    await settle();
    return opened;
  }

  it('takes the focus on the first item; the arrows, Home and End move it round', async () => {
    await openBanner();
    const moves: [string, string][] = [
      ['ArrowDown', 'Open Another File… ▸'],
      ['ArrowDown', 'Auto-Scroll'],
      ['ArrowDown', 'Quit Velto'], // past the separator
      ['ArrowDown', 'Refresh'], // and round
      ['ArrowUp', 'Quit Velto'],
      ['Home', 'Refresh'],
      ['End', 'Quit Velto'],
    ];
    expect(focusedLabel()).toBe('Refresh');
    for (const [k, label] of moves) {
      const e = key(document.activeElement!, k);
      expect([k, focusedLabel(), e.defaultPrevented]).toEqual([k, label, true]);
    }
  });

  it.each(['Enter', ' '])('%j chooses the focused item', async (k) => {
    const p = await openBanner();
    key(document.activeElement!, 'ArrowDown');
    key(document.activeElement!, 'ArrowDown');
    key(document.activeElement!, k);
    await settle();
    expect([p.c.page.autoScrollRunning, p.c.page.menuOpen, el('context-menu').hidden]).toEqual([true, false, true]);
    p.c.toggleAutoScroll();
  });

  it('ArrowRight opens a submenu at its first item, ArrowLeft and Escape go back to its item', async () => {
    const p = await openBanner();
    key(document.activeElement!, 'ArrowDown');
    const parent = document.activeElement!;
    for (const back of ['ArrowLeft', 'Escape']) {
      key(parent, 'ArrowRight');
      expect([el('context-submenu').hidden, focusedLabel(), parent.getAttribute('aria-expanded')]).toEqual([false, 'tasks.md', 'true']);
      key(document.activeElement!, 'End');
      expect(focusedLabel()).toBe('Browse…');
      key(document.activeElement!, back);
      expect([el('context-submenu').hidden, document.activeElement, p.c.page.menuOpen]).toEqual([true, parent, true]);
    }
    // Enter opens it too, and an item of the submenu is chosen with Enter.
    p.host.on('cmd_parse_tasks', () => p.host.document);
    key(parent, 'Enter');
    key(document.activeElement!, 'ArrowDown');
    key(document.activeElement!, 'Enter');
    await settle();
    expect(p.host.calls.find((c) => c.cmd === 'cmd_parse_tasks')!.args).toEqual({ filePath: '/a/2.md' });
    expect([el('context-menu').hidden, el('context-submenu').hidden]).toEqual([true, true]);
  });

  it('Escape closes the menu and gives the focus back to what had it', async () => {
    const p = await page({ recent_files: [FILE] });
    el('btn-next').focus();
    await openBanner(p);
    expect(focusedLabel()).toBe('Refresh');
    const e = key(document.activeElement!, 'Escape');
    await settle();
    expect([e.defaultPrevented, p.c.page.menuOpen, document.activeElement]).toEqual([true, false, el('btn-next')]);
  });

  it('Tab closes the menu and moves on from what had the focus', async () => {
    const p = await page({ recent_files: [FILE] });
    el('btn-next').focus();
    await openBanner(p);
    const e = key(document.activeElement!, 'Tab');
    expect([e.defaultPrevented, p.c.page.menuOpen, document.activeElement]).toEqual([false, false, el('btn-next')]);
  });
});

describe('showing and closing', () => {
  function sized(height: number) {
    Object.defineProperty(window, 'innerHeight', { value: height, configurable: true });
    Object.defineProperty(window, 'innerWidth', { value: 672, configurable: true });
    el('context-menu').getBoundingClientRect = () => ({ width: 180, height: 150 }) as DOMRect;
  }

  /** The window's resize reaches the page only when `land()` is called, as in the real window. */
  function resizeLater(p: { host: ReturnType<typeof fakeHost> }) {
    let asked = 0;
    p.host.on('shell:window.setSize', (a) => ((asked = a.height), null));
    return () => {
      sized(asked);
      window.dispatchEvent(new Event('resize'));
    };
  }
  const shown = () => el('context-menu').classList.contains('menu-placed');
  const place = () => [el('context-menu').style.left, el('context-menu').style.top];

  it('grows a short window for a menu near its bottom and fits it back on close', async () => {
    const p = await page({ recent_files: [FILE] });
    sized(120);
    const land = resizeLater(p);
    rightClick(el('banner-view'), 30, 90);
    await settle();
    // 90 + 150 + 16 = 256 logical px
    expect(p.host.calls.filter((c) => c.cmd === 'shell:window.setSize').map((c) => c.args)).toEqual([{ width: 672, height: 256 }]);
    expect(p.c.page.menuGrewWindow).toBe(256);
    // Unseen until the resize lands: never drawn at the top-left, nor cut off.
    expect(shown()).toBe(false);
    // Out of the page meanwhile, so it comes back as a menu for screen readers.
    expect(el('context-menu').hidden).toBe(true);
    land();
    await settle();
    expect(shown()).toBe(true);
    expect(place()).toEqual(['30px', '90px']);
    // A fit while it is open (the pointer coming in fits the window) keeps the menu's room.
    p.host.calls.length = 0;
    await p.c.windowFit();
    expect(p.host.calls.filter((c) => c.cmd === 'shell:window.setSize').map((c) => c.args.height)).toEqual([256]);
    p.host.calls.length = 0;
    key(document.body, 'Escape');
    await settle();
    expect(p.host.calls.filter((c) => c.cmd === 'shell:window.setSize').map((c) => c.args)).toEqual([{ width: 672, height: 120 }]);
    expect(p.c.page.menuGrewWindow).toBe(0);
  });

  it('shows a grown menu in its place when the resize never reaches the page', async () => {
    const p = await page({ recent_files: [FILE] });
    sized(120);
    resizeLater(p);
    vi.useFakeTimers();
    onTestFinished(() => void vi.useRealTimers());
    rightClick(el('banner-view'), 30, 90);
    await vi.advanceTimersByTimeAsync(RESIZE_WAIT_MS - 1);
    expect(shown()).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect([shown(), ...place()]).toEqual([true, '30px', '90px']);
  });

  it('a menu closed before its resize lands stays closed', async () => {
    const p = await page({ recent_files: [FILE] });
    sized(120);
    const land = resizeLater(p);
    rightClick(el('banner-view'), 30, 90);
    await settle();
    key(document.body, 'Escape');
    land();
    await settle();
    expect([p.c.page.menuOpen, el('context-menu').hidden, shown()]).toEqual([false, true, false]);
  });

  it('leaves a tall enough window alone', async () => {
    const p = await page({ recent_files: [FILE] });
    sized(500);
    rightClick(el('banner-view'), 30, 90);
    await settle();
    expect(p.host.names('shell:window')).toEqual([]);
  });

  it.each([
    ['a click outside', () => document.body.click()],
    ['Escape', () => key(document.body, 'Escape')],
    ['the wheel', () => document.dispatchEvent(new WheelEvent('wheel', { deltaY: 5, bubbles: true }))],
    ['the auto-hide fade', () => {}],
  ])('closes on %s', async (what, act) => {
    const p = await page({ recent_files: [FILE] });
    rightClick(el('banner-view'));
    await settle();
    expect(p.c.page.menuOpen).toBe(true);
    if (what === 'the auto-hide fade') {
      vi.useFakeTimers();
      p.c.armAutoHide();
      await vi.advanceTimersByTimeAsync(600);
      vi.useRealTimers();
    } else act();
    await settle();
    expect([p.c.page.menuOpen, el('context-menu').hidden, el('context-menu').children.length]).toEqual([false, true, 0]);
  });

  it('opens nothing on the settings and info views', async () => {
    await page();
    for (const id of ['settings-view', 'info-view']) {
      const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
      el(id).dispatchEvent(e);
      expect(e.defaultPrevented).toBe(true);
    }
    expect(el('context-menu').hidden).toBe(true);
  });
});
