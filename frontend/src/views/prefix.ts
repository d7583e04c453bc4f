// The format prefix a typed line gets before it goes into the file, so that a
// plain "buy milk" typed under a list of tick boxes becomes a tick box too.

import type { TaskItem, TodoDocument, AppStateData } from '../types';

// Lines that already say what they are: tick boxes (either spelling),
// bullets, headings and numbered steps.
const HAS_PREFIX = /^(?:- \[[ xX]\]|\[[ xX]\]|\* |#|\d+\.\s)/;

/** The text to send for a typed line, given the edit mode and the display mode of a neighbouring task. */
export function withFormatPrefix(typed: string, editMode: string, referenceMode: string): string {
  const text = typed.trim();
  if (HAS_PREFIX.test(text) || editMode === 'full') return text;
  switch (referenceMode) {
    case 'bullet':
      return '* ' + text;
    case 'numbered':
      return '1. ' + text;
    case 'plain':
      return text;
    default:
      return '[ ] ' + text;
  }
}

/** The edit mode setting, "preserve" before any state arrived. */
export function editMode(state: AppStateData | null): string {
  return state?.edit_task_mode ?? 'preserve';
}

/**
 * Display mode of the task the cursor names in its section, the index clamped
 * to the section's last task; "action" when there is nothing to go by.
 */
export function cursorDisplayMode(doc: TodoDocument | null, state: AppStateData | null): string {
  const section = doc?.sections[state?.current_section ?? 0];
  if (!section || section.tasks.length === 0) return 'action';
  const index = Math.min(Math.max(state?.current_task ?? 0, 0), section.tasks.length - 1);
  return section.tasks[index].display_mode || 'action';
}

/** The task with this line number, or null. */
export function taskAtLine(doc: TodoDocument | null, line: number): TaskItem | null {
  for (const section of doc?.sections ?? []) {
    for (const task of section.tasks) if (task.line_number === line) return task;
  }
  return null;
}
