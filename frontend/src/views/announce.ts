// Tells a screen reader which task the banner now shows, once per step the
// user asked for (or an outside edit of the current task), never at start-up:
// a polite live region, apart from the task text, which also changes when
// nothing was asked for (the start, a redraw).

import { spokenText } from './dom';

const el = (id: string) => document.getElementById(id);

/** What is said for the task now drawn in the banner. */
export function taskAnnouncement(): string {
  const text = el('task-text');
  if (!text) return '';
  const spoken = spokenText(text);
  return text.classList.contains('task-completed') ? `${spoken}, done` : spoken;
}

export function announceTask(): void {
  const message = taskAnnouncement();
  const region = el('task-announcer');
  if (!message || !region) return;
  // Emptied first, so the same text twice is still news.
  region.textContent = '';
  region.textContent = message;
}
