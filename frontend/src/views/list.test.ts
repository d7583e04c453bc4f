import { doc, fakeHost, section, state, task } from '../testing/fake-host';
import { FILE, key, menuLabels, rightClick, settle, viewPage } from '../testing/view-page';

const el = (id: string) => document.getElementById(id) as HTMLElement;
const rows = () => [...el('expanded-task-list').children] as HTMLElement[];
const row = (line: number) => el('expanded-task-list').querySelector<HTMLElement>(`.expanded-entry[data-line="${line}"]`)!;

function sample() {
  return doc(
    section('', [task('loose', 0, { display_mode: 'plain' })], -1, 1),
    section('Work', [
      task('Call [Ann](tel:1) <b>now</b>', 2, { heading_path: ['Work'] }),
      task('done one', 3, { completed: true, heading_path: ['Work'] }),
    ], 1, 1),
    section('Client', [task('a bullet', 5, { display_mode: 'bullet', heading_path: ['Work', 'Client'] })], 4, 2),
    section('Empty', [], 6, 2),
    section('Steps', [task('first', 9, { display_mode: 'numbered' })], 8, 1),
  );
}

/** A started page with the list open; the cursor is set after start-up (which puts it at 0, 0). */
async function openList(overrides: Parameters<typeof state>[0] = {}, document = sample()) {
  const host = fakeHost({ state: state({ recent_files: [FILE], ...overrides }), document });
  const page = await viewPage(host);
  Object.assign(host.state, { current_section: 0, current_task: 0, ...overrides });
  page.c.setState({ ...host.state });
  await page.c.toggleView('list');
  host.calls.length = 0;
  return page;
}

describe('drawing the list', () => {
  it('draws headings, drop zones and task rows with their data', async () => {
    await openList({ current_section: 1, current_task: 1 });
    const shape = rows().map((r) => [r.className, r.dataset.si, r.dataset.ti, r.dataset.line, r.textContent]);
    expect(shape).toEqual([
      ['expanded-entry', '0', '0', '0', 'loose'],
      ['expanded-section-header', undefined, undefined, undefined, 'Work'],
      ['expanded-entry with-context', '1', '0', '2', '□Call Ann <b>now</b>Work'],
      ['expanded-entry done with-context active', '1', '1', '3', '✔done oneWork'],
      ['expanded-section-header child', undefined, undefined, undefined, 'Client'],
      ['expanded-entry with-context', '2', '0', '5', '•a bulletWork › Client'],
      ['expanded-section-header child', undefined, undefined, undefined, 'Empty'],
      ['section-drop-zone', undefined, undefined, '7', ''],
      ['expanded-section-header', undefined, undefined, undefined, 'Steps'],
      ['expanded-entry', '4', '0', '9', 'first'],
    ]);
    expect(rows()[1].style.paddingLeft).toBe('6px');
    expect(rows()[4].style.paddingLeft).toBe('18px');
  });

  it('draws task text as text, with links as link elements', async () => {
    await openList();
    const text = row(2).querySelector('.entry-text')!;
    expect(text.querySelector('b')).toBeNull();
    const link = text.querySelector<HTMLElement>('a.link-inline')!;
    expect([link.textContent, link.dataset.url]).toEqual(['Ann', 'tel:1']);
  });

  it.each([
    // display mode, completed, glyph, hidden, toggle class
    ['action', false, '□', false, true],
    ['action', true, '✔', false, true],
    ['bullet', false, '•', false, true],
    ['numbered', false, '', true, true],
    ['plain', false, '', true, true],
  ] as const)('tick mark of a %s task (completed %s)', async (mode, completed, glyph, hidden, toggle) => {
    await openList({}, doc(section('S', [task('t', 1, { display_mode: mode, completed })], 0)));
    const mark = row(1).querySelector<HTMLElement>('.entry-check')!;
    expect([mark.textContent, mark.hidden, mark.classList.contains('expanded-task-toggle')]).toEqual([glyph, hidden, toggle]);
    expect(mark.dataset.index).toBe('1');
  });

  it('shows selection marks on every row in multi-select mode', async () => {
    const p = await openList();
    p.c.page.multiSelect = true;
    p.c.page.selection.add(5);
    p.c.redraw();
    const marks = [...document.querySelectorAll<HTMLElement>('.entry-check')];
    expect(marks.map((m) => m.textContent)).toEqual(['□', '□', '□', '☑', '□']);
    expect(marks.every((m) => !m.hidden && !m.classList.contains('expanded-task-toggle'))).toBe(true);
    expect(el('multi-select-bar').textContent).toBe('Delete Selected (1)Toggle Selected');
  });

  it('shows the welcome panel without a file, whose link opens the guide', async () => {
    const host = fakeHost();
    const p = await viewPage(host);
    await p.c.toggleView('list');
    expect(el('expanded-task-list').textContent).toContain('Welcome!');
    el('expanded-task-list').querySelector<HTMLElement>('.welcome-link')!.click();
    await settle();
    expect(host.calls.at(-1)).toEqual({ cmd: 'open_file_natively', args: { filePath: '/usr/share/velto/USER_GUIDE.md' } });
  });

  it('keeps its scroll offset across a redraw', async () => {
    const p = await openList();
    el('expanded-view').scrollTop = 120;
    p.c.redraw();
    expect(el('expanded-view').scrollTop).toBe(120);
  });

  it('shows a file without headings as its tasks alone, all of them counted', async () => {
    // The document of "[ ] Buy milk\n[x] Call the bank\n* Bread\n": one section without a name.
    const headingless = doc(
      section('', [task('Buy milk', 0), task('Call the bank', 1, { completed: true }), task('Bread', 2, { display_mode: 'bullet' })], 0, 0),
    );
    await openList({ show_counter: true }, headingless);
    expect(rows().map((r) => [r.className, r.dataset.line])).toEqual([
      ['expanded-entry active', '0'],
      ['expanded-entry done', '1'],
      ['expanded-entry', '2'],
    ]);
    expect(el('task-text').textContent).toBe('Buy milk');
    expect(el('current-heading').textContent).toBe('');
    expect(el('task-counter').textContent).toBe('1 / 3');
  });

  it('in collapsed-headings mode shows only the open heading, one at a time', async () => {
    await openList();
    el('btn-collapse-headings').click();
    expect([el('btn-collapse-headings').textContent, el('btn-collapse-headings').title]).toEqual(['⊞', 'Expand all headings']);
    const visible = () => rows().filter((r) => !r.classList.contains('collapsed') && r.dataset.line).map((r) => r.dataset.line);
    expect(visible()).toEqual([]);
    rows().find((r) => r.textContent === 'Empty')!.click();
    expect(visible()).toEqual(['7']);
    rows().find((r) => r.textContent === 'Work')!.click();
    expect(visible()).toEqual(['2', '3']);
    rows().find((r) => r.textContent === 'Work')!.click();
    expect(visible()).toEqual([]);
    el('btn-collapse-headings').click();
    expect(visible()).toEqual(['0', '2', '3', '5', '7', '9']);
    expect(el('btn-collapse-headings').textContent).toBe('⊟');
  });
});

describe('clicks in the list', () => {
  it('jumps the banner to a clicked row', async () => {
    const p = await openList();
    row(5).querySelector<HTMLElement>('.entry-text')!.click();
    await settle();
    expect(p.host.calls[0]).toEqual({ cmd: 'cmd_set_position', args: { sectionIndex: 2, taskIndex: 0 } });
    expect(row(5).classList.contains('active')).toBe(true);
  });

  it.each([
    [2, 'Call [Ann](tel:1) <b>now</b>'],
    [5, 'a bullet'],
  ])('a click on the mark of line %i toggles it, naming the text it shows', async (line, text) => {
    const p = await openList();
    row(line).querySelector<HTMLElement>('.entry-check')!.click();
    await settle();
    expect(p.host.names()).toEqual(['cmd_toggle_task', 'cmd_get_state']);
    expect(p.host.calls[0].args).toEqual({ filePath: FILE, lineNumber: line, expectedText: text });
  });

  it('in multi-select a click selects and deselects, and nothing is sent', async () => {
    const p = await openList();
    p.c.page.multiSelect = true;
    row(2).click();
    row(3).querySelector<HTMLElement>('.entry-check')!.click();
    row(2).click();
    expect([...p.c.page.selection]).toEqual([3]);
    expect(p.host.calls).toEqual([]);
  });
});

describe('the keyboard', () => {
  const mark = (line: number) => row(line).querySelector<HTMLElement>('.entry-check')!;
  const heading = (name: string) =>
    [...el('expanded-task-list').querySelectorAll<HTMLElement>('.expanded-section-header')].find((h) => h.textContent === name)!;

  it('reaches every task row, every tick box and, when collapsible, every heading', async () => {
    await openList();
    const tabStop = (e: HTMLElement) => e.tabIndex === 0;
    const all = (selector: string) => [...el('expanded-task-list').querySelectorAll<HTMLElement>(selector)];
    expect(all('.expanded-entry').map((r) => [r.dataset.line, tabStop(r)])).toEqual([
      ['0', true], ['2', true], ['3', true], ['5', true], ['9', true],
    ]);
    // The tick boxes of action tasks; a bullet ticks from its row.
    expect(all('.entry-check[role="checkbox"]').map((m) => [m.dataset.index, tabStop(m)])).toEqual([['2', true], ['3', true]]);
    expect(all('.expanded-section-header').some(tabStop)).toBe(false);
    el('btn-collapse-headings').click();
    expect(all('.expanded-section-header').map((h) => [h.dataset.heading, tabStop(h)])).toEqual([
      ['1', true], ['2', true], ['3', true], ['4', true],
    ]);
  });

  it.each([
    ['Space on an action row', 2, () => key(row(2), ' ')],
    ['Space on its tick box', 2, () => key(mark(2), ' ')],
    ['Space on a bullet row', 5, () => key(row(5), ' ')],
  ])('%s ticks the line and keeps the focus on it', async (_, line, press) => {
    const p = await openList();
    row(line).focus();
    press();
    await settle();
    expect(p.host.calls[0]).toEqual({ cmd: 'cmd_toggle_task', args: { filePath: FILE, lineNumber: line } });
    expect(document.activeElement).toBe(row(line));
  });

  it('Space on a plain or numbered row ticks nothing, and is kept from scrolling', async () => {
    const p = await openList();
    for (const line of [0, 9]) expect(key(row(line), ' ').defaultPrevented).toBe(true);
    await settle();
    expect(p.host.calls).toEqual([]);
  });

  it('Enter edits the row, and Escape brings the focus back to it', async () => {
    const p = await openList();
    row(3).focus();
    key(row(3), 'Enter');
    const field = row(3).querySelector('input')!;
    expect([document.activeElement, field.value]).toEqual([field, 'done one']);
    key(field, 'Escape');
    await settle();
    expect(row(3).querySelector('input')).toBeNull();
    expect(document.activeElement).toBe(row(3));
    expect(p.host.calls).toEqual([]);
  });

  it('in multi-select Space selects and Enter does nothing', async () => {
    const p = await openList();
    p.c.page.multiSelect = true;
    p.c.redraw();
    key(row(2), ' ');
    key(mark(3), ' ');
    key(row(5), 'Enter');
    expect([...p.c.page.selection]).toEqual([2, 3]);
    expect(row(5).querySelector('input')).toBeNull();
    expect(p.host.calls).toEqual([]);
  });

  it.each(['Enter', ' '])('%j opens and closes a collapsible heading, keeping the focus', async (k) => {
    const p = await openList();
    el('btn-collapse-headings').click();
    heading('Work').focus();
    key(heading('Work'), k);
    expect(p.c.page.openHeading).toBe(1);
    expect(document.activeElement).toBe(heading('Work'));
    key(heading('Work'), k);
    expect(p.c.page.openHeading).toBeNull();
  });
});

describe('the add-task row', () => {
  async function add(typed: string, overrides = {}, document = sample()) {
    const p = await openList(overrides, document);
    p.host.on('cmd_append_task', () => p.host.document);
    const input = el('add-task-input') as HTMLInputElement;
    input.value = typed;
    key(input, 'Enter');
    await settle();
    return { p, input };
  }

  it('prefixes after the cursor task and empties the field', async () => {
    const { p, input } = await add('milk', { current_section: 2, current_task: 0 });
    expect(p.host.calls[0]).toEqual({ cmd: 'cmd_append_task', args: { filePath: FILE, text: '* milk' } });
    expect(input.value).toBe('');
  });

  it('sends a heading as typed and moves the cursor to the last section', async () => {
    const { p } = await add('## Later');
    expect(p.host.names()).toEqual(['cmd_append_task', 'cmd_get_state', 'cmd_set_position']);
    expect(p.host.calls[0].args.text).toBe('## Later');
    expect(p.host.calls[2].args).toEqual({ sectionIndex: 4, taskIndex: 0 });
  });

  it('keeps the typed text when the append fails', async () => {
    const p = await openList();
    p.host.on('cmd_append_task', () => {
      throw 'write: disk full';
    });
    const input = el('add-task-input') as HTMLInputElement;
    input.value = 'keep me';
    el('btn-add-task').click();
    await settle();
    expect(input.value).toBe('keep me');
  });

  it('does nothing for blank text', async () => {
    const { p } = await add('   ');
    expect(p.host.calls).toEqual([]);
  });
});

describe('editing, inserting and deleting from the menu', () => {
  async function menuAction(label: string, line: number, overrides = {}) {
    const p = await openList(overrides);
    rightClick(row(line));
    await settle();
    const item = [...el('context-menu').children].find((c) => c.textContent === label) as HTMLElement;
    item.click();
    await settle();
    return p;
  }

  it('edits the raw text in place and commits on Enter with the edit mode', async () => {
    const p = await menuAction('Edit Task', 2, { edit_task_mode: 'full' });
    p.host.on('cmd_edit_task_line', () => p.host.document);
    const field = row(2).querySelector<HTMLInputElement>('input.entry-edit-field')!;
    expect(field.value).toBe('Call [Ann](tel:1) <b>now</b>');
    field.value = '  Call [Bo](tel:2)  ';
    key(field, 'Enter');
    field.dispatchEvent(new FocusEvent('blur'));
    await settle();
    expect(p.host.calls.filter((c) => c.cmd === 'cmd_edit_task_line')).toEqual([
      {
        cmd: 'cmd_edit_task_line',
        args: { filePath: FILE, lineNumber: 2, newText: 'Call [Bo](tel:2)', mode: 'full', expectedText: 'Call [Ann](tel:1) <b>now</b>' },
      },
    ]);
  });

  it.each([
    ['Escape', (f: HTMLInputElement) => (f.value = 'changed', key(f, 'Escape'))],
    ['blur unchanged', (f: HTMLInputElement) => f.dispatchEvent(new FocusEvent('blur'))],
  ])('sends nothing on %s and draws the row again', async (_, act) => {
    const p = await menuAction('Edit Task', 2);
    const field = row(2).querySelector<HTMLInputElement>('input.entry-edit-field')!;
    act(field);
    await settle();
    expect(p.host.names('cmd_edit')).toEqual([]);
    expect(row(2).querySelector('input')).toBeNull();
    expect(row(2).querySelector('.link-inline')!.textContent).toBe('Ann');
  });

  it('inserts a prefixed line below the right-clicked task', async () => {
    const p = await menuAction('Add Task Below', 5);
    p.host.on('cmd_insert_task_after', () => p.host.document);
    const field = row(5).nextElementSibling!.querySelector<HTMLInputElement>('input')!;
    expect(document.activeElement).toBe(field);
    field.value = 'more';
    field.dispatchEvent(new FocusEvent('blur'));
    key(field, 'Enter');
    await settle();
    expect(p.host.calls.filter((c) => c.cmd === 'cmd_insert_task_after')).toEqual([
      { cmd: 'cmd_insert_task_after', args: { filePath: FILE, targetLine: 5, text: '* more', expectedText: 'a bullet' } },
    ]);
  });

  it.each([
    ['empty', (f: HTMLInputElement) => key(f, 'Enter')],
    ['Escape', (f: HTMLInputElement) => ((f.value = 'x'), key(f, 'Escape'))],
  ])('removes the insert row on %s without sending', async (_, act) => {
    const p = await menuAction('Add Task Below', 5);
    act(row(5).nextElementSibling!.querySelector<HTMLInputElement>('input')!);
    await settle();
    expect(document.querySelector('.insert-row')).toBeNull();
    expect(p.host.names('cmd_insert')).toEqual([]);
  });

  it.each([
    // cursor, deleted line, cursor task after
    [[1, 1], 2, 0], // an earlier task of the cursor's section
    [[1, 1], 3, 0], // the cursor's own task
    [[1, 0], 2, 0], // already at the top
    [[2, 0], 3, 0], // another section: the cursor stays
    [[4, 0], 2, 0],
  ])('Delete Task with the cursor at %j, line %i → task %i', async (cursor, line, after) => {
    vi.useFakeTimers();
    try {
      const p = await openList({ current_section: cursor[0], current_task: cursor[1] });
      const host = p.host;
      host.on('cmd_delete_task', () => host.document);
      rightClick(row(line));
      await settle();
      [...el('context-menu').children].find((c) => c.textContent === 'Delete Task')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      expect(row(line).classList.contains('deleting')).toBe(true);
      await vi.advanceTimersByTimeAsync(249);
      expect(host.names('cmd_delete')).toEqual([]);
      await vi.advanceTimersByTimeAsync(1);
      await settle();
      expect(host.calls.filter((c) => c.cmd === 'cmd_delete_task').map((c) => c.args.lineNumber)).toEqual([line]);
      expect(p.c.page.state!.current_task).toBe(after);
      expect(host.state.current_task).toBe(cursor[1]); // the host is not told
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('multi-select', () => {
  const many = () =>
    doc(section('S', [2, 4, 6, 9, 12].map((l) => task(`t${l}`, l)), 1));

  async function selecting(lines: number[]) {
    const p = await openList({}, many());
    rightClick(row(lines[0]));
    await settle();
    [...el('context-menu').children].find((c) => c.textContent === 'Multi-Select Mode')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    for (const l of lines) row(l).click();
    return p;
  }

  it('deletes the selection highest line first, after the animation', async () => {
    vi.useFakeTimers();
    try {
      const p = await selecting([12, 4, 9]);
      p.host.on('cmd_delete_task', (a) => {
        if (a.lineNumber === 9) throw 'write: busy'; // a failing line is skipped
        return p.host.document;
      });
      p.host.calls.length = 0;
      el('multi-select-bar').querySelector<HTMLElement>('.danger')!.click();
      expect(row(9).classList.contains('deleting')).toBe(true);
      await vi.advanceTimersByTimeAsync(250);
      await settle();
      expect(p.host.calls.map((c) => c.args.lineNumber ?? c.cmd)).toEqual([12, 9, 4, 'cmd_get_state']);
      expect([p.c.page.multiSelect, p.c.page.selection.size]).toEqual([false, 0]);
      expect(document.getElementById('multi-select-bar')).toBeNull();
    } finally {
      vi.useRealTimers();
    }
  });

  it('toggles the selection in the order it was made', async () => {
    const p = await selecting([9, 2]);
    p.host.calls.length = 0;
    [...el('multi-select-bar').children][1].dispatchEvent(new MouseEvent('click', { bubbles: true }));
    await settle();
    expect(p.host.calls.map((c) => c.args.lineNumber ?? c.cmd)).toEqual([9, 2, 'cmd_get_state']);
    expect(p.c.page.multiSelect).toBe(false);
  });

  it('Escape closes an open menu first and leaves multi-select on the next press', async () => {
    const p = await selecting([2]);
    rightClick(row(4));
    await settle();
    expect(menuLabels()[0]).toBe('Select');
    key(document.body, 'Escape');
    await settle();
    expect([p.c.page.menuOpen, p.c.page.multiSelect]).toEqual([false, true]);
    key(document.body, 'Escape');
    expect([p.c.page.multiSelect, p.c.page.selection.size]).toEqual([false, 0]);
  });
});

describe('redraws while a field is open', () => {
  it('hold back until the edit ends, then draw the new document', async () => {
    const p = await openList();
    rightClick(row(2));
    await settle();
    [...el('context-menu').children].find((c) => c.textContent === 'Edit Task')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    const field = row(2).querySelector<HTMLInputElement>('input')!;
    field.value = 'half typed';
    p.host.document.sections[0].tasks[0].text = 'changed outside';
    p.emit('file-changed');
    await settle();
    expect(row(2).querySelector('input')).toBe(field);
    expect(field.value).toBe('half typed');
    key(field, 'Escape');
    expect(row(2).querySelector('input')).toBeNull();
    expect(row(0).textContent).toBe('changed outside');
  });

  it('an edit committed after an outside change names the text the field was opened on', async () => {
    const p = await openList();
    rightClick(row(2));
    await settle();
    [...el('context-menu').children].find((c) => c.textContent === 'Edit Task')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    const field = row(2).querySelector<HTMLInputElement>('input')!;
    // Another program rewrote line 2 while the field was open; the page has read it.
    p.host.document.sections[1].tasks[0].text = 'Rewritten elsewhere';
    p.emit('file-changed');
    await settle();
    expect(p.c.page.document!.sections[1].tasks[0].text).toBe('Rewritten elsewhere');
    p.host.on('cmd_edit_task_line', () => {
      throw 'the file changed on disk; reloaded';
    });
    field.value = 'Call Bo';
    key(field, 'Enter');
    await settle();
    const edit = p.host.calls.find((c) => c.cmd === 'cmd_edit_task_line')!;
    expect(edit.args.expectedText).toBe('Call [Ann](tel:1) <b>now</b>');
    expect(p.host.names().slice(-2)).toEqual(['cmd_parse_tasks', 'cmd_get_state']);
    expect(row(2).querySelector('.entry-text')!.textContent).toBe('Rewritten elsewhere');
  });
});

describe('a long list', () => {
  // One unnamed section of 1,000 tasks on lines 0-999. Without layout every
  // row counts its first-guess height of 30 px, so row i starts at 30 i.
  const long = () => doc(section('', Array.from({ length: 1000 }, (_, i) => task(`t${i}`, i)), -1));
  const drawnLines = () => rows().map((r) => Number(r.dataset.line));
  /** Scrolls so the list's top lies `offset` px above the view's, and lets the frame run. */
  async function scrollTo(offset: number) {
    el('expanded-task-list').getBoundingClientRect = () => ({ top: -offset, bottom: 30000 - offset, height: 30000 }) as DOMRect;
    el('expanded-view').dispatchEvent(new Event('scroll'));
    await new Promise((done) => requestAnimationFrame(() => done(null)));
  }

  it('draws only the rows near the view, the padding standing for the others', async () => {
    await openList({}, long());
    const lines = drawnLines();
    expect(lines[0]).toBe(0);
    expect(lines.length).toBeLessThan(60);
    expect(lines).toEqual(lines.map((_, i) => i));
    expect(el('expanded-task-list').style.paddingTop).toBe('');
    expect(el('expanded-task-list').style.paddingBottom).toBe(`${30 * (1000 - lines.length)}px`);
    expect([row(3).getAttribute('aria-posinset'), row(3).getAttribute('aria-setsize')]).toEqual(['4', '1000']);
  });

  it('draws the rows that come into view as it scrolls, and they work', async () => {
    const p = await openList({}, long());
    await scrollTo(15000); // row 500 at the top of the view
    const lines = drawnLines();
    expect(lines).toContain(500);
    expect(lines).not.toContain(0);
    expect(lines.length).toBeLessThan(60);
    expect(lines).toEqual(lines.map((_, i) => lines[0] + i));
    expect(el('expanded-task-list').style.paddingTop).toBe(`${30 * lines[0]}px`);
    expect(el('expanded-task-list').style.paddingBottom).toBe(`${30 * (1000 - lines[0] - lines.length)}px`);
    row(510).querySelector<HTMLElement>('.entry-check')!.click();
    await settle();
    expect(p.host.calls[0]).toEqual({ cmd: 'cmd_toggle_task', args: { filePath: FILE, lineNumber: 510, expectedText: 't510' } });
    // The redraw after the tick keeps the same stretch of rows.
    expect(drawnLines()).toEqual(lines);
    expect(row(510).classList.contains('done')).toBe(true);
    await scrollTo(0);
    expect(drawnLines()[0]).toBe(0);
  });

  it('keeps rows still in view as they are while it scrolls', async () => {
    await openList({}, long());
    await scrollTo(600);
    const kept = row(30);
    kept.classList.add('drag-over');
    await scrollTo(900);
    expect(row(30)).toBe(kept);
    expect(kept.classList.contains('drag-over')).toBe(true);
  });

  it.each([
    ['Edit Task', 'cmd_edit_task_line', { filePath: FILE, lineNumber: 5, newText: 'edited', mode: 'preserve', expectedText: 't5' }],
    ['Add Task Below', 'cmd_insert_task_after', { filePath: FILE, targetLine: 5, text: '[ ] edited', expectedText: 't5' }],
  ])('a %s field scrolled far out of view commits as a click away would', async (label, cmd, args) => {
    const p = await openList({}, long());
    p.host.on(cmd, () => p.host.document);
    rightClick(row(5));
    await settle();
    [...el('context-menu').children].find((c) => c.textContent === label)!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
    document.querySelector<HTMLInputElement>('input.entry-edit-field')!.value = 'edited';
    await scrollTo(300); // still near: the field stays open
    expect(p.host.names(cmd)).toEqual([]);
    expect(document.querySelector('input.entry-edit-field:not(.settled)')).not.toBeNull();
    await scrollTo(20000);
    await settle();
    expect(p.host.calls.filter((c) => c.cmd === cmd).map((c) => c.args)).toEqual([args]);
    expect(document.querySelector('input.entry-edit-field')).toBeNull();
    expect(drawnLines()).toContain(670);
  });

  it('a row scrolled into view while rows fade out fades with them', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout'] }); // frames still run
    try {
      const p = await openList({}, long());
      p.host.on('cmd_delete_task', () => p.host.document);
      rightClick(row(2));
      [...el('context-menu').children].find((c) => c.textContent === 'Multi-Select Mode')!.dispatchEvent(new MouseEvent('click', { bubbles: true }));
      for (const line of [2, 700]) p.c.page.selection.add(line);
      p.c.redraw();
      await scrollTo(30000); // the bar at the end of the list
      el('multi-select-bar').querySelector<HTMLElement>('.danger')!.click();
      await scrollTo(20700);
      expect(row(700).classList.contains('deleting')).toBe(true);
      expect(row(701).classList.contains('deleting')).toBe(false);
      await vi.advanceTimersByTimeAsync(250);
      await settle();
      expect(p.host.calls.filter((c) => c.cmd === 'cmd_delete_task').map((c) => c.args.lineNumber)).toEqual([700, 2]);
    } finally {
      vi.useRealTimers();
    }
  });
});
