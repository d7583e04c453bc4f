// Auto-scroll: steps to the next task on a steady cadence, pinning the banner
// while it runs when auto-hide would otherwise hide it. One repeating timer,
// alive only while auto-scroll is on.

import type { Controller } from './controller-api';
import { commands } from './host';
import { showAutoScroll, showPin } from './views/banner-icons';

export interface AutoScroll {
  toggle(): void;
  restart(): void;
}

/** Cadence in milliseconds: the value in seconds, or in minutes for "min". */
export function cadenceMs(value: number, unit: string): number {
  return value * (unit === 'min' ? 60 : 1) * 1000;
}

export function createAutoScroll(c: Controller, stopAutoHide: () => void): AutoScroll {
  const page = c.page;
  let timer: ReturnType<typeof setInterval> | null = null;

  function tick(): void {
    if (!c.hasDocument() || page.settingsOpen || page.listOpen || c.infoOpen() || page.busy) return;
    void c.navigate('next');
  }

  function startTimer(): void {
    timer = setInterval(tick, cadenceMs(page.autoScrollValue, page.autoScrollUnit));
  }

  function sendPinned(pinned: boolean): void {
    commands
      .updateSetting('pinned', String(pinned))
      .then((s) => c.setState(s))
      .catch((e) => c.logError(e));
  }

  function start(): void {
    page.autoScrollRunning = true;
    showAutoScroll(true);
    const s = page.state;
    if (s && s.auto_hide && !s.pinned) {
      s.pinned = true;
      showPin(true, 'Unpin');
      stopAutoHide();
      sendPinned(true);
      page.autoPinned = true;
    }
    startTimer();
  }

  function stop(): void {
    if (timer !== null) clearInterval(timer);
    timer = null;
    page.autoScrollRunning = false;
    showAutoScroll(false);
    if (page.autoPinned && page.state) {
      page.state.pinned = false;
      showPin(false);
      sendPinned(false);
      page.autoPinned = false;
    }
  }

  return {
    toggle: () => (page.autoScrollRunning ? stop() : start()),
    restart() {
      if (!page.autoScrollRunning) return;
      if (timer !== null) clearInterval(timer);
      startTimer();
    },
  };
}
