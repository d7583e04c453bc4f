// Icons of the banner that other parts of the page switch: the pin and the
// auto-scroll button. Tooltip and accessible name always change together.

import { setIcon } from './icons';

function setButtonIcon(id: string, glyph: string, tooltip?: string): void {
  const el = document.getElementById(id);
  if (!el) return;
  setIcon(el, glyph);
  if (tooltip !== undefined) {
    el.title = tooltip;
    el.setAttribute('aria-label', tooltip);
  }
}

/**
 * Pinned shows the eye (its tooltip says what a click does: "Unpin" at start-up
 * and from auto-scroll, "Autohide" from the pin button); unpinned shows the pin.
 */
export function showPin(pinned: boolean, pinnedTooltip: 'Unpin' | 'Autohide' = 'Unpin'): void {
  if (pinned) setButtonIcon('btn-hide', '👁', pinnedTooltip);
  else setButtonIcon('btn-hide', '📌', 'Pin');
}

export function showAutoScroll(running: boolean): void {
  setButtonIcon('btn-autoscroll', running ? '⏸' : '▶');
  document.getElementById('btn-autoscroll')?.setAttribute('aria-pressed', String(running));
}
