// Tells a screen reader which task the banner now shows, once per step the
// user asked for (or an outside edit of the current task), never at start-up.
//
// Two ways, as readers differ: a polite live region for readers that follow
// live regions, and the focused banner control's description for those that
// don't (Orca 43 on WebKitGTK pages speaks a focused control's new name or
// description, and nothing else). The tick box's own name already follows
// the task, so it gets no description.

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

  const focused = document.activeElement;
  if (!(focused instanceof HTMLElement) || !focused.closest('#banner-view') || focused.id === 'btn-done') return;
  // Described by the announcement (WebKitGTK has no aria-description).
  const own = focused.dataset.ownDescription ?? focused.getAttribute('aria-describedby') ?? '';
  focused.dataset.ownDescription = own;
  focused.setAttribute('aria-describedby', region.id);
  // Only while it has the focus: a later visit reads the control as it is.
  focused.addEventListener(
    'focusout',
    () => {
      if (own) focused.setAttribute('aria-describedby', own);
      else focused.removeAttribute('aria-describedby');
      delete focused.dataset.ownDescription;
    },
    { once: true },
  );
}
