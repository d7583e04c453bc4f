// Drag to reorder in the expanded list. A press on a task row arms the drag;
// it starts once the pointer has moved 8 px up or down, so plain clicks stay
// clicks. The drop sends cmd_move_task, whose line lands directly above the
// line that stood at the target. Held near the top or bottom edge of the
// view, the drag scrolls the list, so rows not yet drawn can be reached.

import type { Controller } from '../controller-api';
import { commands, FILE_CHANGED_ON_DISK } from '../host';
import type { TodoDocument } from '../types';
import { edgeScrollStep } from './list-window';

const DRAG_THRESHOLD_PX = 8;
const DROP_TARGETS = '.expanded-entry[data-line], .section-drop-zone';
/** The band along each edge of the view where a drag scrolls, and the fastest step a frame. */
const EDGE_PX = 32;
const EDGE_STEP_PX = 16;

/**
 * The (fromLine, toLine) moves that put the selected lines, in their file
 * order, directly above the line at `target`. Each pair is in the numbering
 * of the file as it stands when that move is sent.
 *
 * Sending every selected line to the same target would turn the block upside
 * down (each line lands above the one moved before it). So the lowest line
 * goes above the target first, then each line above the one placed before
 * it, with the numbers followed through the earlier moves. Lines already in
 * place cost no write.
 */
export function planMoves(selected: Iterable<number>, target: number): Array<[number, number]> {
  const moving = [...new Set(selected)].sort((a, b) => b - a);
  if (moving.length === 0) return [];
  const movingSet = new Set(moving);
  // The first line at or after the target that stays put. Lines past the
  // last one we know of stand in for the end of the file.
  let anchor = target;
  while (movingSet.has(anchor)) anchor++;
  const order = Array.from({ length: Math.max(anchor, moving[0]) + 1 }, (_, i) => i); // position → original line
  const moves: Array<[number, number]> = [];
  for (const line of moving) {
    const from = order.indexOf(line);
    const to = order.indexOf(anchor);
    // A line moved to just above its own successor stays where it is.
    if (to !== from + 1) moves.push([from, to]);
    order.splice(from, 1);
    order.splice(from < to ? to - 1 : to, 0, line);
    anchor = line;
  }
  return moves;
}

/**
 * The text the page shows for the line each move takes, in the numbering of
 * the file as it stands before that move; undefined for a line it shows none.
 */
export function seenTextsOfMoves(doc: TodoDocument | null, moves: Array<[number, number]>): Array<string | undefined> {
  const texts: Array<string | undefined> = [];
  for (const section of doc?.sections ?? []) for (const task of section.tasks) texts[task.line_number] = task.text;
  return moves.map(([from, to]) => {
    const seen = texts[from];
    if (texts.length < to) texts.length = to;
    const [moved] = texts.splice(from, 1);
    texts.splice(from < to ? to - 1 : to, 0, moved);
    return seen;
  });
}

/** `onScrolled` brings the drawn rows up to date at once after the drag scrolls the view. */
export function mountListDrag(ctrl: Controller, onScrolled: () => void): void {
  const list = document.getElementById('expanded-task-list')!;
  const view = document.getElementById('expanded-view')!;
  const { page } = ctrl;

  let source: HTMLElement | null = null;
  let startY = 0;
  let began = false;
  let pointerId: number | undefined;
  let lastX = 0;
  let lastY = 0;
  let frame = 0;

  list.addEventListener('pointerdown', (e) => {
    const target = e.target as Element;
    if (target.closest('input')) return;
    const row = target.closest<HTMLElement>('.expanded-entry[data-line]');
    if (!row) return;
    if (source) onCancel(); // a release we never saw (outside the window)
    source = row;
    pointerId = e.pointerId;
    startY = e.clientY;
    began = false;
    page.dragSourceLine = Number(row.dataset.line);
    document.addEventListener('pointermove', onMove);
    document.addEventListener('pointerup', onUp);
    document.addEventListener('pointercancel', onCancel);
  });

  function stopFollowing(): void {
    document.removeEventListener('pointermove', onMove);
    document.removeEventListener('pointerup', onUp);
    document.removeEventListener('pointercancel', onCancel);
  }

  function targetAt(x: number, y: number): HTMLElement | null {
    const hit = document.elementFromPoint(x, y);
    return hit?.closest<HTMLElement>(DROP_TARGETS) ?? null;
  }

  function onMove(e: PointerEvent): void {
    if (!source) return;
    if (!began) {
      if (Math.abs(e.clientY - startY) < DRAG_THRESHOLD_PX) return;
      began = true;
      page.dragging = true;
      source.classList.add('dragging');
      view.classList.add('list-dragging');
      // From here the release must reach us even outside the window. Only
      // now: captured earlier, a plain click would no longer hit its row.
      try {
        if (pointerId !== undefined) list.setPointerCapture?.(pointerId);
      } catch {
        // The pointer is already gone; its release will not come either way.
      }
    }
    lastX = e.clientX;
    lastY = e.clientY;
    markTarget();
    if (!frame && edgeStep() !== 0) frame = requestAnimationFrame(scrollStep);
  }

  /** The source may have been redrawn (scrolled out and back): it is known by its line. */
  function isSource(el: HTMLElement): boolean {
    return el === source || (el.classList.contains('expanded-entry') && el.dataset.line === source?.dataset.line);
  }

  function markTarget(): void {
    const over = targetAt(lastX, lastY);
    for (const el of list.querySelectorAll('.drag-over')) if (el !== over) el.classList.remove('drag-over');
    if (over && !isSource(over)) over.classList.add('drag-over');
  }

  function edgeStep(): number {
    const { top, bottom } = view.getBoundingClientRect();
    return edgeScrollStep(lastY, top, bottom, EDGE_PX, EDGE_STEP_PX);
  }

  /** One frame of scrolling while the pointer stays in an edge band; stops at the list's end. */
  function scrollStep(): void {
    frame = 0;
    const step = edgeStep();
    if (!began || step === 0) return;
    const before = view.scrollTop;
    view.scrollTop = before + step;
    if (view.scrollTop === before) return;
    onScrolled();
    markTarget();
    frame = requestAnimationFrame(scrollStep);
  }

  function clearMarks(): void {
    for (const el of list.querySelectorAll('.dragging, .drag-over')) el.classList.remove('dragging', 'drag-over');
    view.classList.remove('list-dragging');
  }

  function finish(): void {
    cancelAnimationFrame(frame);
    frame = 0;
    clearMarks();
    source = null;
    // The click that follows this release must still see the drag.
    setTimeout(() => (page.dragging = false), 0);
  }

  function onCancel(): void {
    stopFollowing();
    if (began) finish();
    source = null;
  }

  function onUp(e: PointerEvent): void {
    stopFollowing();
    if (!source) return;
    if (!began) {
      source = null;
      return;
    }
    const over = targetAt(e.clientX, e.clientY);
    const targetLine = over?.dataset.line !== undefined ? Number(over.dataset.line) : null;
    const sourceLine = Number(source.dataset.line);
    if (targetLine === null || targetLine === sourceLine) {
      finish();
      return;
    }
    void drop(sourceLine, targetLine).finally(finish);
  }

  async function drop(sourceLine: number, targetLine: number): Promise<void> {
    const path = page.filePath ?? '';
    const several = page.multiSelect && page.selection.has(sourceLine) && page.selection.size > 1;
    const moves: Array<[number, number]> = several ? planMoves(page.selection, targetLine) : [[sourceLine, targetLine]];
    if (several) {
      page.selection.clear();
      page.multiSelect = false;
    }
    const seen = seenTextsOfMoves(page.document, moves);
    try {
      for (const [i, [from, to]] of moves.entries()) await commands.moveTask(path, from, to, seen[i]);
    } catch (e) {
      // A line that changed on disk stops the drop; the re-read below redraws.
      if (e !== FILE_CHANGED_ON_DISK) ctrl.logError(e);
    }
    // Re-read even after a failure: some moves may have landed.
    try {
      ctrl.setDocument(await commands.parseTasks(path));
      ctrl.setState(await commands.getState());
      ctrl.redraw();
    } catch (e) {
      ctrl.logError(e);
    }
  }
}
