// Drawing the banner from the controller's copies: the walkaround while no
// file is open, else the current task, its context, the counter and progress.

import type { PageState } from '../controller-api';
import { currentTaskOf } from '../page-state';
import type { AppStateData, TaskItem, TodoDocument } from '../types';
import { spokenText } from './dom';
import { setIcon, setTextWithIcons } from './icons';
import { renderInline } from './links';
import { clampTaskText } from './task-clamp';
import { LAST_WALKAROUND_STEP, PRACTICE_STEP, walkaroundSteps } from './walkaround';

const PATH_SEPARATOR = ' › ';

const el = (id: string) => document.getElementById(id) as HTMLElement;

interface TickLook {
  shown: boolean;
  done?: boolean;
  bullet?: boolean;
}

/** The tick box and the struck-through text always change together. */
export function drawTick({ shown, done = false, bullet = false }: TickLook): void {
  const box = el('btn-done');
  box.hidden = !shown;
  box.classList.toggle('done', done);
  box.classList.toggle('bullet', bullet);
  setIcon(box, bullet ? '•' : done ? '☑' : '□');
  box.setAttribute('aria-checked', String(done));
  if (bullet) box.setAttribute('aria-disabled', 'true');
  else box.removeAttribute('aria-disabled');
  el('task-text').classList.toggle('task-completed', done);
}

/**
 * The tick box is named by the task it ticks, so a screen reader says which
 * one; called whenever the task text is drawn, so the name follows it.
 *
 * WebKitGTK sends no event when a name changes, and a reader that keeps names
 * (Orca) would go on saying the first task. A new element is a new object to
 * it, read afresh; one that had the focus gets it back, and is said at once.
 */
function nameTick(): void {
  const box = el('btn-done');
  const name = `Done: ${spokenText(el('task-text'))}`;
  if (box.getAttribute('aria-label') === name) return;
  const fresh = box.cloneNode(true) as HTMLElement;
  fresh.setAttribute('aria-label', name);
  const focused = document.activeElement === box;
  box.replaceWith(fresh);
  if (focused) fresh.focus({ preventScroll: true });
}

function drawContext(path: string[]): void {
  const icon = el('task-nest-icon');
  const context = el('task-context');
  if (path.length > 1) {
    icon.hidden = false;
    icon.title = path.join(PATH_SEPARATOR);
    context.textContent = path.slice(1).join(PATH_SEPARATOR);
  } else {
    icon.hidden = true;
    icon.removeAttribute('title');
    context.textContent = '';
  }
}

function drawProgress(fillPct: number, visible: boolean): void {
  el('progress-fill').style.width = `${fillPct}%`;
  el('progress-container').classList.toggle('progress-hidden', !visible);
}

function drawWalkaround(step: number, userAgent: string, shortcut: string | null): void {
  const { heading, text } = walkaroundSteps(userAgent, shortcut)[step];
  el('current-heading').textContent = heading;
  setTextWithIcons(el('task-text'), text);
  nameTick();
  drawTick({ shown: step === PRACTICE_STEP });
  drawContext([]);
  if (step === 0) {
    drawProgress(0, false);
    el('task-counter').textContent = '';
  } else {
    drawProgress((step / LAST_WALKAROUND_STEP) * 100, true);
    el('task-counter').textContent = `${step + 1} / ${LAST_WALKAROUND_STEP + 1}`;
  }
}

function drawTask(task: TaskItem | null, doc: TodoDocument, state: AppStateData): void {
  const heading = el('current-heading');
  if (!task) {
    heading.textContent = '';
    el('task-text').textContent = 'All tasks complete!';
    drawTick({ shown: false });
    drawContext([]);
    return;
  }
  const path = task.heading_path;
  heading.textContent = path.length > 1 ? path[0] : (doc.sections[state.current_section]?.name ?? '');
  renderInline(el('task-text'), task.text);
  nameTick();
  if (task.display_mode === 'action') drawTick({ shown: true, done: task.completed });
  else if (task.display_mode === 'bullet') drawTick({ shown: true, bullet: true });
  else drawTick({ shown: false });
  drawContext(path);
}

/** Done and total over every task of every section, all display modes. */
export function countTasks(doc: TodoDocument): { done: number; total: number } {
  let done = 0;
  let total = 0;
  for (const section of doc.sections) {
    for (const task of section.tasks) {
      total++;
      if (task.completed) done++;
    }
  }
  return { done, total };
}

/** The counter and the progress bar; the settings' counter box redraws these alone. */
export function drawCounter(page: PageState): void {
  const { document: doc, state } = page;
  if (!doc || !state) {
    el('task-counter').textContent = '';
    return;
  }
  const { done, total } = countTasks(doc);
  el('task-counter').textContent = state.show_counter && total > 0 ? `${done} / ${total}` : '';
  drawProgress(total > 0 ? (done / total) * 100 : 0, state.show_counter);
}

export function drawBanner(page: PageState, userAgent: string = navigator.userAgent): void {
  if (page.filePath === null) {
    drawWalkaround(page.walkaroundStep, userAgent, page.state?.shortcut_next_task ?? null);
  } else {
    if (page.document && page.state) drawTask(currentTaskOf(page.document, page.state), page.document, page.state);
    drawCounter(page);
  }
  clampTaskText();
}
