// A long task text is cut to the lines that fit the banner's window and ends
// in an ellipsis; the whole text is then its tooltip and accessible name.

import { WINDOW_HEIGHT } from '../window-fit';

/** Lines of task text that fit in `windowHeight` beside the rest of the banner; at least one. */
export function linesThatFit(windowHeight: number, otherHeight: number, lineHeight: number): number {
  // A hair of slack, so that rounding of fractional line heights costs no line.
  return Math.max(1, Math.floor((windowHeight - otherHeight) / lineHeight + 0.01));
}

/**
 * Sets how many lines the task text may take (the style sheet clamps it to
 * `--task-lines`). Run after each draw and whenever the banner's size changes.
 */
export function clampTaskText(): void {
  const banner = document.getElementById('banner-view');
  const taskLine = banner?.querySelector<HTMLElement>('.task-line');
  const text = document.getElementById('task-text');
  if (!banner || !taskLine || !text) return;
  const lineHeight = parseFloat(getComputedStyle(text).lineHeight);
  if (!(lineHeight > 0) || banner.offsetHeight === 0) return; // not laid out
  const lines = linesThatFit(WINDOW_HEIGHT.banner, banner.offsetHeight - taskLine.offsetHeight, lineHeight);
  if (text.style.getPropertyValue('--task-lines') !== String(lines)) text.style.setProperty('--task-lines', String(lines));

  const full = text.textContent ?? '';
  if (text.scrollHeight > text.clientHeight + 1) {
    text.title = full;
    text.setAttribute('aria-label', full);
  } else {
    text.removeAttribute('title');
    text.removeAttribute('aria-label');
  }
}

/** Re-clamps whenever the banner changes size: the window's width, the font scale. */
export function watchTaskClamp(): void {
  const banner = document.getElementById('banner-view');
  if (!banner || typeof ResizeObserver === 'undefined') return;
  new ResizeObserver(() => clampTaskText()).observe(banner);
}
