import type { ViewName } from './controller-api';
import { doc, fakeHost, freshPage, section, state, task, useFakeTimersAndErrorSpy } from './testing/fake-host';
import { viewPage } from './testing/view-page';

const heights = (host: ReturnType<typeof fakeHost>) =>
  host.calls.filter((c) => c.cmd === 'shell:window.setSize').map((c) => c.args.height);

const spy = useFakeTimersAndErrorSpy();

const twoTasks = () => doc(section('Today', [task('First', 1), task('Second', 2)]));

describe('start-up', () => {
  it('shows the first walkaround step without a recent or default file, silently', async () => {
    const { c, host, el } = await freshPage(fakeHost());
    await c.start();
    expect(host.names('cmd_')).toEqual(['cmd_get_state', 'cmd_read_document', 'cmd_get_version']);
    expect(c.page.filePath).toBeNull();
    expect(el('current-heading').textContent).toBe('Welcome to Velto');
    expect(el('banner-view').classList.contains('view-closed')).toBe(false);
    expect(host.names('shell:window')).toEqual(['shell:window.setSize', 'shell:window.setPosition', 'shell:window.show']);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.names('shell:updater')).toEqual(['shell:updater.check']);
    expect(spy.errors).not.toHaveBeenCalled(); // the failed update check says nothing
    expect(el('btn-update').hidden).toBe(true);
    expect(document.body.dataset.theme).toBe('dark');
  });

  it('asks for the state, the default document, the version and the displays together', async () => {
    const host = fakeHost();
    let answer = () => {};
    host.on('cmd_get_state', () => new Promise((resolve) => (answer = () => resolve(state()))));
    const { c } = await freshPage(host);
    const given: unknown[] = [];
    c.registerViews({ rebuildDisplayButtons: async (displays) => void given.push(displays) });
    const started = c.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(host.names('cmd_')).toEqual(['cmd_get_state', 'cmd_read_document', 'cmd_get_version']);
    expect(host.names('shell:monitors')).toEqual(['shell:monitors.list']);
    answer();
    await started;
    // One answer serves the display buttons and the window fit.
    expect(host.names('shell:monitors')).toEqual(['shell:monitors.list']);
    expect(given).toEqual([[expect.objectContaining({ width: expect.any(Number) })]]);
    expect(host.names('shell:window')).toEqual(['shell:window.setSize', 'shell:window.setPosition', 'shell:window.show']);
  });

  it('asks the host again for the displays when the shared list failed', async () => {
    const host = fakeHost();
    let failures = 1;
    host.on('shell:monitors.list', () => {
      if (failures-- > 0) throw 'no displays yet';
      return [{ name: 'Main', width: 1920, height: 1080, x: 0, y: 0, scale_factor: 1 }];
    });
    const { c } = await freshPage(host);
    const given: unknown[] = [];
    c.registerViews({ rebuildDisplayButtons: async (displays) => void given.push(displays) });
    await c.start();
    // The buttons' hook reads the list itself; the window fit asks once more.
    expect(given).toEqual([undefined]);
    expect(host.names('shell:monitors')).toEqual(['shell:monitors.list', 'shell:monitors.list']);
    expect(spy.errors).not.toHaveBeenCalled();
    expect(host.names('shell:window')).toEqual(['shell:window.setSize', 'shell:window.setPosition', 'shell:window.show']);
  });

  it('restores the first recent file and watches it', async () => {
    const host = fakeHost({ state: state({ recent_files: ['/home/me/a.md', '/b.md'], current_task: 1 }), document: twoTasks() });
    const { c, el } = await freshPage(host);
    await c.start();
    expect(host.names('cmd_').slice(0, 6)).toEqual([
      'cmd_get_state',
      'cmd_read_document',
      'cmd_get_version',
      'cmd_parse_tasks',
      'cmd_start_watcher',
      'cmd_set_position',
    ]);
    expect(host.calls.find((x) => x.cmd === 'cmd_start_watcher')!.args).toEqual({ filePath: '/home/me/a.md' });
    expect(c.page.filePath).toBe('/home/me/a.md');
    expect(el('task-text').textContent).toBe('First');
    expect(el('task-counter').textContent).toBe('0 / 2');
  });

  it('falls back silently to the default document when the recent file is gone', async () => {
    const host = fakeHost({ state: state({ recent_files: ['/gone.md'] }), document: twoTasks() });
    host.on('cmd_parse_tasks', () => {
      throw "read '/gone.md': No such file or directory";
    });
    const { c, el } = await freshPage(host);
    await c.start();
    expect(c.page.filePath).toBe('');
    expect(el('task-text').textContent).toBe('First');
    expect(spy.errors).not.toHaveBeenCalled();
  });

  it('uses the fallback state and logs when the state cannot be read', async () => {
    const host = fakeHost({ document: twoTasks() });
    host.on('cmd_get_state', () => {
      throw 'lock: poisoned';
    });
    host.on('cmd_get_version', () => {
      throw 'no version';
    });
    const { c, el } = await freshPage(host);
    const footer = el('settings-version-text');
    await c.start();
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', 'lock: poisoned');
    expect(c.page.state).toMatchObject({ theme: 'system', opacity: 70, shortcut_next_task: 'Ctrl+Alt+Shift+N' });
    expect(c.page.filePath).toBeNull();
    expect(el('current-heading').textContent).toBe('Welcome to Velto');
    expect(footer.textContent).toBe('v0.2.1');
  });

  it('shows the version, applies the appearance and offers an available update', async () => {
    const host = fakeHost({ state: state({ theme: 'light', opacity: 85, font_size: 'lg' }) });
    host.on('shell:updater.check', () => ({ version: '1.0.7' }));
    const { c, el } = await freshPage(host);
    const footer = el('settings-version-text');
    await c.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(footer.textContent).toBe('v1.0.6');
    expect(document.body.dataset.theme).toBe('light');
    expect(document.documentElement.style.getPropertyValue('--bg-alpha')).toBe('0.85');
    expect(document.documentElement.style.getPropertyValue('--font-scale')).toBe('1.15');
    expect(el('btn-update').hidden).toBe(false);
  });

  it('calls each registered view hook in start-up order', async () => {
    const { c } = await freshPage(fakeHost(), { banner: false });
    const order: string[] = [];
    c.registerViews({
      setSettingsControls: () => void order.push('controls'),
      rebuildDisplayButtons: async () => void order.push('displays'),
      attachHandlers: () => void order.push('attach'),
      drawBanner: () => void order.push('banner'),
    });
    await c.start();
    expect(order).toEqual(['banner', 'controls', 'displays', 'attach']);
  });
});

describe('navigation', () => {
  async function opened(current_task = 0) {
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: twoTasks() });
    const p = await freshPage(host);
    await p.c.start();
    host.state.current_task = current_task;
    p.c.setState({ ...host.state });
    p.c.redraw();
    host.calls.length = 0;
    return p;
  }

  it('rolls the text out, swaps the task at 200 ms, and rolls it in', async () => {
    const { c, el } = await opened();
    const text = el('task-text');
    c.page.busy = true;
    const done = c.navigate('next');
    await vi.advanceTimersByTimeAsync(0);
    expect(text.classList.contains('roll-out-up')).toBe(true);
    expect(text.textContent).toBe('First');
    await vi.advanceTimersByTimeAsync(200);
    expect(text.textContent).toBe('Second');
    expect([...text.classList]).toContain('roll-in-up');
    await vi.advanceTimersByTimeAsync(200);
    await done;
    expect(text.classList.contains('roll-in-up')).toBe(false);
    expect(c.page.busy).toBe(false);
  });

  it('redraws without a roll when the cursor stays (end of the list)', async () => {
    const { c, el, host } = await opened(1);
    await c.navigate('next');
    expect(host.names()).toEqual(['cmd_navigate_task', 'cmd_get_state']);
    expect(el('task-text').className).toBe('task-text');
  });

  it('takes the host\'s answer at once, so a shortcut mid-roll ticks the task moved to', async () => {
    const { c, el, host, emit } = await opened();
    const done = c.navigate('next');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('task-text').textContent).toBe('First'); // still rolling out
    expect(c.currentTask()?.text).toBe('Second');
    emit('shortcut-next-task');
    await vi.advanceTimersByTimeAsync(1000);
    await done;
    const toggled = host.calls.filter((x) => x.cmd === 'cmd_toggle_task').map((x) => x.args.lineNumber);
    expect(toggled).toEqual([2]);
    expect(host.document.sections[0].tasks.map((t) => t.completed)).toEqual([false, true]);
  });

  it('steps the walkaround with a roll and stops at either end', async () => {
    const { c, el } = await freshPage(fakeHost());
    await c.start();
    for (const [direction, step] of [['prev', 0], ['next', 1], ['next', 2]] as const) {
      const done = c.navigate(direction);
      await vi.advanceTimersByTimeAsync(400);
      await done;
      expect(c.page.walkaroundStep).toBe(step);
    }
    c.page.walkaroundStep = 16;
    const done = c.navigate('next');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('task-text').classList.contains('roll-out-up')).toBe(true);
    await vi.advanceTimersByTimeAsync(400);
    await done;
    expect(c.page.walkaroundStep).toBe(16);
    expect(el('task-counter').textContent).toBe('17 / 17');
  });

  it('re-reads the open file on "file-changed" but not the restored default', async () => {
    const { c, host, emit } = await opened();
    emit('file-changed');
    await vi.advanceTimersByTimeAsync(0);
    expect(host.names()).toEqual(['cmd_parse_tasks']);
    c.page.filePath = '';
    emit('file-changed');
    await vi.advanceTimersByTimeAsync(0);
    expect(host.names()).toEqual(['cmd_parse_tasks']);
  });
});

describe('view switching', () => {
  it('folds the open view, waits 400 ms, refits, then opens the next', async () => {
    const { c, host, el } = await freshPage(fakeHost());
    await c.start();
    host.calls.length = 0;
    await c.toggleView('settings');
    expect(el('settings-view').classList.contains('view-closed')).toBe(false);
    expect(heights(host)).toEqual([420]);

    const switching = c.toggleView('info');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('settings-view').classList.contains('view-closed')).toBe(true);
    expect(c.page.settingsOpen).toBe(false);
    expect(heights(host)).toEqual([420]);
    await vi.advanceTimersByTimeAsync(399);
    expect(el('info-view').classList.contains('view-closed')).toBe(true);
    await vi.advanceTimersByTimeAsync(1);
    await switching;
    expect(heights(host)).toEqual([420, 120, 400]);
    expect(c.infoOpen()).toBe(true);

    const closing = c.toggleView('info');
    await vi.advanceTimersByTimeAsync(400);
    await closing;
    expect(heights(host)).toEqual([420, 120, 400, 120]);
  });

  it.each(['settings', 'list', 'info'] as const)('a folded view is inert; %s open is not, and is again once closed', async (view) => {
    const p = await viewPage(fakeHost({ document: twoTasks() }));
    const ids = { banner: 'banner-view', settings: 'settings-view', list: 'expanded-view', info: 'info-view' };
    const inert = () => Object.entries(ids).filter(([, id]) => p.el(id).hasAttribute('inert')).map(([name]) => name);
    expect(inert()).toEqual(['settings', 'list', 'info']);
    await p.c.toggleView(view);
    expect(inert()).toEqual(['settings', 'list', 'info'].filter((v) => v !== view));
    const closing = p.c.toggleView(view);
    expect(inert()).toEqual(['settings', 'list', 'info']);
    await vi.advanceTimersByTimeAsync(400);
    await closing;
  });

  describe('two clicks in quick succession, from an open list', () => {
    const VIEW: Record<ViewName, string> = { settings: 'settings-view', list: 'expanded-view', info: 'info-view' };
    const BUTTON: Record<ViewName, string> = { settings: 'btn-settings', list: 'btn-expand', info: 'btn-info' };
    const HEIGHT: Record<ViewName | 'none', number> = { none: 120, settings: 420, list: 500, info: 400 };
    const GAPS = [0, 1, 150, 399, 400, 401, 450, 800, 1200];

    async function clickTwice(first: ViewName, second: ViewName, gap: number) {
      const p = await viewPage(fakeHost({ document: twoTasks() }));
      await p.c.toggleView('list');
      p.el(BUTTON[first]).click();
      await vi.advanceTimersByTimeAsync(gap);
      p.el(BUTTON[second]).click();
      await vi.advanceTimersByTimeAsync(2000);
      const open = (Object.keys(VIEW) as ViewName[]).filter((v) => !p.el(VIEW[v]).classList.contains('view-closed'));
      const flags = { settings: p.c.page.settingsOpen, list: p.c.page.listOpen, info: p.c.infoOpen() };
      return { open, flags, height: heights(p.host).at(-1) };
    }

    const pairs: [ViewName, ViewName][] = [
      ['settings', 'list'],
      ['list', 'settings'],
      ['info', 'list'],
      ['settings', 'info'],
    ];
    it.each(pairs.flatMap(([a, b]) => GAPS.map((gap) => [a, b, gap] as const)))(
      '%s, then %s %i ms later: only the second is open',
      async (first, second, gap) => {
        const { open, flags, height } = await clickTwice(first, second, gap);
        expect(open).toEqual([second]);
        expect(flags).toEqual({ settings: second === 'settings', list: second === 'list', info: second === 'info' });
        expect(height).toBe(HEIGHT[second]);
      },
    );

    it.each((['settings', 'list', 'info'] as const).flatMap((v) => GAPS.map((gap) => [v, gap] as const)))(
      '%s twice, %i ms apart: at most one view, and the window fits it',
      async (view, gap) => {
        const { open, flags, height } = await clickTwice(view, view, gap);
        expect(open.length).toBeLessThanOrEqual(1);
        expect(flags).toEqual({ settings: open[0] === 'settings', list: open[0] === 'list', info: open[0] === 'info' });
        expect(height).toBe(HEIGHT[open[0] ?? 'none']);
      },
    );
  });

  it('ends multi-select only when the list closes by its own toggle', async () => {
    const { c } = await freshPage(fakeHost());
    await c.start();
    const drawn = vi.fn();
    c.registerViews({ drawList: drawn });
    await c.toggleView('list');
    expect(drawn).toHaveBeenCalledTimes(1);
    c.page.multiSelect = true;
    c.page.selection.add(4);
    const toSettings = c.toggleView('settings');
    await vi.advanceTimersByTimeAsync(400);
    await toSettings;
    expect(c.page.multiSelect).toBe(true);
    const toList = c.toggleView('list');
    await vi.advanceTimersByTimeAsync(400);
    await toList;
    const closing = c.toggleView('list');
    expect(c.page.multiSelect).toBe(false);
    expect(c.page.selection.size).toBe(0);
    await vi.advanceTimersByTimeAsync(400);
    await closing;
    expect(c.page.listOpen).toBe(false);
  });

  it('places the window on the clamped display at the chosen position', async () => {
    const host = fakeHost({ state: state({ monitor_index: 5, banner_width_pct: 50, banner_position: 'top-right' }) });
    host.on('shell:monitors.list', () => [
      { name: 'a', width: 1920, height: 1080, x: 0, y: 0, scale_factor: 1 },
      { name: 'b', width: 2560, height: 1440, x: 1920, y: 0, scale_factor: 2 },
    ]);
    const { c } = await freshPage(host);
    await c.start();
    host.calls.length = 0;
    await c.windowFit();
    await c.windowFit('top-left');
    expect(host.calls.map((x) => [x.cmd, x.args])).toEqual([
      ['shell:monitors.list', {}],
      ['shell:window.setSize', { width: 1280, height: 240 }],
      ['shell:window.setPosition', { x: 1920 + 1280, y: 0 }],
      ['shell:monitors.list', {}],
      ['shell:window.setSize', { width: 1280, height: 240 }],
      ['shell:window.setPosition', { x: 1920, y: 0 }],
    ]);
  });

  it('uses the window\'s display when the list is empty, and logs a failed fit', async () => {
    const host = fakeHost();
    host.on('shell:monitors.list', () => []);
    const { c } = await freshPage(host);
    await c.start();
    host.on('shell:window.setSize', () => {
      throw 'window: gone';
    });
    await c.windowFit();
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', 'window: gone');
  });
});

describe('loading a file', () => {
  const emptyFirst = () => doc(section('Intro', [], 0), section('Tasks', [task('One', 3)], 2));

  it.each([
    [
      'open',
      ['shell:dialog.open', 'cmd_parse_tasks', 'cmd_get_state', 'cmd_set_position', 'cmd_push_recent_file', 'cmd_start_watcher'],
    ],
    [
      'new',
      ['shell:dialog.save', 'cmd_create_file', 'cmd_get_state', 'cmd_set_position', 'cmd_push_recent_file', 'cmd_start_watcher'],
    ],
  ] as const)('%s: asks, reads, positions, then records and watches', async (flow, order) => {
    const host = fakeHost({ document: twoTasks() });
    host.on('shell:dialog.open', () => '/picked.txt');
    host.on('shell:dialog.save', () => '/new.md');
    const { c, el } = await freshPage(host);
    await c.start();
    c.page.multiSelect = true;
    c.page.selection.add(3);
    host.calls.length = 0;
    await c.loadFile(flow);
    await vi.advanceTimersByTimeAsync(0);
    expect(host.names()).toEqual(order);
    expect(host.calls[0].args.filters).toEqual(
      flow === 'open' ? [{ name: 'Task files', extensions: ['txt', 'md'] }] : [{ name: 'Markdown', extensions: ['md'] }],
    );
    expect(c.page.filePath).toBe(flow === 'open' ? '/picked.txt' : '/new.md');
    expect(c.page.multiSelect).toBe(false);
    expect(c.page.selection.size).toBe(0);
    expect(el('task-text').textContent).toBe('First');
  });

  it.each(['open', 'new'] as const)('%s: a cancelled dialog changes nothing', async (flow) => {
    const { c, host } = await freshPage(fakeHost());
    await c.start();
    host.calls.length = 0;
    await c.loadFile(flow);
    expect(host.names('cmd_')).toEqual([]);
    expect(c.page.filePath).toBeNull();
  });

  it.each(['open', 'recent'] as const)('%s: a file that cannot be read leaves the open file in place', async (flow) => {
    const host = fakeHost({ state: state({ recent_files: ['/old.md'] }), document: twoTasks() });
    host.on('shell:dialog.open', () => '/broken.md');
    const { c } = await freshPage(host);
    await c.start();
    host.on('cmd_parse_tasks', () => {
      throw "read '/broken.md': invalid UTF-8";
    });
    await c.loadFile(flow, '/broken.md');
    // The old document's line numbers must never be sent with the new path.
    expect(c.page.filePath).toBe('/old.md');
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', "read '/broken.md': invalid UTF-8");
  });

  it('new: a failed creation leaves the file path as it was', async () => {
    const host = fakeHost();
    host.on('shell:dialog.save', () => '/ro/new.md');
    host.on('cmd_create_file', () => {
      throw "write '/ro/new.md': Permission denied";
    });
    const { c } = await freshPage(host);
    await c.start();
    await c.loadFile('new');
    expect(c.page.filePath).toBeNull();
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', "write '/ro/new.md': Permission denied");
  });

  it('a file handed over from outside: the banner comes out and opens it as the open flow does', async () => {
    const host = fakeHost({ state: state({ recent_files: ['/old.md'] }), document: twoTasks() });
    const { c, el, emit } = await freshPage(host);
    await c.start();
    el('banner-view').classList.add('banner-faded');
    host.calls.length = 0;
    // The host has put the file first in the recent files.
    host.state = { ...host.state, recent_files: ['/handed.md', '/old.md'] };
    emit('open-file');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    expect(host.names('cmd_')).toEqual([
      'cmd_get_state',
      'cmd_parse_tasks',
      'cmd_get_state',
      'cmd_set_position',
      'cmd_push_recent_file',
      'cmd_start_watcher',
    ]);
    expect(host.calls.find((x) => x.cmd === 'cmd_start_watcher')!.args).toEqual({ filePath: '/handed.md' });
    expect(c.page.filePath).toBe('/handed.md');
  });

  it('recent: awaits the push, keeps the watcher, and steps past an empty first section', async () => {
    const host = fakeHost({ document: emptyFirst() });
    const { c, el } = await freshPage(host);
    await c.start();
    host.calls.length = 0;
    await c.loadFile('recent', '/r.md');
    expect(host.names()).toEqual([
      'cmd_parse_tasks',
      'cmd_push_recent_file',
      'cmd_set_position',
      'cmd_navigate_task',
      'cmd_get_state',
    ]);
    expect(host.calls[3].args).toEqual({ filePath: '/r.md', direction: 'first' });
    expect(el('task-text').textContent).toBe('One');
  });
});

describe('actions', () => {
  it('global shortcut: wakes a faded banner, steps past a done action task without reopening it, hides again', async () => {
    const d = doc(section('S', [task('Done one', 1, { completed: true }), task('Next', 2)]));
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: d });
    const { c, el, emit } = await freshPage(host);
    await c.start();
    el('banner-view').classList.add('banner-faded');
    host.calls.length = 0;
    emit('shortcut-next-task');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    await vi.advanceTimersByTimeAsync(400);
    // Pressed blind, the key must never un-tick the user's record.
    expect(host.names('cmd_')).toEqual(['cmd_navigate_task', 'cmd_get_state']);
    expect(host.document.sections[0].tasks[0].completed).toBe(true);
    expect(el('task-text').textContent).toBe('Next');
    // auto-hide armed with the 0.5 s delay
    await vi.advanceTimersByTimeAsync(500);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(true);
  });

  it('show and hide actions: out of the ghost bar for the auto-hide delay, into it at once', async () => {
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: twoTasks() });
    const { c, el, emit } = await freshPage(host);
    await c.start();
    el('banner-view').classList.add('banner-faded');
    host.calls.length = 0;
    emit('app-show');
    await vi.advanceTimersByTimeAsync(0);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    expect(heights(host)).toEqual([120]);
    expect(host.names('cmd_')).toEqual([]); // showing ticks nothing
    await vi.advanceTimersByTimeAsync(450);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    await vi.advanceTimersByTimeAsync(50 + 300);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(true);
    expect(heights(host)).toEqual([120, 6]);

    // Hide needs no auto-hide: a pinned banner goes too, at once.
    c.page.state!.pinned = true;
    emit('app-show');
    await vi.advanceTimersByTimeAsync(1000);
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    emit('app-hide');
    expect(el('banner-view').classList.contains('banner-faded')).toBe(true);
    await vi.advanceTimersByTimeAsync(300);
    expect(heights(host).at(-1)).toBe(6);
  });

  // `velto --next-task` then at once `velto --hide`: the hide may land
  // anywhere in the step (waking from the ghost bar, the toggle, the roll).
  // However they interleave, the banner ends faded in the ghost bar, pinned
  // or not, and a host that is slow to resize changes nothing. Where the
  // desktop holds the window below the top edge (GNOME), the bar is the taller one.
  it.each([
    [false, 0, 6],
    [true, 0, 6],
    [false, 32, 32],
  ])('a hide during a shortcut step ends in the ghost bar (pinned: %s, window at y=%i)', async (pinned, windowY, ghost) => {
    for (const fadedAtStart of [false, true])
      for (const resizeMs of [0, 350])
        for (const hideAfter of [0, 1, 100, 200, 250, 399, 450, 700]) {
          const host = fakeHost({ state: state({ recent_files: ['/t.md'], pinned }), document: twoTasks() });
          host.on('shell:window.outerPosition', () => ({ x: 624, y: windowY }));
          const { c, el, emit } = await freshPage(host);
          await c.start();
          if (fadedAtStart) {
            c.hideBanner();
            await vi.advanceTimersByTimeAsync(1000);
          }
          host.on('shell:window.setSize', () => new Promise((done) => setTimeout(() => done(null), resizeMs)));
          emit('shortcut-next-task');
          await vi.advanceTimersByTimeAsync(hideAfter);
          emit('app-hide');
          await vi.advanceTimersByTimeAsync(3000);
          const where = `faded at start: ${fadedAtStart}, resize ${resizeMs} ms, hide after ${hideAfter} ms`;
          expect(el('banner-view').classList.contains('banner-faded'), where).toBe(true);
          expect(heights(host).at(-1), where).toBe(ghost);
        }
  }, 60_000);

  it('a window fit while faded keeps the ghost bar the desktop needs', async () => {
    for (const [windowY, ghost] of [
      [0, 6],
      [32, 32],
    ]) {
      const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: twoTasks() });
      host.on('shell:window.outerPosition', () => ({ x: 624, y: windowY }));
      const { c } = await freshPage(host);
      await c.start();
      c.hideBanner();
      await vi.advanceTimersByTimeAsync(1000);
      await c.windowFit();
      expect(heights(host).at(-1), `window at y=${windowY}`).toBe(ghost);
    }
  });

  it('global shortcut: does nothing without a document and skips the toggle for a bullet', async () => {
    const { c, host, emit } = await freshPage(fakeHost());
    await c.start();
    host.calls.length = 0;
    emit('shortcut-next-task');
    await vi.advanceTimersByTimeAsync(1000);
    expect(host.names('cmd_')).toEqual([]);

    const d = doc(section('S', [task('Note', 1, { display_mode: 'bullet' }), task('Next', 2)]));
    const h2 = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: d });
    const p = await freshPage(h2);
    await p.c.start();
    h2.calls.length = 0;
    p.emit('shortcut-next-task');
    await vi.advanceTimersByTimeAsync(400);
    expect(h2.names('cmd_')).toEqual(['cmd_navigate_task', 'cmd_get_state']);
  });

  it.each([
    ['at once', [0, 0]],
    ['while the first one talks to the host', [0, 120]],
    ['while the first one rolls', [0, 450]],
    ['three in a row', [0, 60, 60]],
  ])('global shortcut: presses %s tick one task each, in turn', async (_, gaps) => {
    const d = doc(section('S', [task('One', 1), task('Two', 2), task('Three', 3), task('Four', 4)]));
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: d });
    const { c, emit } = await freshPage(host);
    await c.start();
    // Every command takes a while, as it does when the host writes the file.
    for (const cmd of ['cmd_toggle_task', 'cmd_navigate_task', 'cmd_get_state']) {
      const answer = host.handlers[cmd];
      host.on(cmd, (a) => new Promise((resolve) => setTimeout(() => resolve(answer(a)), 40)));
    }
    host.calls.length = 0;
    for (const gap of gaps) {
      await vi.advanceTimersByTimeAsync(gap);
      emit('shortcut-next-task');
    }
    await vi.advanceTimersByTimeAsync(2000);
    const toggled = host.calls.filter((x) => x.cmd === 'cmd_toggle_task').map((x) => x.args.lineNumber);
    expect(toggled).toEqual([1, 2, 3, 4].slice(0, gaps.length));
    // One press's calls never interleave with the next one's.
    const onePress = ['cmd_toggle_task', 'cmd_get_state', 'cmd_navigate_task', 'cmd_get_state'];
    expect(host.names('cmd_')).toEqual(gaps.flatMap(() => onePress));
    expect(host.document.sections[0].tasks.map((t) => t.completed)).toEqual([1, 2, 3, 4].map((n) => n <= gaps.length));
    expect(c.page.state!.current_task).toBe(gaps.length);
  });

  it.each([
    ['/notes/t.md', ['open_file_natively'], '/notes/t.md'],
    ['', ['cmd_get_tutorial_path', 'open_file_natively'], '/usr/share/velto/USER_GUIDE.md'],
    [null, ['cmd_get_tutorial_path', 'open_file_natively'], '/usr/share/velto/USER_GUIDE.md'],
  ])('edit in editor with file path %j', async (path, order, opened) => {
    const { c, host } = await freshPage(fakeHost());
    c.page.filePath = path;
    await c.editInEditor();
    expect(host.names()).toEqual(order);
    expect(host.calls.at(-1)!.args).toEqual({ filePath: opened });
  });

  it('takes over a click on an inline link in the banner', async () => {
    const d = doc(section('S', [task('read [guide](https://example.com/g) first', 1)]));
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: d });
    const { c, el } = await freshPage(host);
    await c.start();
    const seen = vi.fn();
    el('banner-view').addEventListener('click', seen);
    const link = el('task-text').querySelector('.link-inline') as HTMLElement;
    const click = new MouseEvent('click', { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    await vi.advanceTimersByTimeAsync(0);
    expect(click.defaultPrevented).toBe(true);
    expect(seen).not.toHaveBeenCalled();
    // The task file goes along, for a path relative to it.
    expect(host.calls.at(-1)).toEqual({
      cmd: 'open_file_natively',
      args: { filePath: 'https://example.com/g', relativeTo: '/t.md' },
    });
  });

  it.each([
    ['https://example.com/g', null],
    ['mailto:ann@example.com', null],
    ['file:///home/ann/n.md', null],
    ['~/notes.md', null],
    ['../plans/week.md', null],
    ['javascript:alert(1', 'javascript'],
    ['JavaScript:alert(1)', 'javascript'],
    ['steam://run/1', 'steam'],
  ])('an inline link to %s is opened unless its scheme is refused (%s)', async (url, refused) => {
    const d = doc(section('S', [task(`see [it](${url}) now`, 1)]));
    const host = fakeHost({ state: state({ recent_files: ['/t.md'] }), document: d });
    const { c, el } = await freshPage(host);
    await c.start();
    host.calls.length = 0;
    (el('task-text').querySelector('.link-inline') as HTMLElement).click();
    await vi.advanceTimersByTimeAsync(0);
    if (refused === null) {
      expect(host.calls).toEqual([{ cmd: 'open_file_natively', args: { filePath: url, relativeTo: '/t.md' } }]);
    } else {
      expect(host.calls).toEqual([]);
      expect(spy.errors).toHaveBeenCalledTimes(1);
      expect(spy.errors).toHaveBeenCalledWith(
        '[lumen-strip]',
        `link not opened: its scheme '${refused}' is none of http, https, mailto or file`,
      );
    }
  });

  it('quit closes the window and logs a failure', async () => {
    const host = fakeHost();
    const { c } = await freshPage(host);
    await c.quit();
    expect(host.names()).toEqual(['shell:window.close']);
    host.on('shell:window.close', () => {
      throw 'no window';
    });
    await c.quit();
    expect(spy.errors).toHaveBeenCalledWith('[lumen-strip]', 'no window');
  });
});
