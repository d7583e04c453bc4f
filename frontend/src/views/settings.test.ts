import { DISPLAY, fakeHost, state } from '../testing/fake-host';
import { key, settle, viewPage } from '../testing/view-page';
import { acceleratorFor } from './recorder';
import { wheelStepper } from './stepper';

const el = (id: string) => document.getElementById(id) as HTMLElement;
const active = (track: string) =>
  [...el(track).querySelectorAll<HTMLElement>('.segment-btn.active')].map((b) => b.dataset.value);
const button = (track: string, value: string) =>
  el(track).querySelector<HTMLElement>(`.segment-btn[data-value="${value}"]`)!;
const step = (stepper: string, dir: 1 | -1) =>
  el(stepper).querySelector<HTMLElement>(`.stepper-btn[data-dir="${dir}"]`)!.click();
const wheel = (target: HTMLElement, deltaY: number, deltaMode = 0) => {
  const e = new WheelEvent('wheel', { deltaY, deltaMode, bubbles: true, cancelable: true });
  target.dispatchEvent(e);
  return e;
};

async function settings(overrides: Parameters<typeof state>[0] = {}) {
  const host = fakeHost({ state: state(overrides) });
  const p = await viewPage(host);
  host.calls.length = 0;
  const sent = () => host.calls.filter((c) => c.cmd === 'cmd_update_setting').map((c) => [c.args.key, c.args.value]);
  return { ...p, sent };
}

describe('setting the controls from the state', () => {
  it('marks every track and fills the steppers and fields', async () => {
    await settings({ banner_position: 'top-right', font_size: 'lg', theme: 'system', autohide_delay: 2, autoscroll_unit: 'min', autoscroll_value: 1.5, opacity: 85, banner_width_pct: 40, edit_task_mode: 'full', show_counter: false, shortcut_next_task: 'Ctrl+Alt+K' });
    expect(['track-position', 'track-font-size', 'track-theme', 'track-delay', 'track-autoscroll-unit', 'track-edit-mode', 'track-monitor'].map(active)).toEqual([
      ['top-right'], ['lg'], ['system'], ['2'], ['min'], ['full'], ['0'],
    ]);
    expect(['width-val', 'opacity-val', 'autoscroll-val', 'shortcut-next-task'].map((id) => el(id).textContent)).toEqual(['40%', '85%', '1.5', 'Ctrl+Alt+K']);
    expect((el('toggle-counter') as HTMLInputElement).checked).toBe(false);
    expect(el('opacity-val').getAttribute('aria-valuenow')).toBe('85');
    expect(el('track-theme').getAttribute('role')).toBe('radiogroup');
    expect(button('track-theme', 'system').getAttribute('aria-checked')).toBe('true');
    expect(button('track-theme', 'dark').getAttribute('aria-checked')).toBe('false');
    expect(el('settings-version-text').textContent).toBe('v1.0.6');
  });

  it('marks no delay for a stored delay off the choices', async () => {
    await settings({ autohide_delay: 1.5 });
    expect(active('track-delay')).toEqual([]);
  });

  it('rebuilds the display buttons on every opening', async () => {
    const p = await settings({ monitor_index: 1 });
    expect([...el('track-monitor').children].map((b) => b.textContent)).toEqual(['1']);
    p.host.on('shell:monitors.list', () => [DISPLAY, { ...DISPLAY, name: '', x: 1920 }]);
    await p.c.toggleView('settings');
    const buttons = [...el('track-monitor').querySelectorAll<HTMLElement>('.segment-btn')];
    expect(buttons.map((b) => [b.textContent, b.dataset.value, b.title])).toEqual([
      ['1', '0', 'DP-1'],
      ['2', '1', 'Display 2'],
    ]);
    expect(active('track-monitor')).toEqual(['1']);
  });
});

describe('segmented tracks', () => {
  it.each([
    ['track-position', 'top-left', 'banner_position', 'banner_position', 'top-left'],
    ['track-font-size', 'sm', 'font_size', 'font_size', 'sm'],
    ['track-theme', 'light', 'theme', 'theme', 'light'],
    ['track-delay', '0', 'autohide_delay', 'autohide_delay', 0],
    ['track-autoscroll-unit', 'min', 'autoscroll_unit', 'autoscroll_unit', 'min'],
    ['track-edit-mode', 'full', 'edit_task_mode', 'edit_task_mode', 'full'],
    ['track-monitor', '0', 'monitor_index', 'monitor_index', 0],
  ] as const)('%s %s sends %s and writes the state first', async (track, value, key, field, local) => {
    const p = await settings();
    p.host.on('cmd_update_setting', () => {
      throw 'bad value'; // the local value must stand without the answer
    });
    button(track, value).click();
    await settle();
    expect(active(track)).toEqual([value]);
    expect(p.sent()).toEqual([[key, value]]);
    expect((p.c.page.state as any)[field]).toBe(local);
  });

  it('applies theme and font size at once', async () => {
    await settings();
    button('track-theme', 'light').click();
    button('track-font-size', 'lg').click();
    expect(document.body.dataset.theme).toBe('light');
    expect(document.documentElement.style.getPropertyValue('--font-scale')).toBe('1.15');
  });

  it('moves the window for a position', async () => {
    const p = await settings();
    button('track-position', 'top-left').click();
    await settle();
    expect(p.host.calls.find((c) => c.cmd === 'shell:window.setPosition')!.args).toEqual({ x: 0, y: 0 });
  });
});

describe('steppers', () => {
  it.each([
    // stepper, starting state, clicks, shown, sent values
    ['stepper-width', { banner_width_pct: 35 }, [1, 1], '55%', [['banner_width_pct', '45'], ['banner_width_pct', '55']]],
    ['stepper-width', { banner_width_pct: 100 }, [1], '100%', [['banner_width_pct', '100']]],
    ['stepper-width', { banner_width_pct: 10 }, [-1], '10%', [['banner_width_pct', '10']]],
    ['stepper-opacity', { opacity: 70 }, [-1], '65%', [['opacity', '65']]],
    ['stepper-opacity', { opacity: 100 }, [1], '100%', [['opacity', '100']]],
    ['stepper-autoscroll', { autoscroll_value: 0.5 }, [1, 1], '1.5', [['autoscroll_value', '1'], ['autoscroll_value', '1.5']]],
    ['stepper-autoscroll', { autoscroll_value: 5 }, [1], '5.0', []],
    ['stepper-autoscroll', { autoscroll_value: 0.5 }, [-1], '0.5', []],
  ] as const)('%s from %j by %j shows %s', async (stepper, start, clicks, shown, sent) => {
    const p = await settings(start);
    for (const dir of clicks) step(stepper, dir);
    await settle();
    expect(el(stepper).querySelector('.stepper-value')!.textContent).toBe(shown);
    expect(p.sent()).toEqual(sent);
  });

  it('a focused value steps with the arrow keys', async () => {
    const p = await settings({ opacity: 50 });
    key(el('opacity-val'), 'ArrowUp');
    key(el('opacity-val'), 'ArrowUp');
    key(el('opacity-val'), 'ArrowDown');
    key(el('opacity-val'), 'Enter');
    await settle();
    expect(el('opacity-val').getAttribute('aria-valuenow')).toBe('55');
    expect(p.sent().map((s) => s[1])).toEqual(['55', '60', '55']);
  });

  it('width follows in the window at once', async () => {
    const p = await settings({ banner_width_pct: 40 });
    step('stepper-width', 1);
    await settle();
    expect(p.host.calls.find((c) => c.cmd === 'shell:window.setSize')!.args.width).toBe(960);
    expect([p.c.page.widthPct, p.c.page.state!.banner_width_pct]).toEqual([50, 50]);
  });

  it('opacity shows at once but waits for the answer to change the state', async () => {
    const p = await settings({ opacity: 70 });
    p.host.on('cmd_update_setting', () => new Promise(() => {}));
    step('stepper-opacity', 1);
    expect(document.documentElement.style.getPropertyValue('--bg-alpha')).toBe('0.75');
    expect(p.c.page.state!.opacity).toBe(70);
  });

  it('a cadence change restarts a running auto-scroll with the new period', async () => {
    vi.useFakeTimers();
    try {
      const p = await settings({ autoscroll_unit: 'min', autoscroll_value: 1 });
      p.c.page.state!.pinned = true;
      p.c.page.filePath = '';
      p.c.toggleAutoScroll();
      step('stepper-autoscroll', 1);
      await settle();
      p.host.calls.length = 0;
      await vi.advanceTimersByTimeAsync(89_999);
      expect(p.host.names('cmd_navigate')).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      expect(p.host.names('cmd_navigate')).toEqual(['cmd_navigate_task']);
      p.c.toggleAutoScroll();
    } finally {
      vi.useRealTimers();
    }
  });

  describe('the wheel', () => {
    beforeEach(() => vi.useFakeTimers());
    afterEach(() => vi.useRealTimers());

    it('steps at once for 40 px or more, and at most every 150 ms for less', () => {
      const steps = wheelStepper();
      const e = (deltaY: number, deltaMode = 0) => new WheelEvent('wheel', { deltaY, deltaMode });
      expect([steps(e(-100)), steps(e(100)), steps(e(40)), steps(e(3, 1))]).toEqual([1, -1, -1, -1]); // 3 lines = 48 px
      expect([steps(e(-5)), steps(e(-5))]).toEqual([1, 0]);
      vi.advanceTimersByTime(149);
      expect(steps(e(-5))).toBe(0);
      vi.advanceTimersByTime(1);
      expect([steps(e(-39)), steps(e(-39)), steps(e(-40))]).toEqual([1, 0, 1]);
      expect(steps(e(0))).toBe(0);
    });

    it('moves the stepper without scrolling the page', async () => {
      const p = await settings({ opacity: 10 });
      const down = wheel(el('stepper-opacity'), 120);
      expect(down.defaultPrevented).toBe(true);
      expect(el('opacity-val').textContent).toBe('10%');
      wheel(el('stepper-opacity'), -120);
      expect(el('opacity-val').textContent).toBe('15%');
      await settle();
      expect(p.sent()).toEqual([['opacity', '10'], ['opacity', '15']]);
    });
  });
});

describe('the counter box', () => {
  it('redraws the counter at once and sends the value', async () => {
    const p = await settings({ show_counter: true });
    const box = el('toggle-counter') as HTMLInputElement;
    box.checked = false;
    box.dispatchEvent(new Event('change'));
    expect(p.c.page.state!.show_counter).toBe(false);
    await settle();
    expect(p.sent()).toEqual([['show_counter', 'false']]);
  });
});

describe('recording the shortcut', () => {
  const none = { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false };
  it.each([
    [{ key: 'A', shiftKey: true }, 'Shift+A'],
    [{ key: 'n', ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }, 'Ctrl+Alt+Shift+Meta+N'],
    [{ key: 'N', shiftKey: true, altKey: true, ctrlKey: true }, 'Ctrl+Alt+Shift+N'],
    [{ key: ' ', ctrlKey: true }, 'Ctrl+Space'],
    [{ key: 'arrowUp', metaKey: true }, 'Meta+ArrowUp'],
    [{ key: 'F5', altKey: true }, 'Alt+F5'],
    [{ key: 'é', altKey: true }, 'Alt+É'],
    // not yet: modifiers alone, or a key without a modifier
    [{ key: 'Alt', ctrlKey: true, altKey: true }, null],
    [{ key: 'Shift', ctrlKey: true, altKey: true, shiftKey: true }, null],
    [{ key: 'Control', ctrlKey: true }, null],
    [{ key: 'x' }, null],
    [{ key: 'F5' }, null],
  ])('%j → %s', (press, accelerator) => {
    expect(acceleratorFor({ ...none, ...press })).toBe(accelerator);
  });

  async function recording() {
    const p = await settings({ shortcut_next_task: 'Ctrl+Alt+Shift+N' });
    p.host.on('cmd_register_shortcuts', () => null);
    el('btn-record-next-task').click();
    return p;
  }

  it('captures ahead of the page, waits for two parts, then saves and registers', async () => {
    const p = await recording();
    expect([el('shortcut-next-task').textContent, el('btn-record-next-task').textContent]).toEqual(['Press keys...', 'Cancel']);
    expect(el('shortcut-next-task').classList.contains('recording')).toBe(true);
    const seen = vi.fn();
    document.addEventListener('keydown', seen, true);
    const bare = key(document.body, 'k');
    expect([bare.defaultPrevented, seen.mock.calls.length]).toEqual([true, 0]);
    key(document.body, 'Control', { ctrlKey: true });
    key(document.body, 'Shift', { shiftKey: true, ctrlKey: true });
    expect(el('shortcut-next-task').textContent).toBe('Press keys...');
    key(document.body, 'K', { shiftKey: true, ctrlKey: true });
    document.removeEventListener('keydown', seen, true);
    await settle();
    expect(el('shortcut-next-task').textContent).toBe('Ctrl+Shift+K');
    expect(el('btn-record-next-task').textContent).toBe('Record');
    expect(el('shortcut-next-task').classList.contains('recording')).toBe(false);
    expect(p.host.calls.map((c) => [c.cmd, c.args.value ?? c.args.nextTask])).toEqual([
      ['cmd_update_setting', 'Ctrl+Shift+K'],
      ['cmd_register_shortcuts', 'Ctrl+Shift+K'],
    ]);
    expect(p.c.page.state!.shortcut_next_task).toBe('Ctrl+Shift+K');
    // Recording is over: keys reach the page again.
    expect(key(document.body, 'k').defaultPrevented).toBe(false);
  });

  it('calls the Super key by its name off a Mac, in the field and in the tour, and sends it as recorded', async () => {
    const p = await settings({ shortcut_next_task: 'Cmd+Alt+Shift+N' });
    p.host.on('cmd_register_shortcuts', () => null);
    expect(el('shortcut-next-task').textContent).toBe('Super+Alt+Shift+N');
    p.c.page.walkaroundStep = 3;
    p.c.redraw();
    expect(el('task-text').textContent).toMatch(/^Press Super\+Alt\+Shift\+N from any app/);
    el('btn-record-next-task').click();
    key(document.body, 'k', { metaKey: true });
    await settle();
    expect(el('shortcut-next-task').textContent).toBe('Super+K');
    expect(el('task-text').textContent).toMatch(/^Press Super\+K from any app/);
    expect(p.host.calls.map((c) => [c.cmd, c.args.value ?? c.args.nextTask])).toEqual([
      ['cmd_update_setting', 'Meta+K'],
      ['cmd_register_shortcuts', 'Meta+K'],
    ]);
    // Cancelling a later recording puts the same label back.
    el('btn-record-next-task').click();
    key(document.body, 'Escape');
    expect(el('shortcut-next-task').textContent).toBe('Super+K');
  });

  // A desktop without global shortcuts (GNOME 43) or a refusal: the user
  // reads it beside the shortcut, in words, with no console tag; a shortcut
  // that holds clears it, and a late answer of the desktop shows too.
  it('shows beside the shortcut when the desktop cannot take it', async () => {
    const unavailable = 'not available on this desktop: bind `velto --next-task` in the keyboard settings';
    const host = fakeHost({ state: state({ shortcut_next_task: 'Ctrl+Alt+Shift+N' }) });
    host.on('shell:shortcut.problem', () => unavailable);
    const p = await viewPage(host);
    await settle();
    const shown = () => [el('shortcut-problem').hidden, el('shortcut-problem').textContent, el('shortcut-problem').querySelector('code')?.textContent];
    expect(shown()).toEqual([false, 'Not available on this desktop: bind velto --next-task in the keyboard settings', 'velto --next-task']);

    p.host.on('cmd_register_shortcuts', () => null);
    el('btn-record-next-task').click();
    key(document.body, 'K', { shiftKey: true, ctrlKey: true });
    await settle();
    expect(shown()).toEqual([true, '', undefined]);

    p.host.on('cmd_register_shortcuts', () => {
      throw 'taken by another program: record other keys, or bind `velto --next-task` in the keyboard settings';
    });
    el('btn-record-next-task').click();
    key(document.body, 'J', { shiftKey: true, ctrlKey: true });
    await settle();
    expect(shown()[1]).toBe('Taken by another program: record other keys, or bind velto --next-task in the keyboard settings');
    expect(el('shortcut-next-task').textContent).toBe('Ctrl+Shift+J');

    host.on('shell:shortcut.problem', () => null);
    p.emit('shortcut-status');
    await settle();
    expect(shown()[0]).toBe(true);
    host.on('shell:shortcut.problem', () => unavailable);
    p.emit('shortcut-status');
    await settle();
    expect(shown()[0]).toBe(false);
  });

  it.each([
    ['Escape', () => key(document.body, 'Escape')],
    ['Cancel', () => el('btn-record-next-task').click()],
  ])('%s cancels and shows the shortcut again', async (_, cancel) => {
    const p = await recording();
    cancel();
    expect([el('shortcut-next-task').textContent, el('btn-record-next-task').textContent]).toEqual(['Ctrl+Alt+Shift+N', 'Record']);
    expect(p.host.calls).toEqual([]);
  });

  it.each(['settings', 'list', 'info'] as const)(
    'ends as Cancel does when the settings view closes towards %s',
    async (next) => {
      vi.useFakeTimers();
      onTestFinished(() => void vi.useRealTimers());
      const p = await settings({ shortcut_next_task: 'Ctrl+Alt+Shift+N' });
      await p.c.toggleView('settings');
      el('btn-record-next-task').click();
      const switching = p.c.toggleView(next);
      await vi.advanceTimersByTimeAsync(400);
      await switching;
      expect([el('shortcut-next-task').textContent, el('btn-record-next-task').textContent]).toEqual([
        'Ctrl+Alt+Shift+N',
        'Record',
      ]);
      expect(el('shortcut-next-task').classList.contains('recording')).toBe(false);
      // Typing elsewhere now reaches the page, and no shortcut is taken from it.
      const typed = key(el('add-task-input'), 'B', { shiftKey: true });
      await settle();
      expect(typed.defaultPrevented).toBe(false);
      expect(p.host.names().filter((n) => n === 'cmd_update_setting' || n === 'cmd_register_shortcuts')).toEqual([]);
    },
  );
});
