// The banner's controls: buttons, the tick box, the wheel, the pin, and the
// pointer tracking behind auto-hide. Drawing lives in banner-draw.ts.

import type { Controller } from '../controller-api';
import { commands, listen, shell } from '../host';
import { sleep } from '../page-state';
import { drawBanner, drawTick } from './banner-draw';
import { showPin } from './banner-icons';
import { watchTaskClamp } from './task-clamp';
import { PRACTICE_STEP } from './walkaround';

/** Wheel distance that makes one step; smaller trackpad events add up to it. */
export const WHEEL_STEP_PX = 48;
export const LINE_PX = 16;
/** Ticking a task shows the tick for this long before the banner steps on. */
export const TICK_ADVANCE_MS = 400;
export const WALKAROUND_TICK_MS = 600;

const el = (id: string) => document.getElementById(id) as HTMLElement;

/** What the web views report for one notch of a mouse wheel, beside the pixels. */
const NOTCH_TICKS = 120;

type WheelDistance = Pick<WheelEvent, 'deltaY' | 'deltaMode'> & { wheelDeltaY?: number };

/**
 * A wheel event's vertical distance in pixels (lines count 16 px, pages a full
 * step). A mouse wheel's notch counts a full step: WebKitGTK reports it as only
 * 24 px, but also as whole multiples of 120 in `wheelDeltaY`, which the
 * fractional smooth deltas of a touchpad are not.
 */
export function wheelPixels(e: WheelDistance): number {
  if (e.deltaMode === 1) return e.deltaY * LINE_PX;
  if (e.deltaMode === 2) return e.deltaY * WHEEL_STEP_PX;
  const ticks = e.wheelDeltaY ?? 0;
  if (ticks !== 0 && ticks % NOTCH_TICKS === 0) return (-ticks / NOTCH_TICKS) * WHEEL_STEP_PX;
  return e.deltaY;
}

export function mountBanner(c: Controller): void {
  const page = c.page;
  let pointerInside = false;
  let practiceTimer: ReturnType<typeof setTimeout> | null = null;

  /** The practice step's tick steps the tour on, unless it is unticked first. */
  function schedulePracticeStep(ticked: boolean): void {
    if (practiceTimer !== null) clearTimeout(practiceTimer);
    practiceTimer = null;
    if (!ticked) return;
    practiceTimer = setTimeout(() => {
      practiceTimer = null;
      if (page.filePath === null && page.walkaroundStep === PRACTICE_STEP) void c.navigate('next');
    }, WALKAROUND_TICK_MS);
  }

  async function tick(): Promise<void> {
    const box = el('btn-done');
    if (page.filePath === null) {
      if (page.walkaroundStep !== PRACTICE_STEP) return;
      const ticked = !box.classList.contains('done');
      drawTick({ shown: true, done: ticked });
      schedulePracticeStep(ticked);
      return;
    }
    const task = c.currentTask();
    if (!task || task.display_mode !== 'action') return;
    const path = page.filePath;
    const wasDone = box.classList.contains('done');
    // Tick at once; the host's answer redraws it anyway.
    if (!wasDone) drawTick({ shown: true, done: true });
    try {
      c.setDocument(await commands.toggleTask(path, task.line_number, task.text));
      c.setState(await commands.getState());
      c.redraw();
    } catch (e) {
      await c.editFailed(e);
      return;
    }
    if (wasDone) return; // reopening a task keeps the cursor where it is
    await sleep(TICK_ADVANCE_MS);
    await c.navigate('next');
  }

  /** Spends the gathered wheel distance one step at a time, one step in flight. */
  async function drainWheel(): Promise<void> {
    while (!page.busy && Math.abs(page.wheelAccumulator) >= WHEEL_STEP_PX) {
      const direction = page.wheelAccumulator > 0 ? 'next' : 'prev';
      page.wheelAccumulator = 0;
      page.busy = true;
      await c.navigate(direction);
      page.busy = false;
    }
  }

  function onWheel(e: WheelEvent): void {
    e.preventDefault();
    page.wheelAccumulator += wheelPixels(e);
    void drainWheel();
  }

  async function togglePin(): Promise<void> {
    const s = page.state;
    if (!s) return;
    page.autoPinned = false;
    s.pinned = !s.pinned;
    if (s.pinned) {
      showPin(true, 'Autohide');
      c.stopAutoHide();
    } else {
      showPin(false);
    }
    try {
      c.setState(await commands.updateSetting('pinned', String(s.pinned)));
    } catch (e) {
      c.logError(e);
    }
  }

  function installUpdate(): void {
    const button = el('btn-update');
    button.textContent = '...';
    button.classList.add('updating');
    shell.updater.downloadAndInstall().catch(() => {
      // The updater refused or failed (network, signature, install): the
      // running version simply stays; nothing to tell the user.
    });
  }

  // ---- hover tracking and auto-hide ----------------------------------------

  function showBanner(): void {
    c.stopAutoHide();
    const banner = el('banner-view');
    if (banner.classList.contains('banner-faded')) {
      banner.classList.remove('banner-faded');
      void banner.offsetHeight; // apply now, so the fade-in runs
    }
    void c.windowFit();
  }

  function leaveCheck(): void {
    if (page.state?.pinned || page.settingsOpen || page.listOpen || c.infoOpen()) return;
    c.armAutoHide();
  }

  let lastPointer = '';
  // Where the pointer was when the host said it left: XWayland does not know
  // where it went, so the web view may still report it there afterwards.
  let leftAt = '';

  function pointerIn(e: MouseEvent): void {
    const at = `${e.screenX},${e.screenY}`;
    if (!pointerInside && at === leftAt) return;
    leftAt = '';
    const moved = at !== lastPointer;
    lastPointer = at;
    if (pointerInside) {
      // The global shortcut hides the banner wherever the pointer is, so a
      // pointer that moves inside must still wake it, as entering does. The
      // web view's own moves for a pointer at rest (after a redraw) don't.
      if (!moved) return;
      c.stopAutoHide();
      if (el('banner-view').classList.contains('banner-faded')) showBanner();
      return;
    }
    pointerInside = true;
    showBanner();
  }

  function pointerOut(): void {
    if (!pointerInside) return;
    pointerInside = false;
    leaveCheck();
  }

  /** The host saw the pointer leave the window (XWayland, X11). */
  function pointerLeftWindow(): void {
    leftAt = lastPointer;
    pointerOut();
  }

  function attachHandlers(): void {
    const click = (id: string, action: () => unknown) => el(id).addEventListener('click', () => void action());
    click('btn-open-file', () => c.loadFile('open'));
    click('btn-new-file', () => c.loadFile('new'));
    click('btn-edit', () => c.editInEditor());
    click('btn-settings', () => c.toggleView('settings'));
    click('btn-info', () => c.toggleView('info'));
    click('btn-quit', () => c.quit());
    click('btn-expand', () => c.toggleView('list'));
    click('btn-update', installUpdate);
    click('btn-prev', () => c.navigate('prev'));
    click('btn-next', () => c.navigate('next'));
    // On the banner, not the box: drawing a new task replaces the box (banner-draw.ts).
    el('banner-view').addEventListener('click', (e) => (e.target as Element).closest('#btn-done') && void tick());
    click('btn-hide', togglePin);
    click('btn-autoscroll', () => c.toggleAutoScroll());
    el('banner-view').addEventListener('wheel', onWheel, { passive: false });

    const root = document.documentElement;
    root.addEventListener('mouseenter', pointerIn);
    document.addEventListener('mousemove', pointerIn);
    document.addEventListener('mouseover', (e) => e.relatedTarget === null && pointerIn(e));
    root.addEventListener('mouseleave', pointerOut);
    document.addEventListener('mouseout', (e) => e.relatedTarget === null && pointerOut());
    window.addEventListener('blur', pointerOut);
    listen('pointer-left', pointerLeftWindow);
    // The keyboard wakes a faded banner as the pointer does: nothing may take
    // the focus or a key unseen. It fades again when the window loses the focus.
    const wakeForKeys = () => {
      if (el('banner-view').classList.contains('banner-faded')) showBanner();
    };
    el('banner-view').addEventListener('focusin', wakeForKeys);
    el('banner-view').addEventListener('keydown', wakeForKeys);

    showPin(!!page.state?.pinned, 'Unpin');
    watchTaskClamp();
  }

  c.registerViews({ drawBanner: () => drawBanner(page), attachHandlers });
}
