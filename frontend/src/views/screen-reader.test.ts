// What the page tells assistive technology: names, states, the announcement
// of a step, the tree of tasks, the row menu from the keyboard, Tab going
// round, and the keyboard waking a faded banner. The real accessibility tree
// is read by tests/app/screen-reader.test.sh.

import { doc, fakeHost, section, state, task, useFakeTimersAndErrorSpy } from '../testing/fake-host';
import { FILE, key, menuLabels, settle, viewPage } from '../testing/view-page';
import { mountTabCycle, nextStop, tabStops } from './tab-cycle';

const spy = useFakeTimersAndErrorSpy();

const el = (id: string) => document.getElementById(id) as HTMLElement;
const row = (line: number) => document.querySelector<HTMLElement>(`.expanded-entry[data-line="${line}"]`)!;

function tasks() {
  return doc(
    section('Today', [task('Buy milk', 1, { heading_path: ['Today'] }), task('Buy [eggs](https://e.x)', 2, { heading_path: ['Today'] })]),
    section('Later', [task('Read', 4, { heading_path: ['Later'], display_mode: 'bullet' })], 3),
  );
}

async function open({ list = false } = {}) {
  const host = fakeHost({ state: state({ recent_files: [FILE] }), document: tasks() });
  const p = await viewPage(host);
  if (list) {
    await p.c.toggleView('list');
    await vi.advanceTimersByTimeAsync(0);
  }
  return p;
}

describe('names', () => {
  it("name the banner's tick box by its task, as it changes, and keep its focus", async () => {
    const p = await open();
    expect(el('btn-done').getAttribute('aria-label')).toBe('Done: Buy milk');
    el('btn-done').focus();
    const stepping = p.c.navigate('next');
    await vi.advanceTimersByTimeAsync(400);
    await stepping;
    expect(el('btn-done').getAttribute('aria-label')).toBe('Done: Buy eggs');
    expect(document.activeElement).toBe(el('btn-done'));
  });

  it("name each row's tick box by its task", async () => {
    const p = await open({ list: true });
    expect([1, 2].map((l) => row(l).querySelector('.entry-check')!.getAttribute('aria-label'))).toEqual([
      'Done: Buy milk',
      'Done: Buy eggs',
    ]);
    p.c.page.multiSelect = true;
    p.c.redraw();
    expect(row(1).querySelector('.entry-check')!.getAttribute('aria-label')).toBe('Select: Buy milk');
  });

  it('name rows by their text and headings, and make them tree items with their state', async () => {
    await open({ list: true });
    expect(el('expanded-task-list').getAttribute('role')).toBe('tree');
    const seen = [1, 2, 4].map((l) => [row(l).getAttribute('role'), row(l).getAttribute('aria-label'), row(l).getAttribute('aria-checked')]);
    expect(seen).toEqual([
      ['treeitem', 'Buy milk, Today', 'false'],
      ['treeitem', 'Buy eggs, Today', 'false'],
      ['treeitem', 'Read, Later', null],
    ]);
    expect(row(1).getAttribute('aria-level')).toBe('2');
  });

  it('keep the heading and the counter in the tree, and keep drawn arrows out of menu names', async () => {
    const p = await open();
    expect(el('current-heading').getAttribute('role')).toBe('heading');
    expect(el('task-counter').getAttribute('role')).toBe('status');
    expect(el('btn-done').getAttribute('aria-describedby')).toBe('current-heading task-context');
    el('banner-view').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    await settle();
    const submenu = document.querySelector('#context-menu [aria-haspopup="menu"]')!;
    expect(submenu.querySelector('.inline-icon')!.getAttribute('aria-hidden')).toBe('true');
    expect(p.c.page.menuOpen).toBe(true);
  });
});

describe('states', () => {
  it.each([
    ['settings', 'btn-settings', 'settings-view'],
    ['list', 'btn-expand', 'expanded-view'],
    ['info', 'btn-info', 'info-view'],
  ] as const)('the %s toggle reports whether its view is open', async (view, button, controls) => {
    const p = await open();
    expect(el(button).getAttribute('aria-controls')).toBe(controls);
    expect(el(button).getAttribute('aria-expanded')).toBe('false');
    await p.c.toggleView(view);
    expect(el(button).getAttribute('aria-expanded')).toBe('true');
    const closing = p.c.toggleView(view);
    expect(el(button).getAttribute('aria-expanded')).toBe('false');
    await vi.advanceTimersByTimeAsync(400);
    await closing;
  });

  it('Auto-Scroll reports pressed while it runs', async () => {
    const p = await open();
    expect(el('btn-autoscroll').getAttribute('aria-pressed')).toBe('false');
    p.c.toggleAutoScroll();
    expect(el('btn-autoscroll').getAttribute('aria-pressed')).toBe('true');
    p.c.toggleAutoScroll();
    expect(el('btn-autoscroll').getAttribute('aria-pressed')).toBe('false');
  });

  it('a collapsible heading reports expanded or collapsed', async () => {
    await open({ list: true });
    el('btn-collapse-headings').click();
    const heading = () => document.querySelector<HTMLElement>('.expanded-section-header[data-heading="0"]')!;
    expect([heading().getAttribute('role'), heading().getAttribute('aria-expanded')]).toEqual(['treeitem', 'false']);
    heading().click();
    expect(heading().getAttribute('aria-expanded')).toBe('true');
  });
});

describe('announcing the task', () => {
  const said = () => el('task-announcer').textContent;

  it('says nothing at start-up, and the new task once its roll has finished', async () => {
    const p = await open();
    expect(el('task-text').getAttribute('aria-live')).toBeNull();
    expect(said()).toBe('');
    const stepping = p.c.navigate('next');
    await vi.advanceTimersByTimeAsync(399);
    expect(said()).toBe('');
    await vi.advanceTimersByTimeAsync(1);
    await stepping;
    await settle();
    expect(said()).toBe('Buy eggs');
  });

  it('says an outside edit only when it changed the task on show', async () => {
    const p = await open();
    p.host.document.sections[1].tasks[0].text = 'Read more';
    p.emit('file-changed');
    await settle();
    expect(said()).toBe('');
    p.host.document.sections[0].tasks[0].completed = true;
    p.emit('file-changed');
    await settle();
    expect(said()).toBe('Buy milk, done');
    expect(spy.errors).not.toHaveBeenCalled();
  });

  it('leaves it to a host that says it itself, once per step, so a reader never hears it twice', async () => {
    const host = fakeHost({ state: state({ recent_files: [FILE] }), document: tasks() });
    const spoken: string[] = [];
    host.on('shell:a11y.announce', (a: any) => (spoken.push(a.text), true));
    const p = await viewPage(host);
    expect(spoken).toEqual([]);
    const stepping = p.c.navigate('next');
    await vi.advanceTimersByTimeAsync(400);
    await stepping;
    await settle();
    expect(spoken).toEqual(['Buy eggs']);
    expect(said()).toBe('');
    // From the focused tick box, the new box's focus says the task already.
    el('btn-done').focus();
    const again = p.c.navigate('next');
    await vi.advanceTimersByTimeAsync(400);
    await again;
    await settle();
    expect(el('btn-done').getAttribute('aria-label')).toBe('Done: Read');
    expect(spoken).toEqual(['Buy eggs']);
  });

  it('falls back to the live region when the host cannot say it', async () => {
    const host = fakeHost({ state: state({ recent_files: [FILE] }), document: tasks() });
    host.on('shell:a11y.announce', () => {
      throw 'command shell:a11y.announce not found';
    });
    const p = await viewPage(host);
    const stepping = p.c.navigate('next');
    await vi.advanceTimersByTimeAsync(400);
    await stepping;
    await settle();
    expect(said()).toBe('Buy eggs');
  });
});

describe('keyboard', () => {
  it('Shift+F10 on a focused row opens that row’s menu, as a right-click does', async () => {
    await open({ list: true });
    row(2).focus();
    // WebKit aims the keyboard's menu at the list behind the row's corner.
    el('expanded-task-list').dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true }));
    await settle();
    expect(menuLabels()).toContain('Delete Task');
    expect(document.activeElement?.textContent).toBe('Toggle Complete');
  });

  it('leaves the add-task field its own menu', async () => {
    await open({ list: true });
    el('add-task-input').focus();
    const e = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
    el('add-task-input').dispatchEvent(e);
    expect(e.defaultPrevented).toBe(false);
  });

  it('Up and Down move between rows', async () => {
    await open({ list: true });
    row(1).focus();
    key(row(1), 'ArrowDown');
    expect(document.activeElement).toBe(row(2));
    key(row(2), 'ArrowUp');
    expect(document.activeElement).toBe(row(1));
  });

  it('Tab goes round the shown controls and never out of the page', async () => {
    await open();
    mountTabCycle();
    const stops = tabStops();
    expect(stops.every((s) => s.closest('#banner-view'))).toBe(true);
    expect(stops.at(-1)!.id).toBe('btn-expand');
    stops.at(-1)!.focus();
    key(stops.at(-1)!, 'Tab');
    expect(document.activeElement).toBe(stops[0]);
    key(stops[0], 'Tab', { shiftKey: true });
    expect(document.activeElement).toBe(stops.at(-1));
    // From a control of a view that has just folded, on to the next shown one.
    expect(nextStop(stops, el('add-task-input'), false)).toBe(stops[0]);
    expect(nextStop(stops, el('add-task-input'), true)).toBe(stops.at(-1));
    expect(nextStop(stops, el('btn-quit'), false)?.id).toBe('btn-done');
  });

  it('a key or the focus in a faded banner brings it back', async () => {
    const p = await open();
    p.c.hideBanner();
    expect(el('banner-view').classList.contains('banner-faded')).toBe(true);
    el('btn-next').focus();
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
    p.c.hideBanner();
    key(el('btn-next'), ' ');
    expect(el('banner-view').classList.contains('banner-faded')).toBe(false);
  });
});
