// The page's state at load, the records used when the host cannot be read,
// and the one rule that finds the current task.

import type { PageState, ViewName } from './controller-api';
import type { AppStateData, TaskItem, TodoDocument } from './types';

/** The element of each view that folds open under the banner. */
export const VIEW_ID: Record<ViewName, string> = { settings: 'settings-view', list: 'expanded-view', info: 'info-view' };

/**
 * Folds or unfolds a view. A folded view is also inert, so its controls are
 * out of the Tab order and no key reaches them while it cannot be seen.
 */
export function setFolded(view: HTMLElement | null, folded: boolean): void {
  view?.classList.toggle('view-closed', folded);
  view?.toggleAttribute('inert', folded);
  // The button that opens the view says whether it is open.
  if (view?.id) {
    for (const button of document.querySelectorAll(`[aria-controls="${view.id}"]`)) {
      button.setAttribute('aria-expanded', String(!folded));
    }
  }
}

/**
 * Readies a view to unfold. Until first opened a view keeps the `hidden` it
 * has in the page source: left out of style and layout, its text sizes cost
 * the start nothing, and each one is a font search through the whole stack.
 * Laid out folded first, it then unfolds with its transition as any later time.
 */
export function readyToUnfold(view: HTMLElement | null): void {
  if (!view?.hidden) return;
  view.hidden = false;
  void view.offsetHeight;
}

export function initialPageState(): PageState {
  return {
    document: null,
    state: null,
    filePath: null,
    walkaroundStep: 0,
    settingsOpen: false,
    listOpen: false,
    busy: false,
    wheelAccumulator: 0,
    multiSelect: false,
    selection: new Set(),
    collapsedHeadings: false,
    openHeading: null,
    dragging: false,
    dragSourceLine: 0,
    menuOpen: false,
    menuGrewWindow: 0,
    autoScrollRunning: false,
    autoPinned: false,
    autoScrollValue: 0.5,
    autoScrollUnit: 's',
    widthPct: 35,
  };
}

/** Used when the start-up reads fail. */
export function fallbackState(): AppStateData {
  return {
    current_section: 0,
    current_task: 0,
    theme: 'system',
    auto_hide: true,
    monitor_index: 0,
    expanded: false,
    pinned: false,
    opacity: 70,
    show_counter: true,
    autohide_delay: 0.5,
    autoscroll_value: 0.5,
    autoscroll_unit: 's',
    banner_position: 'top-center',
    banner_width_pct: 35,
    font_size: 'md',
    shortcut_next_task: 'Ctrl+Alt+Shift+N',
    edit_task_mode: 'preserve',
    recent_files: [],
  };
}

export function emptyDocument(): TodoDocument {
  return { title: '', description: '', sections: [] };
}

/** Task `current_task` of section `current_section`, or null when either is out of range. */
export function currentTaskOf(doc: TodoDocument | null, state: AppStateData | null): TaskItem | null {
  if (!doc || !state) return null;
  return doc.sections[state.current_section]?.tasks[state.current_task] ?? null;
}

/** Both cursors name the same task position. */
export function sameCursor(a: AppStateData | null, b: AppStateData | null): boolean {
  return !!a && !!b && a.current_section === b.current_section && a.current_task === b.current_task;
}

export function sleep(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
