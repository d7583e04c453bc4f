// Where the window goes and how big it is. The page, not the host, decides
// this: the arithmetic is pure here, the shell calls live in the controller.

import type { MonitorInfo } from './types';

/** Logical heights of the window, by what is open. */
export const WINDOW_HEIGHT = { banner: 120, info: 400, settings: 420, list: 500, ghost: 6, ghostHeld: 32 } as const;

/**
 * The ghost bar's height. At the display's top edge a pointer pushed up stops
 * on it, however fast it comes. A desktop that holds the window lower (GNOME
 * keeps it under its top bar) leaves the edge to itself: there the pointer
 * only passes the ghost bar on its way up, and a taller one catches it.
 * Both positions in the same (physical) pixels.
 */
export function ghostHeight(windowY: number, displayY: number): number {
  return windowY > displayY ? WINDOW_HEIGHT.ghostHeld : WINDOW_HEIGHT.ghost;
}

export interface OpenViews {
  listOpen: boolean;
  settingsOpen: boolean;
  infoOpen: boolean;
}

export interface WindowRect {
  width: number;
  height: number;
  x: number;
  y: number;
}

/** The list wins over settings, settings over info; else the banner alone. */
export function logicalHeight(open: OpenViews): number {
  if (open.listOpen) return WINDOW_HEIGHT.list;
  if (open.settingsOpen) return WINDOW_HEIGHT.settings;
  if (open.infoOpen) return WINDOW_HEIGHT.info;
  return WINDOW_HEIGHT.banner;
}

/** The display at `index`, clamped to the list; null when the list is empty. */
export function pickDisplay(displays: MonitorInfo[], index: number): MonitorInfo | null {
  if (displays.length === 0) return null;
  const i = Math.min(Math.max(0, Math.trunc(index) || 0), displays.length - 1);
  return displays[i];
}

export function bannerWidth(display: MonitorInfo, widthPct: number): number {
  return Math.round((display.width * widthPct) / 100);
}

/** Size and place on `display`, in physical pixels; Math.round sends a half up. */
export function fitRect(display: MonitorInfo, widthPct: number, position: string, logical: number): WindowRect {
  const width = bannerWidth(display, widthPct);
  const height = Math.round(logical * display.scale_factor);
  const spare = display.width - width;
  let x = display.x;
  if (position === 'top-center') x += Math.round(spare / 2);
  else if (position === 'top-right') x += spare;
  return { width, height, x, y: display.y };
}
