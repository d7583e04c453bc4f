// What the views may see of the controller and ask of it. The controller
// (controller.ts) implements this; the banner, the list, the menus, the
// settings and the info view take it as their one dependency.

import type { AppStateData, MonitorInfo, TaskItem, TodoDocument } from './types';

export type ViewName = 'settings' | 'list' | 'info';
export type LoadFlow = 'open' | 'new' | 'recent';
export type Direction = 'next' | 'prev';

/** The page's state, for the life of the page. */
export interface PageState {
  document: TodoDocument | null;
  state: AppStateData | null;
  /** null: no task file (walkaround); '': the restored default file; else the open file. */
  filePath: string | null;
  walkaroundStep: number;
  settingsOpen: boolean;
  listOpen: boolean;
  busy: boolean;
  wheelAccumulator: number;
  multiSelect: boolean;
  selection: Set<number>;
  collapsedHeadings: boolean;
  openHeading: number | null;
  dragging: boolean;
  dragSourceLine: number;
  menuOpen: boolean;
  /** The height (logical px) an open menu needs the window to be, 0 when none grew it. */
  menuGrewWindow: number;
  autoScrollRunning: boolean;
  autoPinned: boolean;
  autoScrollValue: number;
  autoScrollUnit: 's' | 'min';
  widthPct: number;
}

/**
 * Hooks of the views that the controller calls back. Each view registers the
 * ones it has; several registrations add up, and each present hook is called.
 */
export interface ViewHooks {
  /** Draws the banner from the controller's copies (the banner view). */
  drawBanner(): void;
  /** Draws the expanded list and its collapse button. */
  drawList(): void;
  /** Rebuilds the settings view's display buttons from the current displays, or from `displays` when given. */
  rebuildDisplayButtons(displays?: MonitorInfo[]): Promise<void>;
  /** Sets every settings control from the state (start-up). */
  setSettingsControls(): void;
  /** Attaches the view's input handlers; called once, as start-up's last step. */
  attachHandlers(): void;
  /** Closes the right-click menus (the auto-hide fade calls this). */
  closeMenus(): void;
  /** A view has just begun to fold: whatever it was doing ends with it. */
  viewClosed(view: ViewName): void;
}

export interface Controller {
  readonly page: PageState;
  /** The file path is not none (the empty text counts). */
  hasDocument(): boolean;
  /** The file path is neither none nor empty. */
  hasPath(): boolean;
  /** The task the cursor names, or null when either index is out of range. */
  currentTask(): TaskItem | null;

  navigate(direction: Direction): Promise<void>;
  /** Open, new or recent flow; `path` is the recent entry for 'recent', or for 'open' a file chosen outside the page. */
  loadFile(flow: LoadFlow, path?: string): Promise<void>;
  /** Re-reads the open file ("Refresh"). */
  refresh(): Promise<void>;
  toggleView(view: ViewName): Promise<void>;
  /** Fits the window to the display; `displays`, when given, is the list just read from the host. */
  windowFit(position?: string, displays?: MonitorInfo[]): Promise<void>;
  fitHeight(logicalHeight: number): Promise<void>;
  editInEditor(): Promise<void>;
  quit(): Promise<void>;
  shortcutAction(): Promise<void>;
  /** Brings the banner out of the ghost bar for at least the auto-hide delay. */
  showBanner(): Promise<void>;
  /** Sends the banner to the ghost bar now (unless a view is open). */
  hideBanner(): void;
  /** Sets the background opacity of the banner and the views, in percent. */
  applyOpacity(percent: number): void;
  /** Writes to the console with the "[lumen-strip]" tag; nothing is shown. */
  logError(error: unknown): void;
  /**
   * Handles a failed line edit: when the file had changed on disk under the
   * page, re-reads it and redraws; any other error is logged.
   */
  editFailed(error: unknown): Promise<void>;

  /** Replace the copies with host results (no redraw). */
  setDocument(doc: TodoDocument): void;
  setState(state: AppStateData): void;
  /** Redraws the banner, and the expanded list when it is open. */
  redraw(): void;
  /** Applies theme, opacity and font scale from the state. */
  applyAppearance(): void;
  /** Lets the views that live outside the controller hook into its redraws. */
  registerViews(hooks: Partial<ViewHooks>): void;

  /** The info view is open (read from its class; it keeps no flag). */
  infoOpen(): boolean;
  /** Starts auto-scroll when off, stops it when on (button and banner menu). */
  toggleAutoScroll(): void;
  /** Restarts a running auto-scroll timer with the current cadence (settings). */
  restartAutoScroll(): void;
  /** Arms the auto-hide timers (leave check, global shortcut). */
  armAutoHide(): void;
  /** Stops both auto-hide timers. */
  stopAutoHide(): void;
  /** Opens an inline link's target natively: a web address, mail, or a file path (relative to the task file). */
  openLink(url: string): Promise<void>;
  /** Runs the start-up sequence; main.ts calls it once the views are mounted. */
  start(): Promise<void>;
}
