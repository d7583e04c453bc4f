import { doc, fakeHost, freshPage, section, state, task, type Page, useFakeTimersAndErrorSpy } from '../testing/fake-host';

const spy = useFakeTimersAndErrorSpy();

const tasks = () =>
  doc(section('Today', [task('First', 1), task('Second', 2), task('Note', 3, { display_mode: 'bullet' })]));

async function openPage(overrides: Parameters<typeof state>[0] = {}): Promise<Page> {
  const host = fakeHost({ state: state({ recent_files: ['/t.md'], ...overrides }), document: tasks() });
  const p = await freshPage(host);
  await p.c.start();
  host.calls.length = 0;
  return p;
}

const click = (p: Page, id: string) => p.el(id).click();
const wheel = (p: Page, deltaY: number, deltaMode = 0) =>
  p.el('banner-view').dispatchEvent(new WheelEvent('wheel', { deltaY, deltaMode, bubbles: true, cancelable: true }));

describe('tick', () => {
  it('ticks at once, then steps on 400 ms after the host answered', async () => {
    const p = await openPage();
    click(p, 'btn-done');
    expect(p.el('btn-done').textContent).toBe('☑');
    expect(p.el('task-text').classList.contains('task-completed')).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.names()).toEqual(['cmd_toggle_task', 'cmd_get_state']);
    expect(p.host.calls[0].args).toEqual({ filePath: '/t.md', lineNumber: 1, expectedText: 'First' });
    expect(p.el('task-counter').textContent).toBe('1 / 3');
    await vi.advanceTimersByTimeAsync(399);
    expect(p.host.names()).not.toContain('cmd_navigate_task');
    await vi.advanceTimersByTimeAsync(1);
    expect(p.host.names()).toContain('cmd_navigate_task');
    await vi.advanceTimersByTimeAsync(400);
    expect(p.el('task-text').textContent).toBe('Second');
  });

  it('after an outside change, ticks nothing, re-reads the file and stays on the task', async () => {
    const p = await openPage();
    // An editor put a line above: the page still holds "First" on line 1.
    p.host.document = doc(
      section('Today', [task('Inserted', 1), task('First', 2), task('Second', 3), task('Note', 4, { display_mode: 'bullet' })]),
    );
    click(p, 'btn-done');
    await vi.advanceTimersByTimeAsync(1000);
    expect(p.host.names()).toEqual(['cmd_toggle_task', 'cmd_parse_tasks', 'cmd_get_state']);
    expect(p.host.calls[0].args).toEqual({ filePath: '/t.md', lineNumber: 1, expectedText: 'First' });
    expect(p.host.document.sections[0].tasks.map((t) => t.completed)).toEqual([false, false, false, false]);
    expect(p.c.page.document).toEqual(p.host.document);
    expect(p.el('task-text').textContent).toBe('Inserted');
    expect(p.el('btn-done').classList.contains('done')).toBe(false);
    expect(spy.errors).not.toHaveBeenCalled();
  });

  it('reopens a done task and stays on it', async () => {
    const p = await openPage();
    p.host.document.sections[0].tasks[0].completed = true;
    await p.c.refresh();
    p.host.calls.length = 0;
    click(p, 'btn-done');
    await vi.advanceTimersByTimeAsync(1000);
    expect(p.host.names()).toEqual(['cmd_toggle_task', 'cmd_get_state']);
    expect(p.el('btn-done').textContent).toBe('□');
    expect(p.el('task-text').textContent).toBe('First');
  });

  it('leaves the box ticked and does not step when the toggle fails', async () => {
    const p = await openPage();
    p.host.on('cmd_toggle_task', () => {
      throw 'Write error: disk full';
    });
    click(p, 'btn-done');
    await vi.advanceTimersByTimeAsync(1000);
    expect(p.host.names()).toEqual(['cmd_toggle_task']);
    expect(p.el('btn-done').textContent).toBe('☑');
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', 'Write error: disk full');
  });

  it('does nothing on a bullet', async () => {
    const p = await openPage();
    p.c.setState({ ...p.c.page.state!, current_task: 2 });
    p.c.redraw();
    expect(p.el('btn-done').textContent).toBe('•');
    click(p, 'btn-done');
    await vi.advanceTimersByTimeAsync(1000);
    expect(p.host.names()).toEqual([]);
  });

  it('practises on walkaround step 4: tick, then step 5 after 600 ms; untick stays', async () => {
    const p = await freshPage(fakeHost());
    await p.c.start();
    p.c.page.walkaroundStep = 4;
    p.c.redraw();
    expect(p.el('task-counter').textContent).toBe('5 / 17');
    click(p, 'btn-done');
    expect(p.el('btn-done').textContent).toBe('☑');
    click(p, 'btn-done');
    expect(p.el('btn-done').textContent).toBe('□');
    click(p, 'btn-done');
    await vi.advanceTimersByTimeAsync(599);
    expect(p.c.page.walkaroundStep).toBe(4);
    await vi.advanceTimersByTimeAsync(1 + 400);
    expect(p.c.page.walkaroundStep).toBe(5);
    expect(p.el('task-counter').textContent).toBe('6 / 17');
    expect(p.el('btn-done').hidden).toBe(true);
  });
});

describe('wheel', () => {
  it.each([
    // events (deltaY, deltaMode, wheelDeltaY), expected steps
    [[[47, 0]], 0],
    [[[48, 0]], 1],
    [[[20, 0], [20, 0], [10, 0]], 1],
    [[[3, 1]], 1], // three lines are 48 px
    [[[2, 1]], 0],
    [[[-60, 0]], 1],
    [[[30, 0], [-30, 0]], 0],
    // WebKitGTK: one mouse-wheel notch is 24 px, and -120 (one notch down) in wheelDeltaY
    [[[24, 0, -120]], 1],
    [[[-24, 0, 120]], 1],
    [[[24, 0, -120], [24, 0, -120]], 2],
    [[[48, 0, -240]], 1], // two notches in one event: one step, as any distance spent at once
    // a touchpad's smooth deltas are fractions of a notch and keep adding up to 48 px
    [[[24, 0, -60]], 0],
    [[[24, 0, -60], [24, 0, -60]], 1],
    [[[4.8, 0, -24]], 0],
  ])('%j makes %i step(s)', async (events, steps) => {
    const p = await openPage();
    for (const [dy, mode, wheelDeltaY] of events) {
      const e = new WheelEvent('wheel', { deltaY: dy, deltaMode: mode, bubbles: true, cancelable: true });
      if (wheelDeltaY !== undefined) Object.defineProperty(e, 'wheelDeltaY', { value: wheelDeltaY });
      p.el('banner-view').dispatchEvent(e);
      expect(e.defaultPrevented).toBe(true);
    }
    await vi.advanceTimersByTimeAsync(1000);
    expect(p.host.names().filter((n) => n === 'cmd_navigate_task')).toHaveLength(steps);
  });

  it('keeps one step in flight and spends the distance gathered meanwhile afterwards', async () => {
    const p = await openPage();
    wheel(p, 50);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.c.page.busy).toBe(true);
    wheel(p, 60);
    wheel(p, 60);
    await vi.advanceTimersByTimeAsync(100);
    expect(p.host.names().filter((n) => n === 'cmd_navigate_task')).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(2000);
    // 120 px gathered while busy become exactly one more step, not two
    expect(p.host.calls.filter((c) => c.cmd === 'cmd_navigate_task').map((c) => c.args.direction)).toEqual([
      'next',
      'next',
    ]);
    expect(p.c.page.busy).toBe(false);
    expect(p.c.page.wheelAccumulator).toBe(0);
  });

  it('steps the walkaround without a document', async () => {
    const p = await freshPage(fakeHost());
    await p.c.start();
    wheel(p, 100);
    await vi.advanceTimersByTimeAsync(400);
    expect(p.c.page.walkaroundStep).toBe(1);
  });
});

describe('pin', () => {
  it('shows the state\'s pin at start-up and flips it with the setting', async () => {
    const p = await openPage({ pinned: true });
    expect(p.el('btn-hide').textContent).toBe('👁');
    expect(p.el('btn-hide').title).toBe('Unpin');
    click(p, 'btn-hide');
    expect(p.el('btn-hide').textContent).toBe('📌');
    expect(p.el('btn-hide').getAttribute('aria-label')).toBe('Pin');
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.calls).toEqual([{ cmd: 'cmd_update_setting', args: { key: 'pinned', value: 'false' } }]);
    click(p, 'btn-hide');
    expect(p.el('btn-hide').title).toBe('Autohide');
    await vi.advanceTimersByTimeAsync(0);
    expect(p.c.page.state?.pinned).toBe(true);
  });
});

describe('auto-hide', () => {
  const leave = (_p: Page) => document.dispatchEvent(new MouseEvent('mouseout', { relatedTarget: null }));
  const enter = (_p: Page, screenX = 0) => document.dispatchEvent(new MouseEvent('mousemove', { screenX }));

  it('fades after the delay, shrinks to the ghost bar 300 ms later, and comes back on entry', async () => {
    const p = await openPage({ autohide_delay: 1 });
    enter(p);
    await vi.advanceTimersByTimeAsync(0);
    p.host.calls.length = 0;
    leave(p);
    await vi.advanceTimersByTimeAsync(999);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(true);
    await vi.advanceTimersByTimeAsync(299);
    expect(p.host.names()).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(p.host.calls.map((c) => [c.cmd, c.args])).toEqual([
      ['shell:monitors.current', {}],
      ['shell:window.outerPosition', {}],
      ['shell:window.setSize', { width: 672, height: 6 }],
    ]);
    expect(vi.getTimerCount()).toBe(0);

    enter(p);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.calls.at(-2)).toEqual({ cmd: 'shell:window.setSize', args: { width: 672, height: 120 } });
  });

  it('a pointer resting inside when the shortcut hides the banner brings it back by moving', async () => {
    const p = await openPage();
    enter(p, 100);
    await vi.advanceTimersByTimeAsync(0);
    // The shortcut arms auto-hide while the pointer stays on the banner; the
    // web view's moves for a pointer at rest leave the hide running.
    p.c.armAutoHide();
    enter(p, 100);
    await vi.advanceTimersByTimeAsync(800);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(true);
    expect(p.host.calls.at(-1)).toEqual({ cmd: 'shell:window.setSize', args: { width: 672, height: 6 } });

    enter(p, 140); // a move inside the ghost bar
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(false);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.calls.at(-2)).toEqual({ cmd: 'shell:window.setSize', args: { width: 672, height: 120 } });

    // A move before the fade stops the timers, as entering does.
    p.c.armAutoHide();
    enter(p, 150);
    expect(vi.getTimerCount()).toBe(0);
  });

  it("fades on the host's leave; the web view's moves at the spot it left from keep it faded", async () => {
    // XWayland: the web view never sees the pointer go; the host does, and
    // the view may still report the pointer where it was over the banner.
    const p = await openPage();
    enter(p, 100);
    await vi.advanceTimersByTimeAsync(0);
    (window as unknown as { __veltoHostEvent: (name: string) => void }).__veltoHostEvent('pointer-left');
    enter(p, 100);
    await vi.advanceTimersByTimeAsync(800);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(true);
    expect(p.host.calls.at(-1)).toEqual({ cmd: 'shell:window.setSize', args: { width: 672, height: 6 } });

    enter(p, 120); // the pointer back, on the ghost bar
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(false);
  });

  it('shrinks to a taller ghost bar where the desktop holds the window below the top edge', async () => {
    // GNOME keeps the window under its top bar: a pointer pushed to the top
    // edge only passes the ghost bar on its way.
    const p = await openPage();
    p.host.on('shell:window.outerPosition', () => ({ x: 624, y: 32 }));
    enter(p);
    leave(p);
    await vi.advanceTimersByTimeAsync(800);
    expect(p.host.calls.at(-1)).toEqual({ cmd: 'shell:window.setSize', args: { width: 672, height: 32 } });
  });

  it('a return before the fade stops both timers', async () => {
    const p = await openPage();
    enter(p);
    leave(p);
    expect(vi.getTimerCount()).toBe(1);
    enter(p);
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(2000);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(false);
  });

  it.each([
    ['pinned', { pinned: true }, () => {}],
    ['auto-hide off', { auto_hide: false }, () => {}],
    ['settings open', {}, (p: Page) => (p.c.page.settingsOpen = true)],
    ['list open', {}, (p: Page) => (p.c.page.listOpen = true)],
    ['info open', {}, (p: Page) => p.el('info-view').classList.remove('view-closed')],
  ])('stays when %s', async (_, overrides, arrange) => {
    const p = await openPage(overrides);
    arrange(p);
    enter(p);
    leave(p);
    expect(vi.getTimerCount()).toBe(0);
  });

  it('fades at once with a delay of 0', async () => {
    const p = await openPage({ autohide_delay: 0 });
    enter(p);
    leave(p);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.el('banner-view').classList.contains('banner-faded')).toBe(true);
  });

  it('closes the menus as the banner fades', async () => {
    const p = await openPage();
    const closeMenus = vi.fn();
    p.c.registerViews({ closeMenus });
    enter(p);
    leave(p);
    await vi.advanceTimersByTimeAsync(500);
    expect(closeMenus).toHaveBeenCalledTimes(1);
  });
});

describe('auto-scroll', () => {
  const steps = (p: Page) => p.host.names().filter((n) => n === 'cmd_navigate_task').length;

  it.each([
    [0.5, 's', 500],
    [2, 's', 2000],
    [1.5, 'min', 90_000],
  ])('ticks every %s %s', async (value, unit, period) => {
    const p = await openPage({ autoscroll_value: value, autoscroll_unit: unit, auto_hide: false });
    click(p, 'btn-autoscroll');
    expect(p.el('btn-autoscroll').textContent).toBe('⏸');
    await vi.advanceTimersByTimeAsync(period - 1);
    expect(steps(p)).toBe(0);
    await vi.advanceTimersByTimeAsync(1);
    expect(steps(p)).toBe(1);
    click(p, 'btn-autoscroll');
    expect(p.el('btn-autoscroll').textContent).toBe('▶');
    await vi.advanceTimersByTimeAsync(400); // the last step's roll finishes
    expect(vi.getTimerCount()).toBe(0);
    await vi.advanceTimersByTimeAsync(period * 3);
    expect(steps(p)).toBe(1);
  });

  it('auto-pins while running and unpins when stopped', async () => {
    const p = await openPage({ autoscroll_value: 2 });
    click(p, 'btn-autoscroll');
    expect(p.el('btn-hide').textContent).toBe('👁');
    expect(p.el('btn-hide').title).toBe('Unpin');
    expect(p.c.page.autoPinned).toBe(true);
    click(p, 'btn-autoscroll');
    expect(p.el('btn-hide').textContent).toBe('📌');
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.calls.filter((c) => c.cmd === 'cmd_update_setting').map((c) => c.args.value)).toEqual(['true', 'false']);
    expect(p.c.page.state?.pinned).toBe(false);
  });

  it('pinning by hand while running keeps the pin when auto-scroll stops', async () => {
    const p = await openPage({ autoscroll_value: 2 });
    click(p, 'btn-autoscroll'); // auto-pinned
    click(p, 'btn-hide'); // unpin by hand
    click(p, 'btn-hide'); // pin by hand
    click(p, 'btn-autoscroll');
    await vi.advanceTimersByTimeAsync(0);
    expect(p.c.page.state?.pinned).toBe(true);
    expect(p.el('btn-hide').textContent).toBe('👁');
  });

  it('skips ticks while a view is open or a step is running', async () => {
    const p = await openPage({ autoscroll_value: 1, auto_hide: false });
    click(p, 'btn-autoscroll');
    p.c.page.listOpen = true;
    await vi.advanceTimersByTimeAsync(3000);
    expect(steps(p)).toBe(0);
    p.c.page.listOpen = false;
    p.c.page.busy = true;
    await vi.advanceTimersByTimeAsync(3000);
    expect(steps(p)).toBe(0);
    p.c.page.busy = false;
    await vi.advanceTimersByTimeAsync(1000);
    expect(steps(p)).toBe(1);
    click(p, 'btn-autoscroll');
  });

  it('restarts a running timer with the new cadence', async () => {
    const p = await openPage({ autoscroll_value: 5, auto_hide: false });
    click(p, 'btn-autoscroll');
    await vi.advanceTimersByTimeAsync(4000);
    p.c.page.autoScrollValue = 1;
    p.c.restartAutoScroll();
    await vi.advanceTimersByTimeAsync(1000);
    expect(steps(p)).toBe(1);
    click(p, 'btn-autoscroll');
  });
});

describe('update button', () => {
  it('turns into "..." and starts the install', async () => {
    const p = await openPage();
    p.el('btn-update').hidden = false;
    click(p, 'btn-update');
    expect(p.el('btn-update').textContent).toBe('...');
    expect(p.el('btn-update').classList.contains('updating')).toBe(true);
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.names()).toEqual(['shell:updater.downloadAndInstall']);
  });

  it('ignores a failed install without a word', async () => {
    const p = await openPage();
    p.host.on('shell:updater.downloadAndInstall', () => {
      throw 'updater: the package signature is not valid';
    });
    p.el('btn-update').hidden = false;
    click(p, 'btn-update');
    await vi.advanceTimersByTimeAsync(0);
    expect(p.host.names()).toEqual(['shell:updater.downloadAndInstall']);
    expect(spy.errors).not.toHaveBeenCalled();
    expect(p.el('btn-update').textContent).toBe('...');
  });
});
