// Auto-hide: after the pointer leaves, the banner fades, then the window
// shrinks to the ghost bar. Two one-shot timers, armed only while that runs.
//
// Once faded, the banner ends in the ghost bar until something shows it
// again (which takes the fade off first): a hide can land in the middle of a
// shortcut's step, and neither that step's re-arming nor its window fit may
// leave an invisible banner at full size.

import type { PageState } from './controller-api';
import { WINDOW_HEIGHT } from './window-fit';

export const FADE_MS = 300;

export interface AutoHide {
  arm(): void;
  stop(): void;
  /** Fades and shrinks to the ghost bar now, whatever the auto-hide setting (the hide action). */
  hideNow(): void;
}

export function createAutoHide(
  page: PageState,
  closeMenus: () => void,
  fitHeight: (logical: number) => Promise<void>,
): AutoHide {
  let hideTimer: ReturnType<typeof setTimeout> | null = null;
  let shrinkTimer: ReturnType<typeof setTimeout> | null = null;

  const faded = () => !!document.getElementById('banner-view')?.classList.contains('banner-faded');

  // The shrink timer is left to run: it checks the fade when it fires.
  function stop(): void {
    if (hideTimer !== null) clearTimeout(hideTimer);
    hideTimer = null;
  }

  function arm(): void {
    stop();
    if (faded()) {
      // A fade under way (or done) goes on to the ghost bar, pinned or not.
      shrinkSoon();
      return;
    }
    const s = page.state;
    // The info view does not hold the banner here; the leave check covers it.
    if (page.settingsOpen || page.listOpen || (s && (!s.auto_hide || s.pinned))) return;
    const delayMs = (s?.autohide_delay ?? 0.5) * 1000;
    hideTimer = setTimeout(() => {
      hideTimer = null;
      fade();
    }, delayMs);
  }

  function fade(): void {
    document.getElementById('banner-view')?.classList.add('banner-faded');
    closeMenus();
    shrinkSoon();
  }

  function shrinkSoon(): void {
    if (shrinkTimer !== null) clearTimeout(shrinkTimer);
    shrinkTimer = setTimeout(() => {
      shrinkTimer = null;
      // The faded banner stays in the window, so the ghost bar still feels the pointer.
      if (faded()) void fitHeight(WINDOW_HEIGHT.ghost);
    }, FADE_MS);
  }

  function hideNow(): void {
    stop();
    // An open view holds the window at its size, as it holds off auto-hide.
    if (page.settingsOpen || page.listOpen) return;
    fade();
  }

  return { arm, stop, hideNow };
}
