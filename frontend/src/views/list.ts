// The expanded task list: every heading and task of the file, drawn afresh on
// each change, with the add-task row above it and the multi-select bar below.
// Only the rows near the view are built (the window, below).

import type { Controller } from '../controller-api';
import { commands } from '../host';
import type { Section, TaskItem } from '../types';
import { byId, make, spokenText } from './dom';
import { deleteSelected, deletingLines, editTask, flipSelection, openField, toggleLine, toggleSelected } from './list-actions';
import { buildRow, patchRows } from './keyed-rows';
import { rowsInBand, rowTops } from './list-window';
import { mountListDrag } from './list-drag';
import { setIcon, setTextWithIcons } from './icons';
import { renderInline } from './links';
import { cursorDisplayMode, editMode, withFormatPrefix } from './prefix';

const HEADING_INDENT_BASE_PX = 6;
const HEADING_INDENT_STEP_PX = 12;

export function mountList(ctrl: Controller): void {
  const view = byId('expanded-view');
  const input = byId<HTMLInputElement>('add-task-input');

  followView(ctrl);

  byId('btn-add-task').addEventListener('click', () => void addTask(ctrl));
  input.addEventListener('keydown', (e) => {
    if (e.key === 'Enter' && !e.isComposing) {
      e.preventDefault();
      void addTask(ctrl);
    }
  });

  byId('btn-collapse-headings').addEventListener('click', () => {
    ctrl.page.collapsedHeadings = !ctrl.page.collapsedHeadings;
    ctrl.page.openHeading = null;
    drawList(ctrl);
  });

  view.addEventListener('click', (e) => onListClick(ctrl, e));
  byId('expanded-task-list').addEventListener('keydown', (e) => onListKey(ctrl, e));
  mountListDrag(ctrl, slideWindow);

  // Escape leaves multi-select; while a menu is open the menu takes it first.
  document.addEventListener('keydown', (e) => {
    const { page } = ctrl;
    if (e.key !== 'Escape' || page.menuOpen || !page.multiSelect) return;
    page.multiSelect = false;
    page.selection.clear();
    drawList(ctrl);
  });
}

// Only the rows near the view are in the DOM; the list's top and bottom
// padding stand in for the rest, so a 5,000-task file costs what a few dozen
// rows cost. Heights are measured as rows are drawn and estimated by kind for
// rows not yet seen.

/** How far beyond the view's edges rows are drawn, so a scroll finds them there. */
const OVERSCAN_PX = 400;
/** Heights to start from before any row of that kind has been measured. */
const FIRST_GUESS: Record<Shape, number> = { task: 30, 'task-path': 44, heading: 29, subheading: 21, zone: 6, bar: 48 };

type Shape = 'task' | 'task-path' | 'heading' | 'subheading' | 'zone' | 'bar';

interface Item {
  shape: Shape;
  /** Everything its height depends on, so a measurement outlives a redraw. */
  size: string;
  key(): string;
  build(): HTMLElement;
}

interface ListWindow {
  items: Item[];
  heights: Float64Array;
  /** Heights measured, by an item's size key. */
  measured: Map<string, number>;
  learned: Map<Shape, { sum: number; count: number }>;
  tops: Float64Array;
  gap: number;
  /** The drawn rows: items[start, end), in order. */
  start: number;
  end: number;
  els: HTMLElement[];
  width: number;
  frame: number;
}

let win: ListWindow = freshWindow();

function freshWindow(): ListWindow {
  return {
    items: [],
    heights: new Float64Array(0),
    measured: new Map(),
    learned: new Map(),
    tops: new Float64Array(1),
    gap: 0,
    start: 0,
    end: 0,
    els: [],
    width: 0,
    frame: 0,
  };
}

/** Watches the view's scrolling and size, redrawing the window at most once a frame. */
function followView(ctrl: Controller): void {
  win = freshWindow();
  const view = byId('expanded-view');
  const schedule = () => {
    if (win.frame) return;
    win.frame = requestAnimationFrame(() => {
      win.frame = 0;
      slideWindow();
    });
  };
  view.addEventListener('scroll', schedule, { passive: true });
  if (typeof ResizeObserver !== 'undefined') {
    new ResizeObserver(() => {
      const width = byId('expanded-task-list').clientWidth;
      // A new width may wrap headings anew: measure again as rows come in.
      if (width !== win.width) win.measured.clear();
      win.width = width;
      schedule();
    }).observe(view);
  }
  ctrl.registerViews({ drawList: () => drawList(ctrl) });
}

/** The band of the list (its own coordinates) to draw: the view plus a margin. */
function band(): { from: number; to: number; top: number } {
  const view = byId('expanded-view');
  const list = byId('expanded-task-list');
  const top = view.getBoundingClientRect().top + view.clientTop - list.getBoundingClientRect().top;
  const height = view.clientHeight || window.innerHeight; // not laid out yet: the window's worth
  return { from: top - OVERSCAN_PX, to: top + height + OVERSCAN_PX, top };
}

function estimate(shape: Shape): number {
  const seen = win.learned.get(shape);
  return seen ? seen.sum / seen.count : FIRST_GUESS[shape];
}

/** Lays the drawn rows between the two paddings that stand for the others. */
function setPadding(list: HTMLElement): void {
  const top = win.tops[win.start];
  const bottom = win.tops[win.items.length] - win.tops[win.end];
  list.style.paddingTop = top > 0 ? `${top}px` : '';
  list.style.paddingBottom = bottom > 0 ? `${bottom}px` : '';
}

/**
 * True when the view stands at the very end of the list (the scrollbar
 * dragged to the bottom). Read before rows are drawn: drawn rows taller than
 * guessed already move the end away.
 */
function viewAtEnd(): boolean {
  const view = byId('expanded-view');
  return view.scrollHeight > view.clientHeight && view.scrollTop + view.clientHeight >= view.scrollHeight - 1;
}

/**
 * Measures the drawn rows, re-estimates the others from them, and scrolls by
 * however far that moved the row at the top of the view, so it stays put. A
 * view `atEnd` stays at the end instead: kept on its top row, it would stop
 * short of the last rows when they turn out taller than guessed.
 */
function measure(list: HTMLElement, anchor: number, atEnd: boolean): void {
  const view = byId('expanded-view');
  const before = win.tops[anchor];
  const gap = parseFloat(getComputedStyle(list).rowGap) || 0;
  let changed = gap !== win.gap;
  win.gap = gap;
  win.els.forEach((el, k) => {
    // A row fading out or holding a field is not its usual height.
    if (el.classList.contains('deleting') || el.querySelector('input')) return;
    const height = el.getBoundingClientRect().height;
    if (height <= 0) return; // not laid out
    const item = win.items[win.start + k];
    const known = win.measured.get(item.size);
    if (known === undefined) {
      const seen = win.learned.get(item.shape) ?? { sum: 0, count: 0 };
      win.learned.set(item.shape, { sum: seen.sum + height, count: seen.count + 1 });
      changed = true;
    } else if (known !== height) {
      // The same row at a new height: the font or the width changed, and
      // what was learned of its kind no longer holds.
      win.learned.set(item.shape, { sum: height, count: 1 });
      changed = true;
    }
    win.measured.set(item.size, height);
    if (win.heights[win.start + k] !== height) changed = true;
  });
  if (!changed) return;
  win.items.forEach((item, i) => (win.heights[i] = win.measured.get(item.size) ?? estimate(item.shape)));
  win.tops = rowTops(win.heights, gap);
  setPadding(list);
  const moved = win.tops[anchor] - before;
  if (atEnd) view.scrollTop = view.scrollHeight;
  else if (anchor >= win.start && anchor < win.end && moved !== 0) view.scrollTop += moved;
}

/** Draws the list (or the welcome panel) and the collapse button, keeping the scroll offset. */
export function drawList(ctrl: Controller): void {
  const view = byId('expanded-view');
  const list = byId('expanded-task-list');
  // A redraw (say, the watcher reporting a write) must not wipe what the user
  // is typing; the field's commit or Escape redraws afterwards.
  if (openField()) return;
  const scrolled = [view.scrollTop, list.scrollTop];
  const atEnd = viewAtEnd();
  const spot = focusSpot(list);
  const { page } = ctrl;
  // The welcome panel is prose, not a tree of tasks.
  list.setAttribute('role', page.filePath === null ? 'region' : 'tree');
  list.setAttribute('aria-multiselectable', String(page.multiSelect));

  if (page.filePath === null) {
    win.items = [];
    win.tops = new Float64Array(1);
    win.start = win.end = 0;
    patchRows(list, [{ key: 'welcome', build: () => welcomePanel(ctrl) }]);
    win.els = [];
    setPadding(list);
  } else {
    const items = listItems(ctrl);
    // Heights of rows no longer in the file are dropped with them.
    const measured = new Map<string, number>();
    const heights = new Float64Array(items.length);
    items.forEach((item, i) => {
      const known = win.measured.get(item.size);
      if (known !== undefined) measured.set(item.size, known);
      heights[i] = known ?? estimate(item.shape);
    });
    Object.assign(win, { items, heights, measured, tops: rowTops(heights, win.gap) });
    const { from, to, top } = band();
    ({ start: win.start, end: win.end } = rowsInBand(win.tops, from, to));
    patchRows(list, items.slice(win.start, win.end).map((item) => ({ key: item.key(), build: item.build })));
    win.els = [...list.children] as HTMLElement[];
    setPadding(list);
    drawCollapseButton(page.collapsedHeadings);
    [view.scrollTop, list.scrollTop] = scrolled;
    measure(list, rowsInBand(win.tops, top, top + 1).start, atEnd);
    // A list now shorter than the offset it had is scrolled back by the
    // browser, past the rows just drawn: draw the ones it shows.
    slideWindow();
    refocus(list, spot);
    return;
  }
  drawCollapseButton(page.collapsedHeadings);
  [view.scrollTop, list.scrollTop] = scrolled;
}

/**
 * Brings the drawn rows in line with the view after a scroll or a resize:
 * rows that left the band go, rows that entered it are built, and the rest
 * stay as they are (a drag mark or a fading row included).
 */
function slideWindow(): void {
  if (win.items.length === 0) return;
  const list = byId('expanded-task-list');
  const atEnd = viewAtEnd();
  const { from, to, top } = band();
  const { start, end } = rowsInBand(win.tops, from, to);
  if (start === win.start && end === win.end) return;
  // A field leaving with its row commits the way clicking away does. Its
  // commit may redraw, so look again afterwards.
  const field = openField();
  if (field) {
    const row = field.closest<HTMLElement>('.expanded-entry');
    const owner = row?.classList.contains('insert-row') ? row.previousElementSibling : row;
    const at = win.els.indexOf(owner as HTMLElement);
    if (at < 0 || win.start + at < start || win.start + at >= end) {
      field.dispatchEvent(new FocusEvent('blur'));
      slideWindow();
      return;
    }
  }
  const anchor = rowsInBand(win.tops, top, top + 1).start;
  const drop = (el: HTMLElement) => {
    const next = el.nextElementSibling;
    if (next?.classList.contains('insert-row')) next.remove();
    el.remove();
  };
  const build = (i: number, j: number) => win.items.slice(i, j).map((item) => keyedBuild(item));
  if (start >= win.end || end <= win.start) {
    for (const el of win.els) drop(el);
    win.els = build(start, end);
    list.append(...win.els);
  } else {
    const kept = win.els.slice(Math.max(start - win.start, 0), Math.min(end, win.end) - win.start);
    win.els.slice(0, Math.max(start - win.start, 0)).forEach(drop);
    win.els.slice(Math.min(end, win.end) - win.start).forEach(drop);
    const before = start < win.start ? build(start, win.start) : [];
    const after = end > win.end ? build(win.end, end) : [];
    list.prepend(...before);
    list.append(...after);
    win.els = [...before, ...kept, ...after];
  }
  win.start = start;
  win.end = end;
  setPadding(list);
  measure(list, anchor, atEnd);
}

/**
 * Where the keyboard focus is in the list, as a selector that finds the same
 * row (or its tick mark) after the row is rebuilt; null when it is elsewhere.
 */
function focusSpot(list: HTMLElement): string | null {
  const active = document.activeElement;
  if (!active || !list.contains(active)) return null;
  const task = active.closest<HTMLElement>('.expanded-entry[data-line]');
  const heading = active.closest<HTMLElement>('.expanded-section-header[data-heading]');
  const spot = task
    ? `.expanded-entry[data-line="${task.dataset.line}"]`
    : heading
      ? `.expanded-section-header[data-heading="${heading.dataset.heading}"]`
      : null;
  return spot && active.classList.contains('entry-check') ? `${spot} .entry-check` : spot;
}

/** A redraw that rebuilt the focused row gives its focus to the new one. */
function refocus(list: HTMLElement, spot: string | null): void {
  if (!spot || list.contains(document.activeElement)) return;
  list.querySelector<HTMLElement>(spot)?.focus({ preventScroll: true });
}

function keyedBuild(item: Item): HTMLElement {
  return buildRow({ key: item.key(), build: item.build });
}

// Each key holds everything its row shows, so an equal key means an equal row.
const SEP = '\u0001';

/**
 * The rows of the document in order. Rows hidden by collapsed headings are
 * left out rather than drawn hidden, so the window never holds thousands of
 * rows of no height.
 */
function listItems(ctrl: Controller): Item[] {
  const { page } = ctrl;
  const items: Item[] = [];
  const current = page.state ? [page.state.current_section, page.state.current_task] : [-1, -1];
  const mode = `${page.multiSelect}${SEP}${page.collapsedHeadings}`;
  // Screen readers learn the list's full length and each row's place from
  // these, as most of its rows are not in the DOM.
  let total = 0;
  page.document?.sections.forEach((section, si) => {
    if (section.name) total++;
    if (!page.collapsedHeadings || page.openHeading === si) total += section.tasks.length;
  });
  let place = 0;
  page.document?.sections.forEach((section, si) => {
    const shown = !page.collapsedHeadings || page.openHeading === si;
    const open = page.openHeading === si;
    if (section.name) {
      const at = ++place;
      const shape: Shape = section.level > 1 ? 'subheading' : 'heading';
      items.push({
        shape,
        size: `h${SEP}${section.level}${SEP}${section.name}`,
        key: () => ['h', mode, si, open, section.level, section.name, at, total].join(SEP),
        build: () => placed(headingRow(ctrl, section, si), at, total),
      });
    }
    if (!shown) return;
    if (section.tasks.length === 0) {
      const line = section.heading_line + 1;
      items.push({
        shape: 'zone',
        size: 'z',
        key: () => ['z', line].join(SEP),
        build: () => {
          const zone = make('div', 'section-drop-zone');
          zone.dataset.line = String(line);
          zone.setAttribute('aria-hidden', 'true');
          return zone;
        },
      });
    }
    section.tasks.forEach((task, ti) => {
      const at = ++place;
      const withPath = task.heading_path.length > 0;
      items.push({
        shape: withPath ? 'task-path' : 'task',
        size: `${withPath ? 'p' : 't'}${SEP}${task.text}`,
        key: () => {
          const active = si === current[0] && ti === current[1];
          const selected = page.multiSelect && page.selection.has(task.line_number);
          const fading = deletingLines.has(task.line_number);
          return ['t', mode, si, ti, task.line_number, active, selected, fading, task.completed, task.display_mode, task.heading_path.join(SEP), task.text, at, total].join(SEP);
        },
        build: () => {
          const row = placed(taskRow(ctrl, task, si, ti), at, total);
          if (si === current[0] && ti === current[1]) row.classList.add('active');
          if (deletingLines.has(task.line_number)) row.classList.add('deleting');
          // The dragged row may scroll out and back in while it is dragged.
          if (page.dragging && page.dragSourceLine === task.line_number) row.classList.add('dragging');
          return row;
        },
      });
    });
  });
  if (page.multiSelect) {
    items.push({ shape: 'bar', size: 'bar', key: () => `bar${SEP}${page.selection.size}`, build: () => multiSelectBar(ctrl) });
  }
  return items;
}

function placed(row: HTMLElement, at: number, total: number): HTMLElement {
  row.setAttribute('aria-posinset', String(at));
  row.setAttribute('aria-setsize', String(total));
  return row;
}

function drawCollapseButton(collapsed: boolean): void {
  const button = byId('btn-collapse-headings');
  setIcon(button, collapsed ? '⊞' : '⊟');
  button.title = collapsed ? 'Expand all headings' : 'Collapse all headings';
  button.classList.toggle('active', collapsed);
  button.setAttribute('aria-pressed', String(collapsed));
}

function iconLine(className: string, text: string): HTMLElement {
  const line = make('p', className);
  setTextWithIcons(line, text);
  return line;
}

function welcomePanel(ctrl: Controller): HTMLElement {
  const panel = make('div', 'welcome-panel');
  const link = make('a', 'welcome-link', 'Click here to open tutorial.md');
  link.tabIndex = 0;
  link.setAttribute('role', 'link');
  const open = (e: Event) => {
    e.preventDefault();
    void ctrl.editInEditor();
  };
  link.addEventListener('click', open);
  link.addEventListener('keydown', (e) => e.key === 'Enter' && open(e));
  const linkLine = iconLine('welcome-line', '→ ');
  linkLine.append(link);
  panel.append(
    make('p', 'welcome-title', 'Welcome!'),
    iconLine('welcome-line', 'Press 📄 to create a new file, or ＋ to open an existing one.'),
    make('p', 'welcome-line', 'For the full guide with all features and use cases:'),
    linkLine,
    iconLine('welcome-line welcome-hint', '(or tap the ✎ icon anytime)'),
  );
  return panel;
}

function headingRow(ctrl: Controller, section: Section, si: number): HTMLElement {
  const { page } = ctrl;
  const row = make('div', 'expanded-section-header', section.name);
  // A tree, not a list: WebKit keeps aria-expanded on a tree item only, and
  // Orca presents a focused tree item where it skips a list item.
  row.setAttribute('role', 'treeitem');
  row.setAttribute('aria-level', String(Math.max(section.level, 1)));
  row.dataset.heading = String(si);
  row.style.paddingLeft = `${HEADING_INDENT_BASE_PX + (Math.max(section.level, 1) - 1) * HEADING_INDENT_STEP_PX}px`;
  if (section.level > 1) row.classList.add('child');
  if (page.collapsedHeadings) {
    row.classList.add('collapsible');
    row.setAttribute('aria-expanded', String(page.openHeading === si));
    if (page.openHeading === si) row.classList.add('heading-active');
    row.tabIndex = 0;
    row.addEventListener('click', () => {
      page.openHeading = page.openHeading === si ? null : si;
      drawList(ctrl);
    });
  }
  return row;
}

function taskRow(ctrl: Controller, task: TaskItem, si: number, ti: number): HTMLElement {
  const { page } = ctrl;
  const row = make('div', 'expanded-entry');
  row.setAttribute('role', 'treeitem');
  row.setAttribute('aria-level', String(Math.max(page.document?.sections[si]?.level ?? 0, 0) + 1));
  row.dataset.si = String(si);
  row.dataset.ti = String(ti);
  row.dataset.line = String(task.line_number);
  row.tabIndex = 0;
  if (task.completed) row.classList.add('done');

  const mark = make('span', 'entry-check');
  mark.dataset.index = String(task.line_number);
  if (page.multiSelect) {
    const selected = page.selection.has(task.line_number);
    mark.classList.add('multi');
    mark.classList.toggle('selected', selected);
    setIcon(mark, selected ? '☑' : '□');
    mark.setAttribute('role', 'checkbox');
    mark.setAttribute('aria-checked', String(selected));
    mark.tabIndex = 0;
    row.setAttribute('aria-selected', String(selected));
  } else {
    mark.classList.add('expanded-task-toggle');
    if (task.display_mode === 'action') {
      setIcon(mark, task.completed ? '✔' : '□');
      mark.setAttribute('role', 'checkbox');
      mark.setAttribute('aria-checked', String(task.completed));
      mark.tabIndex = 0;
      row.setAttribute('aria-checked', String(task.completed));
    } else if (task.display_mode === 'bullet') {
      mark.classList.add('bullet');
      setIcon(mark, '•');
    } else {
      mark.hidden = true;
    }
  }

  const text = make('span', 'entry-text');
  renderInline(text, task.text);
  row.append(mark, text);
  const spoken = spokenText(text);
  if (mark.getAttribute('role') === 'checkbox') mark.setAttribute('aria-label', `${page.multiSelect ? 'Select' : 'Done'}: ${spoken}`);
  const path = task.heading_path.join(' › ');
  if (path) {
    row.classList.add('with-context');
    row.append(make('span', 'expanded-task-context', path));
  }
  // Named by its text and headings alone, not by its tick box's name as well.
  row.setAttribute('aria-label', path ? `${spoken}, ${path}` : spoken);
  return row;
}

function multiSelectBar(ctrl: Controller): HTMLElement {
  const bar = make('div', 'multi-select-bar');
  bar.id = 'multi-select-bar';
  const del = make('button', 'small-btn danger', `Delete Selected (${ctrl.page.selection.size})`);
  del.addEventListener('click', () => void deleteSelected(ctrl));
  const toggle = make('button', 'small-btn', 'Toggle Selected');
  toggle.addEventListener('click', () => void toggleSelected(ctrl));
  bar.append(del, toggle);
  return bar;
}

function onListClick(ctrl: Controller, e: MouseEvent): void {
  const { page } = ctrl;
  if (page.dragging) return;
  const target = e.target as Element;
  if (target.closest('input')) return;
  const row = target.closest<HTMLElement>('.expanded-entry[data-si]');
  if (!row) return;
  const line = Number(row.dataset.line);
  if (page.multiSelect) {
    flipSelection(ctrl, line);
    drawList(ctrl);
    return;
  }
  const mark = target.closest<HTMLElement>('.expanded-task-toggle');
  if (mark) {
    void toggleLine(ctrl, Number(mark.dataset.index));
    return;
  }
  void jumpTo(ctrl, Number(row.dataset.si), Number(row.dataset.ti));
}

/**
 * Keys on a focused row, tick mark or collapsible heading: Space ticks (or,
 * in multi-select, selects) as a click on the mark does, Enter edits the
 * task as "Edit Task" does, and both open or close a collapsible heading.
 */
function onListKey(ctrl: Controller, e: KeyboardEvent): void {
  const { page } = ctrl;
  if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
    moveAlongTree(e);
    return;
  }
  if ((e.key !== ' ' && e.key !== 'Enter') || e.isComposing || e.altKey || e.ctrlKey || e.metaKey) return;
  const target = e.target as Element;
  // Fields and the multi-select bar's buttons keep their own keys.
  if (target.closest('input, button') || page.dragging) return;
  const heading = target.closest<HTMLElement>('.expanded-section-header.collapsible');
  if (heading) {
    e.preventDefault();
    heading.click();
    return;
  }
  const row = target.closest<HTMLElement>('.expanded-entry[data-si]');
  if (!row) return;
  e.preventDefault(); // Space would scroll the view
  const line = Number(row.dataset.line);
  if (page.multiSelect) {
    if (e.key === ' ') {
      flipSelection(ctrl, line);
      drawList(ctrl);
    }
  } else if (e.key === 'Enter') {
    if (ctrl.hasPath()) editTask(ctrl, line);
  } else if (row.querySelector('.expanded-task-toggle:not([hidden])')) {
    void toggleLine(ctrl, line);
  }
}

/** Up and Down move between the focusable rows and headings, as in any tree. */
function moveAlongTree(e: KeyboardEvent): void {
  const target = e.target as HTMLElement;
  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey || target.getAttribute('role') !== 'treeitem') return;
  const items = [...byId('expanded-task-list').querySelectorAll<HTMLElement>('[role="treeitem"][tabindex="0"]')];
  const next = items[items.indexOf(target) + (e.key === 'ArrowDown' ? 1 : -1)];
  if (!next) return;
  e.preventDefault(); // the view scrolls to the focused row, not by a line
  next.focus();
}

async function jumpTo(ctrl: Controller, si: number, ti: number): Promise<void> {
  try {
    ctrl.setState(await commands.setPosition(si, ti));
    ctrl.redraw();
  } catch (e) {
    ctrl.logError(e);
  }
}

let adding = false;

/** The add-task row: appends the typed line to the current section. */
async function addTask(ctrl: Controller): Promise<void> {
  const { page } = ctrl;
  const input = byId<HTMLInputElement>('add-task-input');
  const typed = input.value.trim();
  if (!typed || !ctrl.hasPath() || adding) return;
  const text = withFormatPrefix(typed, editMode(page.state), cursorDisplayMode(page.document, page.state));
  adding = true;
  try {
    ctrl.setDocument(await commands.appendTask(page.filePath!, text));
    // The line is in the file: clear the field now, so a later failure cannot
    // tempt a second Enter into adding it twice. Text typed meanwhile stays.
    if (input.value.trim() === typed) input.value = '';
    ctrl.setState(await commands.getState());
    if (typed.startsWith('#')) {
      const last = Math.max((page.document?.sections.length ?? 1) - 1, 0);
      ctrl.setState(await commands.setPosition(last, 0));
    }
  } catch (e) {
    ctrl.logError(e);
  } finally {
    adding = false;
  }
  ctrl.redraw();
}
