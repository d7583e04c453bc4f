// Tells a screen reader which task the banner now shows, once per step the
// user asked for (or an outside edit of the current task), never at start-up.
//
// The host says it where it can (on Linux: Orca 43 follows no live region in
// a WebKitGTK page, and hears nothing of a step while another program has
// the focus); elsewhere a polite live region apart from the task text, which
// also changes when nothing was asked for (the start, a redraw). Only one of
// the two speaks, so a reader that follows both hears the task once.

import { shell } from '../host';
import { spokenText } from './dom';

const el = (id: string) => document.getElementById(id);

/** What is said for the task now drawn in the banner. */
export function taskAnnouncement(): string {
  const text = el('task-text');
  if (!text) return '';
  const spoken = spokenText(text);
  return text.classList.contains('task-completed') ? `${spoken}, done` : spoken;
}

function speakInLiveRegion(message: string): void {
  const region = el('task-announcer');
  if (!region) return;
  // Emptied first, so the same text twice is still news.
  region.textContent = '';
  region.textContent = message;
}

/**
 * The banner's focused tick box is a new element once its task changes
 * (banner-draw.ts): a reader says it, named by the new task, as the focus
 * lands. Said again, the task would be heard twice.
 */
function focusSaysIt(): boolean {
  return document.hasFocus() && document.activeElement?.id === 'btn-done';
}

export async function announceTask(): Promise<void> {
  const message = taskAnnouncement();
  if (!message || focusSaysIt()) return;
  const said = await shell.a11y.announce(message).catch(() => false);
  if (!said) speakInLiveRegion(message);
}
