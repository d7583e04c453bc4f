// The page's controller: owns the copies of the host's document and state,
// runs start-up, listens to the host, opens and closes views, sizes the
// window, and offers the views their actions. Results from the host replace
// the copies wholesale; the views draw from them.

import { createAutoHide } from './auto-hide';
import { createAutoScroll } from './auto-scroll';
import type { Controller, Direction, LoadFlow, ViewHooks, ViewName } from './controller-api';
import { commands, FILE_CHANGED_ON_DISK, shell } from './host';
import { loadFile } from './loading';
import {
  currentTaskOf,
  fallbackState,
  initialPageState,
  readyToUnfold,
  sameCursor,
  setFolded,
  sleep,
  VIEW_ID,
} from './page-state';
import { startUp } from './startup';
import { applyFontScale, applyOpacity, applyTheme } from './theme';
import type { AppStateData, MonitorInfo, TodoDocument } from './types';
import { announceTask } from './views/announce';
import { refusedScheme } from './views/links';
import { stepWalkaround } from './views/walkaround';
import { WINDOW_HEIGHT, bannerWidth, fitRect, ghostHeight, logicalHeight, pickDisplay } from './window-fit';

/** A closing view folds for this long before the window shrinks. */
export const CLOSE_WAIT_MS = 400;
/** Each half of the roll between two tasks. */
export const ROLL_HALF_MS = 200;

const byId = (id: string) => document.getElementById(id);

export function createController(): Controller {
  const page = initialPageState();
  const hooks: Partial<ViewHooks>[] = [];

  function logError(error: unknown): void {
    console.error('[lumen-strip]', error);
  }

  async function editFailed(error: unknown): Promise<void> {
    if (error === FILE_CHANGED_ON_DISK) await refresh();
    else logError(error);
  }

  function infoOpen(): boolean {
    const info = byId(VIEW_ID.info);
    return !!info && !info.classList.contains('view-closed');
  }

  function redraw(): void {
    for (const h of hooks) h.drawBanner?.();
    if (page.listOpen) for (const h of hooks) h.drawList?.();
  }

  function closeMenus(): void {
    for (const h of hooks) h.closeMenus?.();
  }

  // ---- window --------------------------------------------------------------

  async function windowFit(position?: string, known?: MonitorInfo[]): Promise<void> {
    try {
      const displays = known ?? (await shell.monitors.list());
      const display = pickDisplay(displays, page.state?.monitor_index ?? 0) ?? (await shell.monitors.current());
      if (!display) return;
      const where = position || page.state?.banner_position || 'top-center';
      // A hide that came while this fit was on its way keeps the ghost bar.
      const logical = byId('banner-view')?.classList.contains('banner-faded')
        ? ghostHeight((await shell.window.outerPosition()).y, display.y)
        : Math.max(logicalHeight({ ...page, infoOpen: infoOpen() }), page.menuGrewWindow);
      const rect = fitRect(display, page.widthPct, where, logical);
      await shell.window.setSize(rect.width, rect.height);
      await shell.window.setPosition(rect.x, rect.y);
    } catch (e) {
      logError(e);
    }
  }

  async function fitHeight(logical: number): Promise<void> {
    try {
      const display = await shell.monitors.current();
      if (!display) return;
      if (logical === WINDOW_HEIGHT.ghost) logical = ghostHeight((await shell.window.outerPosition()).y, display.y);
      await shell.window.setSize(bannerWidth(display, page.widthPct), Math.round(logical * display.scale_factor));
    } catch (e) {
      logError(e);
    }
  }

  const autoHide = createAutoHide(page, closeMenus, fitHeight);

  // ---- navigation ----------------------------------------------------------

  /**
   * Rolls the task text out, applies the change and redraws, then rolls it in.
   * A failed change still brings the text back, so it is never left hidden.
   */
  async function roll(direction: Direction, change: () => void | Promise<void>): Promise<void> {
    const text = byId('task-text');
    const out = direction === 'next' ? 'roll-out-up' : 'roll-out-down';
    const into = direction === 'next' ? 'roll-in-up' : 'roll-in-down';
    text?.classList.add(out);
    try {
      await sleep(ROLL_HALF_MS);
      await change();
      redraw();
    } catch (e) {
      text?.classList.remove(out);
      throw e;
    }
    text?.classList.replace(out, into);
    await sleep(ROLL_HALF_MS);
    text?.classList.remove(into);
    void announceTask();
  }

  /**
   * Asks the host to step and shows the result; rolls only when the cursor
   * moved. The copies take the host's answer at once and only the drawing
   * waits for the roll: a shortcut or a tick arriving mid-roll must act on the
   * task the host has moved to, not toggle the one just left.
   */
  async function step(direction: Direction): Promise<void> {
    const before = page.state && { ...page.state };
    const doc = await commands.navigateTask(page.filePath ?? '', direction);
    const after = await commands.getState();
    setDocument(doc);
    setState(after);
    if (sameCursor(before, after)) redraw();
    else await roll(direction, () => {});
  }

  async function navigate(direction: Direction): Promise<void> {
    try {
      if (page.filePath === null) {
        await roll(direction, () => {
          page.walkaroundStep = stepWalkaround(page.walkaroundStep, direction);
        });
      } else if (page.state) {
        await step(direction);
      }
    } catch (e) {
      logError(e);
    } finally {
      page.busy = false;
    }
  }

  // ---- views ---------------------------------------------------------------

  function isOpen(view: ViewName): boolean {
    if (view === 'settings') return page.settingsOpen;
    if (view === 'list') return page.listOpen;
    return infoOpen();
  }

  function setOpenFlag(view: ViewName, open: boolean): void {
    if (view === 'settings') page.settingsOpen = open;
    else if (view === 'list') page.listOpen = open;
  }

  // Every toggle takes a ticket. A toggle overtaken by a later click stops at
  // its next wait, so the last click alone decides which view ends up open:
  // otherwise a click during a fold opens a second view beside the first.
  let lastTicket = 0;
  const overtaken = (ticket: number) => ticket !== lastTicket;

  /** Folds the view, then shrinks the window once the fold has finished; false when overtaken. */
  async function closeView(view: ViewName, ticket: number): Promise<boolean> {
    setFolded(byId(VIEW_ID[view]), true);
    setOpenFlag(view, false);
    for (const h of hooks) h.viewClosed?.(view);
    await sleep(CLOSE_WAIT_MS);
    if (overtaken(ticket)) return false;
    await windowFit();
    return !overtaken(ticket);
  }

  /** Grows the window at once, so the view unfolds into space already there. */
  async function openView(view: ViewName, ticket: number): Promise<void> {
    readyToUnfold(byId(VIEW_ID[view]));
    if (view === 'settings') {
      for (const h of hooks) await h.rebuildDisplayButtons?.().catch(logError);
      if (overtaken(ticket)) return;
    } else if (view === 'list') {
      for (const h of hooks) h.drawList?.();
    }
    setFolded(byId(VIEW_ID[view]), false);
    setOpenFlag(view, true);
    await windowFit();
  }

  async function toggleView(view: ViewName): Promise<void> {
    const ticket = ++lastTicket;
    const others = (['settings', 'list', 'info'] as ViewName[]).filter((v) => v !== view);
    for (const other of others) if (isOpen(other) && !(await closeView(other, ticket))) return;
    if (!isOpen(view)) return openView(view, ticket);
    if (view === 'list') {
      // Only the list's own toggle ends multi-select.
      page.multiSelect = false;
      page.selection.clear();
    }
    await closeView(view, ticket);
  }

  // ---- actions -------------------------------------------------------------

  // Presses of the global shortcut run one after another. An action reads the
  // current task from the copies, which name the old cursor until its own
  // toggle and step have answered: a press run alongside it would toggle the
  // task just ticked back open.
  let shortcutQueue: Promise<void> = Promise.resolve();

  function shortcutAction(): Promise<void> {
    const run = shortcutQueue.then(runShortcut);
    shortcutQueue = run.catch(logError);
    return run;
  }

  async function runShortcut(): Promise<void> {
    if (page.filePath === null) return;
    const banner = byId('banner-view');
    if (banner?.classList.contains('banner-faded')) {
      autoHide.stop();
      banner.classList.remove('banner-faded');
      await windowFit();
    }
    const s = page.state;
    const task = page.document?.sections[s?.current_section ?? 0]?.tasks[s?.current_task ?? 0];
    // Pressed blind, often with the banner faded: it ticks an open task and
    // only steps past a done one, never reopening it.
    if (task && task.display_mode === 'action' && !task.completed) {
      try {
        setDocument(await commands.toggleTask(page.filePath, task.line_number, task.text));
        setState(await commands.getState());
      } catch (e) {
        // A line that changed on disk is not ticked, and the cursor does not
        // step past a task that was not done.
        await editFailed(e);
        if (e === FILE_CHANGED_ON_DISK) {
          autoHide.arm();
          return;
        }
      }
    }
    try {
      if (page.state) await step('next');
      else await commands.navigateTask(page.filePath, 'next');
    } catch (e) {
      logError(e);
    }
    autoHide.arm();
  }

  /** Out of the ghost bar, and shown for at least the auto-hide delay (a second start, the show action). */
  async function showBanner(): Promise<void> {
    autoHide.stop();
    const banner = byId('banner-view');
    if (banner?.classList.contains('banner-faded')) {
      banner.classList.remove('banner-faded');
      await windowFit();
    }
    autoHide.arm();
  }

  async function editInEditor(): Promise<void> {
    try {
      const path = page.filePath ? page.filePath : await commands.getTutorialPath();
      await commands.openFileNatively(path);
    } catch (e) {
      logError(e);
    }
  }

  async function quit(): Promise<void> {
    try {
      await shell.window.close();
    } catch (e) {
      logError(e);
    }
  }

  async function openLink(url: string): Promise<void> {
    const scheme = refusedScheme(url);
    if (scheme !== null) {
      logError(`link not opened: its scheme '${scheme}' is none of http, https, mailto or file`);
      return;
    }
    try {
      await commands.openFileNatively(url, page.filePath ?? '');
    } catch (e) {
      logError(e);
    }
  }

  async function refresh(): Promise<void> {
    if (page.filePath === null) return;
    try {
      setDocument(await commands.parseTasks(page.filePath));
      setState(await commands.getState());
      redraw();
    } catch (e) {
      logError(e);
    }
  }

  function setDocument(doc: TodoDocument): void {
    page.document = doc;
  }

  function setState(state: AppStateData): void {
    page.state = state;
  }

  function applyAppearance(): void {
    const s = page.state ?? fallbackState();
    applyTheme(s.theme);
    applyOpacity(s.opacity);
    applyFontScale(s.font_size);
  }

  const controller: Controller = {
    page,
    hasDocument: () => page.filePath !== null,
    hasPath: () => !!page.filePath,
    currentTask: () => currentTaskOf(page.document, page.state),
    navigate,
    loadFile: (flow: LoadFlow, path?: string) => loadFile(controller, flow, path),
    refresh,
    toggleView,
    windowFit,
    fitHeight,
    editInEditor,
    quit,
    shortcutAction,
    showBanner,
    hideBanner: () => autoHide.hideNow(),
    logError,
    editFailed,
    setDocument,
    setState,
    redraw,
    applyAppearance,
    registerViews: (h) => void hooks.push(h),
    infoOpen,
    toggleAutoScroll: () => autoScroll.toggle(),
    restartAutoScroll: () => autoScroll.restart(),
    applyOpacity,
    armAutoHide: () => autoHide.arm(),
    stopAutoHide: () => autoHide.stop(),
    openLink,
    start: () => startUp(controller, hooks),
  };
  const autoScroll = createAutoScroll(controller, autoHide.stop);
  return controller;
}
