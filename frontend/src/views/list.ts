// The expanded task list: every heading and task of the file, drawn afresh on
// each change, with the add-task row above it and the multi-select bar below.

import type { Controller } from '../controller-api';
import { commands } from '../host';
import type { Section, TaskItem } from '../types';
import { byId, make } from './dom';
import { deleteSelected, flipSelection, openField, toggleLine, toggleSelected } from './list-actions';
import { patchRows, type KeyedRow } from './keyed-rows';
import { mountListDrag } from './list-drag';
import { renderInline } from './links';
import { cursorDisplayMode, editMode, withFormatPrefix } from './prefix';

const HEADING_INDENT_BASE_PX = 6;
const HEADING_INDENT_STEP_PX = 12;

export function mountList(ctrl: Controller): void {
  const view = byId('expanded-view');
  const input = byId<HTMLInputElement>('add-task-input');

  ctrl.registerViews({ drawList: () => drawList(ctrl) });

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
  mountListDrag(ctrl);

  // Escape leaves multi-select; while a menu is open the menu takes it first.
  document.addEventListener('keydown', (e) => {
    const { page } = ctrl;
    if (e.key !== 'Escape' || page.menuOpen || !page.multiSelect) return;
    page.multiSelect = false;
    page.selection.clear();
    drawList(ctrl);
  });
}

/** Draws the list (or the welcome panel) and the collapse button, keeping the scroll offset. */
export function drawList(ctrl: Controller): void {
  const view = byId('expanded-view');
  const list = byId('expanded-task-list');
  // A redraw (say, the watcher reporting a write) must not wipe what the user
  // is typing; the field's commit or Escape redraws afterwards.
  if (openField()) return;
  const scrolled = [view.scrollTop, list.scrollTop];
  const { page } = ctrl;

  patchRows(list, page.filePath === null ? [{ key: 'welcome', build: () => welcomePanel(ctrl) }] : listRows(ctrl));
  drawCollapseButton(page.collapsedHeadings);
  [view.scrollTop, list.scrollTop] = scrolled;
}

// Each key holds everything its row shows, so an equal key means an equal row.
const SEP = '\u0001';

function listRows(ctrl: Controller): KeyedRow[] {
  const { page } = ctrl;
  const rows: KeyedRow[] = [];
  const current = page.state ? [page.state.current_section, page.state.current_task] : [-1, -1];
  const mode = `${page.multiSelect}${SEP}${page.collapsedHeadings}`;
  page.document?.sections.forEach((section, si) => {
    const shown = !page.collapsedHeadings || page.openHeading === si;
    const open = page.openHeading === si;
    if (section.name) {
      rows.push({
        key: ['h', mode, si, open, section.level, section.name].join(SEP),
        build: () => headingRow(ctrl, section, si),
      });
    }
    if (section.tasks.length === 0) {
      const line = section.heading_line + 1;
      rows.push({
        key: ['z', shown, line].join(SEP),
        build: () => {
          const zone = make('div', 'section-drop-zone');
          zone.dataset.line = String(line);
          zone.setAttribute('aria-hidden', 'true');
          if (!shown) zone.classList.add('collapsed');
          return zone;
        },
      });
    }
    section.tasks.forEach((task, ti) => {
      const active = si === current[0] && ti === current[1];
      const selected = page.multiSelect && page.selection.has(task.line_number);
      rows.push({
        key: ['t', mode, si, ti, task.line_number, shown, active, selected, task.completed, task.display_mode, task.heading_path.join(SEP), task.text].join(SEP),
        build: () => {
          const row = taskRow(ctrl, task, si, ti);
          if (!shown) row.classList.add('collapsed');
          if (active) row.classList.add('active');
          return row;
        },
      });
    });
  });
  if (page.multiSelect) {
    rows.push({ key: `bar${SEP}${page.selection.size}`, build: () => multiSelectBar(ctrl) });
  }
  return rows;
}

function drawCollapseButton(collapsed: boolean): void {
  const button = byId('btn-collapse-headings');
  button.textContent = collapsed ? '⊞' : '⊟';
  button.title = collapsed ? 'Expand all headings' : 'Collapse all headings';
  button.classList.toggle('active', collapsed);
  button.setAttribute('aria-pressed', String(collapsed));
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
  const linkLine = make('p', 'welcome-line', '→ ');
  linkLine.append(link);
  panel.append(
    make('p', 'welcome-title', 'Welcome!'),
    make('p', 'welcome-line', 'Press 📄 to create a new file, or ＋ to open an existing one.'),
    make('p', 'welcome-line', 'For the full guide with all features and use cases:'),
    linkLine,
    make('p', 'welcome-line welcome-hint', '(or tap the ✎ icon anytime)'),
  );
  return panel;
}

function headingRow(ctrl: Controller, section: Section, si: number): HTMLElement {
  const { page } = ctrl;
  const row = make('div', 'expanded-section-header', section.name);
  row.setAttribute('role', 'listitem');
  row.setAttribute('aria-level', String(section.level));
  row.style.paddingLeft = `${HEADING_INDENT_BASE_PX + (Math.max(section.level, 1) - 1) * HEADING_INDENT_STEP_PX}px`;
  if (section.level > 1) row.classList.add('child');
  if (page.collapsedHeadings) {
    row.classList.add('collapsible');
    row.setAttribute('aria-expanded', String(page.openHeading === si));
    if (page.openHeading === si) row.classList.add('heading-active');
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
  row.setAttribute('role', 'listitem');
  row.dataset.si = String(si);
  row.dataset.ti = String(ti);
  row.dataset.line = String(task.line_number);
  if (task.completed) row.classList.add('done');

  const mark = make('span', 'entry-check');
  mark.dataset.index = String(task.line_number);
  if (page.multiSelect) {
    const selected = page.selection.has(task.line_number);
    mark.classList.add('multi');
    mark.classList.toggle('selected', selected);
    mark.textContent = selected ? '☑' : '□';
    mark.setAttribute('role', 'checkbox');
    mark.setAttribute('aria-checked', String(selected));
    mark.setAttribute('aria-label', 'Select');
    row.setAttribute('aria-selected', String(selected));
  } else {
    mark.classList.add('expanded-task-toggle');
    if (task.display_mode === 'action') {
      mark.textContent = task.completed ? '✔' : '□';
      mark.setAttribute('role', 'checkbox');
      mark.setAttribute('aria-checked', String(task.completed));
      mark.setAttribute('aria-label', 'Done');
    } else if (task.display_mode === 'bullet') {
      mark.classList.add('bullet');
      mark.textContent = '•';
    } else {
      mark.hidden = true;
    }
  }

  const text = make('span', 'entry-text');
  renderInline(text, task.text);
  row.append(mark, text);
  if (task.heading_path.length > 0) {
    row.classList.add('with-context');
    row.append(make('span', 'expanded-task-context', task.heading_path.join(' › ')));
  }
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
