// The right-click menu and its submenu: two floating layers outside the app.
// A menu near the bottom of a short window grows the window to fit, and the
// window shrinks back when the menu closes.

import type { Controller } from '../controller-api';
import { byId, make } from './dom';
import { inlineIcon } from './icons';

export type MenuEntry =
  | { separator: true }
  | {
      separator?: false;
      label: string;
      action?: () => void;
      danger?: boolean;
      submenu?: MenuEntry[];
      /** Drawn as a check item (multi-select), with this state. */
      checked?: boolean;
    };

/** Space kept below a menu when the window grows for it, and the window's least height then. */
const GROW_MARGIN_PX = 16;
const MIN_WINDOW_HEIGHT = 120;
/** A menu stays this far inside the page's right and bottom edges. */
const EDGE_PX = 4;

let globalHandlersInstalled = false;

/** Where a box of this size goes at (x, y): kept inside the page, 4 px off its right and bottom edges. */
export function clampPlacement(
  x: number,
  y: number,
  width: number,
  height: number,
  pageWidth: number,
  pageHeight: number,
): { left: number; top: number } {
  return {
    left: Math.max(0, Math.min(x, pageWidth - width - EDGE_PX)),
    top: Math.max(0, Math.min(y, pageHeight - height - EDGE_PX)),
  };
}

/** The window height a menu of this height at y needs, or 0 when it fits already. */
export function heightForMenu(y: number, menuHeight: number, pageHeight: number): number {
  const needed = y + menuHeight + GROW_MARGIN_PX;
  return needed > pageHeight ? Math.max(MIN_WINDOW_HEIGHT, Math.ceil(needed)) : 0;
}

function buildEntries(layer: HTMLElement, entries: MenuEntry[], ctrl: Controller, isSubmenu: boolean): void {
  layer.replaceChildren();
  for (const entry of entries) {
    if (entry.separator) {
      const rule = make('div', 'context-menu-separator');
      rule.setAttribute('role', 'separator');
      layer.append(rule);
      continue;
    }
    const item = make('div', 'context-menu-item', entry.label);
    if (entry.submenu) item.append(' ', inlineIcon('▸'));
    item.tabIndex = -1;
    if (entry.danger) item.classList.add('danger');
    if (entry.checked !== undefined) {
      item.setAttribute('role', 'menuitemcheckbox');
      item.setAttribute('aria-checked', String(entry.checked));
    } else {
      item.setAttribute('role', 'menuitem');
    }
    if (entry.submenu) {
      const submenu = entry.submenu;
      item.setAttribute('aria-haspopup', 'menu');
      item.addEventListener('mouseenter', () => showSubmenu(ctrl, item, submenu));
      item.addEventListener('mouseleave', (e) => {
        if (!byId('context-submenu').contains(e.relatedTarget as Node | null)) hideSubmenu();
      });
    } else {
      item.addEventListener('click', (e) => {
        e.stopPropagation();
        void closeMenus(ctrl);
        entry.action?.();
      });
      // Pointing at a plain item of the main menu closes a submenu left open.
      if (!isSubmenu) item.addEventListener('mouseenter', hideSubmenu);
    }
    layer.append(item);
  }
}

/** Shows a menu at (x, y) in page coordinates. */
export async function showMenu(ctrl: Controller, entries: MenuEntry[], x: number, y: number): Promise<void> {
  const menu = byId('context-menu');
  hideSubmenu();
  buildEntries(menu, entries, ctrl, false);
  menu.style.left = '0px';
  menu.style.top = '0px';
  menu.hidden = false;
  const { width, height } = menu.getBoundingClientRect();

  let pageHeight = window.innerHeight;
  const grown = heightForMenu(y, height, pageHeight);
  if (grown) {
    // Remember the height to go back to, unless an earlier menu already grew it.
    if (!ctrl.page.menuGrewWindow) ctrl.page.menuGrewWindow = pageHeight;
    await ctrl.fitHeight(grown);
    // The resize reaches the page a little later; place for the size asked for.
    pageHeight = Math.max(window.innerHeight, grown);
  }
  const { left, top } = clampPlacement(x, y, width, height, window.innerWidth, pageHeight);
  menu.style.left = `${left}px`;
  menu.style.top = `${top}px`;
  ctrl.page.menuOpen = true;
  installGlobalHandlers(ctrl);
}

function showSubmenu(ctrl: Controller, item: HTMLElement, entries: MenuEntry[]): void {
  const menu = byId('context-menu');
  const sub = byId('context-submenu');
  buildEntries(sub, entries, ctrl, true);
  sub.style.left = '0px';
  sub.style.top = '0px';
  sub.hidden = false;
  const { width, height } = sub.getBoundingClientRect();
  const { left, top } = clampPlacement(
    menu.getBoundingClientRect().right,
    item.getBoundingClientRect().top,
    width,
    height,
    window.innerWidth,
    window.innerHeight,
  );
  sub.style.left = `${left}px`;
  sub.style.top = `${top}px`;
}

function hideSubmenu(): void {
  const sub = document.getElementById('context-submenu');
  if (!sub) return;
  sub.hidden = true;
  sub.replaceChildren();
}

/** Hides both layers; a window grown for the menu is fitted back. */
export async function closeMenus(ctrl: Controller): Promise<void> {
  const menu = document.getElementById('context-menu');
  if (menu) {
    menu.hidden = true;
    menu.replaceChildren();
  }
  ctrl.page.menuOpen = false;
  hideSubmenu();
  if (ctrl.page.menuGrewWindow) {
    ctrl.page.menuGrewWindow = 0;
    await ctrl.windowFit();
  }
}

function installGlobalHandlers(ctrl: Controller): void {
  if (globalHandlersInstalled) return;
  globalHandlersInstalled = true;
  const inMenus = (node: EventTarget | null) =>
    node instanceof Node &&
    (byId('context-menu').contains(node) || byId('context-submenu').contains(node));
  document.addEventListener('click', (e) => {
    if (ctrl.page.menuOpen && !inMenus(e.target)) void closeMenus(ctrl);
  });
  // Capture, so an Escape that closes a menu goes no further (it must not
  // also leave multi-select).
  document.addEventListener(
    'keydown',
    (e) => {
      if (e.key !== 'Escape' || !ctrl.page.menuOpen) return;
      e.stopPropagation();
      void closeMenus(ctrl);
    },
    true,
  );
  document.addEventListener('wheel', () => ctrl.page.menuOpen && void closeMenus(ctrl), { passive: true });
  byId('context-submenu').addEventListener('mouseleave', (e) => {
    if (!byId('context-menu').contains(e.relatedTarget as Node | null)) hideSubmenu();
  });
}
