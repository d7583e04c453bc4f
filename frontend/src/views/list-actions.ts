// What the list does to single rows and to the multi-select selection: tick,
// edit in place, insert below, delete, and the bulk actions. Every change is a
// host command; the answers replace the controller's copies, then it redraws.

import type { Controller } from '../controller-api';
import { commands, FILE_CHANGED_ON_DISK } from '../host';
import { make, wait } from './dom';
import { editMode, taskAtLine, withFormatPrefix } from './prefix';

/** How long a deleted row animates out before the delete is sent. */
export const DELETE_ANIMATION_MS = 250;

/**
 * Lines fading out before their delete is sent. Rows built meanwhile (a
 * scroll brings one in, a redraw rebuilds one) fade with the rest. Once the
 * deletes start the numbers shift, so the set only lasts the animation.
 */
export const deletingLines = new Set<number>();

async function fadeOut(lines: number[]): Promise<void> {
  for (const line of lines) {
    deletingLines.add(line);
    rowForLine(line)?.classList.add('deleting');
  }
  await wait(DELETE_ANIMATION_MS);
  deletingLines.clear();
}

/** A field of the list still being typed in; redraws wait for it. */
export function openField(): HTMLInputElement | null {
  return document.querySelector<HTMLInputElement>('#expanded-task-list .entry-edit-field:not(.settled)');
}

export function rowForLine(line: number): HTMLElement | null {
  return document.querySelector<HTMLElement>(`#expanded-task-list .expanded-entry[data-line="${line}"]`);
}

/** Ticks or unticks one line, then refreshes the state and redraws. */
export async function toggleLine(ctrl: Controller, line: number): Promise<void> {
  if (!ctrl.hasPath()) return;
  try {
    ctrl.setDocument(await commands.toggleTask(ctrl.page.filePath!, line, seenText(ctrl, line)));
    ctrl.setState(await commands.getState());
    ctrl.redraw();
  } catch (e) {
    await ctrl.editFailed(e);
  }
}

/** The text the page shows for a line, which an edit sends along to be checked. */
function seenText(ctrl: Controller, line: number): string | undefined {
  return taskAtLine(ctrl.page.document, line)?.text;
}

/**
 * A text field that commits once (Enter or losing focus) or gives up (Escape).
 * Escape goes no further, so it cannot also leave multi-select. Every way out
 * ends in a redraw, which also draws what the list held back meanwhile.
 */
function oneShotField(onCommit: (text: string) => void, onAbandon: () => void): HTMLInputElement {
  const field = make('input', 'entry-edit-field');
  field.type = 'text';
  field.spellcheck = false;
  field.autocomplete = 'off';
  let settled = false;
  const settle = (commit: boolean) => {
    if (settled) return;
    settled = true;
    field.classList.add('settled');
    if (commit) onCommit(field.value.trim());
    else onAbandon();
  };
  field.addEventListener('keydown', (e) => {
    if (e.isComposing) return;
    if (e.key === 'Enter') {
      e.preventDefault();
      settle(true);
    } else if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      settle(false);
    }
  });
  field.addEventListener('blur', () => settle(true));
  return field;
}

/** Replaces the row's text with a field holding the task's raw text. */
export function editTask(ctrl: Controller, line: number): void {
  const row = rowForLine(line);
  const textEl = row?.querySelector('.entry-text');
  if (!row || !textEl) return;
  // Taken now: a redraw held back while the field is open may already have
  // replaced the document by the time the edit is sent.
  const seen = seenText(ctrl, line);
  const original = seen ?? textEl.textContent ?? '';
  const field = oneShotField(
    (newText) => void commitEdit(ctrl, line, original, newText, seen),
    () => ctrl.redraw(),
  );
  field.value = original;
  field.setAttribute('aria-label', 'Edit task');
  textEl.replaceWith(field);
  field.focus();
  field.select();
}

async function commitEdit(
  ctrl: Controller,
  line: number,
  original: string,
  newText: string,
  seen: string | undefined,
): Promise<void> {
  // Clicking away from an untouched field must not rewrite the line: the host
  // rebuilds it from its marker and the new text, which would drop its
  // indentation (or, in full-line mode, the marker itself).
  if (newText === original.trim() || !ctrl.hasPath()) {
    ctrl.redraw();
    return;
  }
  try {
    ctrl.setDocument(
      await commands.editTaskLine(ctrl.page.filePath!, line, newText, editMode(ctrl.page.state), seen),
    );
    ctrl.setState(await commands.getState());
    ctrl.redraw();
  } catch (e) {
    await ctrl.editFailed(e); // the field stays until the next redraw
  }
}

/** Opens an empty field in a new row under the task on this line. */
export function addTaskBelow(ctrl: Controller, line: number): void {
  const row = rowForLine(line);
  if (!row) return;
  const referenceMode = taskAtLine(ctrl.page.document, line)?.display_mode || 'action';
  const seen = seenText(ctrl, line);
  const insertRow = make('div', 'expanded-entry insert-row');
  insertRow.setAttribute('role', 'listitem');
  const field = oneShotField(
    (typed) => {
      if (!typed) {
        insertRow.remove();
        ctrl.redraw();
        return;
      }
      void commitInsert(ctrl, line, withFormatPrefix(typed, editMode(ctrl.page.state), referenceMode), seen);
    },
    () => {
      insertRow.remove();
      ctrl.redraw();
    },
  );
  field.setAttribute('aria-label', 'New task');
  insertRow.append(field);
  row.after(insertRow);
  field.focus();
}

async function commitInsert(ctrl: Controller, line: number, text: string, seen: string | undefined): Promise<void> {
  if (!ctrl.hasPath()) return;
  try {
    ctrl.setDocument(await commands.insertTaskAfter(ctrl.page.filePath!, line, text, seen));
    ctrl.setState(await commands.getState());
    ctrl.redraw();
  } catch (e) {
    await ctrl.editFailed(e);
  }
}

/** Animates the row out, deletes the line, and keeps the banner on the same task. */
export async function deleteTask(ctrl: Controller, line: number): Promise<void> {
  if (!ctrl.hasPath()) return;
  const row = rowForLine(line);
  const section = Number(row?.dataset.si ?? -1);
  const index = Number(row?.dataset.ti ?? -1);
  const seen = seenText(ctrl, line);
  await fadeOut([line]);
  try {
    ctrl.setDocument(await commands.deleteTask(ctrl.page.filePath!, line, seen));
    const state = await commands.getState();
    // The tasks after the deleted one moved up by one; follow them locally
    // until the next state read. Only the cursor's own section moves.
    if (state.current_task > 0 && section === state.current_section && index <= state.current_task) {
      state.current_task -= 1;
    }
    ctrl.setState(state);
  } catch (e) {
    await ctrl.editFailed(e);
  }
  ctrl.redraw();
}

function leaveMultiSelect(ctrl: Controller): void {
  ctrl.page.selection.clear();
  ctrl.page.multiSelect = false;
}

/**
 * Deletes every selected line, highest first, so the lines still to go keep
 * their numbers. A line that fails is logged and the rest still go.
 */
export async function deleteSelected(ctrl: Controller): Promise<void> {
  const { page } = ctrl;
  if (!ctrl.hasPath() || page.selection.size === 0) return;
  const lines = [...page.selection].sort((a, b) => b - a);
  // Highest first, so the lines still to go keep their numbers and texts.
  const seen = new Map(lines.map((line) => [line, seenText(ctrl, line)]));
  await fadeOut(lines);
  let changed: unknown = null;
  for (const line of lines) {
    try {
      ctrl.setDocument(await commands.deleteTask(page.filePath!, line, seen.get(line)));
    } catch (e) {
      if (e === FILE_CHANGED_ON_DISK) changed = e;
      else ctrl.logError(e);
    }
  }
  await refreshStateAndLeave(ctrl);
  if (changed) await ctrl.editFailed(changed);
}

/** Toggles every selected line in the order they were selected. */
export async function toggleSelected(ctrl: Controller): Promise<void> {
  const { page } = ctrl;
  if (!ctrl.hasPath() || page.selection.size === 0) return;
  const lines = [...page.selection];
  // A toggle moves no line, so each line keeps the text the page showed.
  const seen = new Map(lines.map((line) => [line, seenText(ctrl, line)]));
  let changed: unknown = null;
  for (const line of lines) {
    try {
      ctrl.setDocument(await commands.toggleTask(page.filePath!, line, seen.get(line)));
    } catch (e) {
      if (e === FILE_CHANGED_ON_DISK) changed = e;
      else ctrl.logError(e);
    }
  }
  await refreshStateAndLeave(ctrl);
  if (changed) await ctrl.editFailed(changed);
}

async function refreshStateAndLeave(ctrl: Controller): Promise<void> {
  try {
    ctrl.setState(await commands.getState());
  } catch (e) {
    ctrl.logError(e);
  }
  leaveMultiSelect(ctrl);
  ctrl.redraw();
}

export function flipSelection(ctrl: Controller, line: number): void {
  const { selection } = ctrl.page;
  if (selection.has(line)) selection.delete(line);
  else selection.add(line);
}

export function selectAll(ctrl: Controller): void {
  for (const section of ctrl.page.document?.sections ?? []) {
    for (const task of section.tasks) ctrl.page.selection.add(task.line_number);
  }
}

export function exitMultiSelect(ctrl: Controller): void {
  leaveMultiSelect(ctrl);
}
