import pageHtml from '../../index.html?raw';
import type { PageState } from '../controller-api';
import { initialPageState } from '../page-state';
import { doc, section, state, task } from '../testing/fake-host';
import { drawBanner } from './banner-draw';
import { shortcutLabel } from './shortcut-name';
import { walkaroundSteps } from './walkaround';

const el = (id: string) => document.getElementById(id) as HTMLElement;

beforeEach(() => {
  document.body.replaceWith(document.importNode(new DOMParser().parseFromString(pageHtml, 'text/html').body, true));
});

function page(overrides: Partial<PageState>): PageState {
  return { ...initialPageState(), ...overrides };
}

/** What the banner shows, in one record, so tables can compare it whole. */
function shown() {
  const box = el('btn-done');
  return {
    heading: el('current-heading').textContent,
    text: el('task-text').textContent,
    box: box.hidden ? null : box.textContent,
    done: box.classList.contains('done'),
    completed: el('task-text').classList.contains('task-completed'),
    counter: el('task-counter').textContent,
    fill: el('progress-fill').style.width,
    barVisible: !el('progress-container').classList.contains('progress-hidden'),
  };
}

describe('walkaround', () => {
  it('has 17 steps with headings and texts', () => {
    const steps = walkaroundSteps('X11; Linux');
    expect(steps).toHaveLength(17);
    expect(steps[0].heading).toBe('Welcome to Velto');
    expect(steps[16].heading).toBe('End of Walkaround');
    for (const s of steps) expect(s.heading && s.text).toBeTruthy();
  });

  const MAC = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15';
  const LINUX = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15';
  const WINDOWS = 'Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36';
  it.each([
    // A Mac reads the default whatever is registered.
    [MAC, 'Cmd+Alt+Shift+N', 'Cmd+Alt+Shift+N'],
    [MAC, 'Ctrl+Alt+K', 'Cmd+Alt+Shift+N'],
    [MAC, null, 'Cmd+Alt+Shift+N'],
    // Elsewhere the registered one, with the Super key by its own name.
    [LINUX, 'Cmd+Alt+Shift+N', 'Super+Alt+Shift+N'],
    [LINUX, 'Ctrl+Meta+ArrowUp', 'Ctrl+Super+ArrowUp'],
    [LINUX, 'Ctrl+Alt+K', 'Ctrl+Alt+K'],
    [LINUX, null, 'Ctrl+Alt+Shift+N'],
    [WINDOWS, 'Cmd+Alt+Shift+N', 'Super+Alt+Shift+N'],
  ])('step 3 on %s with %s registered names %s', (ua, registered, keys) => {
    const s = registered === null ? null : state({ shortcut_next_task: registered });
    drawBanner(page({ walkaroundStep: 3, state: s }), ua);
    expect(el('task-text').textContent).toBe(
      `Press ${keys} from any app to advance to the next task. Velto auto-restores from ghost mode, performs the action, and re-hides. You can record a custom shortcut in Settings.`,
    );
  });

  it.each([
    ['Cmd+Alt+Shift+N', LINUX, 'Super+Alt+Shift+N'],
    ['cmd+alt+shift+n', LINUX, 'Super+alt+shift+n'],
    ['Command+Shift+M', LINUX, 'Super+Shift+M'],
    ['Meta+Alt+Space', LINUX, 'Super+Alt+Space'],
    ['Ctrl++', LINUX, 'Ctrl++'],
    ['Cmd+Alt+Shift+N', MAC, 'Cmd+Alt+Shift+N'],
    ['Meta+K', MAC, 'Meta+K'],
  ])('labels %s on %s as %s', (accelerator, ua, label) => {
    expect(shortcutLabel(accelerator, ua)).toBe(label);
  });

  it.each([
    [0, { box: null, counter: '', fill: '0%', barVisible: false }],
    [1, { box: null, counter: '2 / 17', fill: '6.25%', barVisible: true }],
    [4, { box: '□', counter: '5 / 17', fill: '25%', barVisible: true }],
    [5, { box: null, counter: '6 / 17', fill: '31.25%', barVisible: true }],
    [16, { box: null, counter: '17 / 17', fill: '100%', barVisible: true }],
  ])('step %i draws its counter, bar and tick box', (step, expected) => {
    // show_counter off must not matter to the tour
    drawBanner(page({ walkaroundStep: step, state: state({ show_counter: false }) }), 'Linux');
    const s = shown();
    expect(s).toMatchObject({ ...expected, done: false, completed: false });
    expect(s.heading).toBe(walkaroundSteps('Linux')[step].heading);
    expect(el('task-nest-icon').hidden).toBe(true);
  });
});

describe('drawing the current task', () => {
  const work = ['Work', 'Client', 'Calls'];
  const tasks = [
    task('Call [Ann](tel:123) <b>now</b>', 3, { heading_path: work }),
    task('Done thing', 4, { completed: true, heading_path: ['Work'] }),
    task('A note', 5, { display_mode: 'bullet', completed: true }),
    task('Step one', 6, { display_mode: 'numbered' }),
    task('Plain words', 7, { display_mode: 'plain' }),
  ];
  const document1 = doc(section('Calls', tasks, 2, 3));

  it.each([
    [0, { heading: 'Work', text: 'Call Ann <b>now</b>', box: '□', done: false, completed: false }],
    [1, { heading: 'Calls', text: 'Done thing', box: '☑', done: true, completed: true }],
    [2, { heading: 'Calls', text: 'A note', box: '•', done: false, completed: false }],
    [3, { heading: 'Calls', text: 'Step one', box: null, done: false, completed: false }],
    [4, { heading: 'Calls', text: 'Plain words', box: null, done: false, completed: false }],
  ])('task %i by its display mode', (ti, expected) => {
    drawBanner(page({ filePath: '/t.md', document: document1, state: state({ current_task: ti }) }));
    expect(shown()).toMatchObject({ ...expected, counter: '2 / 5', fill: '40%', barVisible: true });
    expect(el('btn-done').getAttribute('aria-checked')).toBe(String(expected.done));
  });

  it('shows the nest icon and breadcrumb for a nested task', () => {
    drawBanner(page({ filePath: '/t.md', document: document1, state: state() }));
    const icon = el('task-nest-icon');
    expect(icon.hidden).toBe(false);
    expect(icon.title).toBe('Work › Client › Calls');
    expect(el('task-context').textContent).toBe('Client › Calls');
    expect((el('task-text').querySelector('.link-inline') as HTMLElement).dataset.url).toBe('tel:123');

    drawBanner(page({ filePath: '/t.md', document: document1, state: state({ current_task: 1 }) }));
    expect(icon.hidden).toBe(true);
    expect(el('task-context').textContent).toBe('');
  });

  it.each([
    ['cursor past the end', document1, state({ current_task: 9 })],
    ['empty section', doc(section('Empty', [])), state()],
    ['no sections', doc(), state({ current_section: 2 })],
  ])('says all tasks are complete with the %s', (_, d, s) => {
    drawBanner(page({ filePath: '', document: d, state: s }));
    expect(shown()).toMatchObject({ heading: '', text: 'All tasks complete!', box: null, done: false, completed: false });
  });

  it('empties the counter and the bar of a document without tasks', () => {
    drawBanner(page({ filePath: '/t.md', document: doc(section('Empty', [])), state: state() }));
    expect(shown()).toMatchObject({ counter: '', fill: '0%' });
  });

  it('hides counter and bar with show_counter off, the fill still following the counts', () => {
    drawBanner(page({ filePath: '/t.md', document: document1, state: state({ show_counter: false }) }));
    expect(shown()).toMatchObject({ counter: '', fill: '40%', barVisible: false });
  });
});
