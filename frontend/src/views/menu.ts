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
/** The entries behind each item that opens a submenu. */
const submenus = new WeakMap<HTMLElement, MenuEntry[]>();
/** The item whose submenu is showing. */
let submenuParent: HTMLElement | null = null;
/** What had the focus before the menu took it; it gets it back when the menu closes. */
let opener: HTMLElement | null = null;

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
    if (entry.submenu) {
      // The arrow is drawn only: aria-haspopup says there is a submenu.
      const arrow = inlineIcon('▸');
      arrow.setAttribute('aria-hidden', 'true');
      item.append(' ', arrow);
    }
    item.tabIndex = -1;
    if (entry.danger) item.classList.add('danger');
    if (entry.checked !== undefined) {
      item.setAttribute('role', 'menuitemcheckbox');
      item.setAttribute('aria-checked', String(entry.checked));
    } else {
      item.setAttribute('role', 'menuitem');
    }
    // The pointer and the arrow keys move one and the same highlight.
    item.addEventListener('mouseenter', () => item.focus({ preventScroll: true }));
    if (entry.submenu) {
      const submenu = entry.submenu;
      item.setAttribute('aria-haspopup', 'menu');
      item.setAttribute('aria-expanded', 'false');
      submenus.set(item, submenu);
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

/** The longest a grown menu waits for the window's resize to reach the page. */
export const RESIZE_WAIT_MS = 1000;

// Each showing takes a ticket; closing, or a newer menu, takes the next one,
// so a menu still waiting for its resize does not appear after all.
let menuTicket = 0;

/**
 * Lays a layer out unseen and returns its size. Without `menu-placed` it is
 * hidden and not animated, so this is its final size, not a frame of its
 * fade-in.
 */
function measureUnseen(layer: HTMLElement): { width: number; height: number } {
  layer.classList.remove('menu-placed');
  layer.style.left = '0px';
  layer.style.top = '0px';
  layer.hidden = false;
  const { width, height } = layer.getBoundingClientRect();
  return { width, height };
}

function reveal(layer: HTMLElement, left: number, top: number): void {
  layer.hidden = false;
  layer.style.left = `${left}px`;
  layer.style.top = `${top}px`;
  layer.classList.add('menu-placed');
}

/** Resolves once the page is at least `height` tall, or after RESIZE_WAIT_MS. */
function pageReaches(height: number): Promise<void> {
  return new Promise((resolve) => {
    if (window.innerHeight >= height) return resolve();
    const done = () => {
      window.removeEventListener('resize', check);
      clearTimeout(timer);
      resolve();
    };
    const check = () => window.innerHeight >= height && done();
    window.addEventListener('resize', check);
    const timer = setTimeout(done, RESIZE_WAIT_MS);
  });
}

/** Shows a menu at (x, y) in page coordinates. */
export async function showMenu(ctrl: Controller, entries: MenuEntry[], x: number, y: number): Promise<void> {
  const ticket = ++menuTicket;
  installGlobalHandlers(ctrl);
  const menu = byId('context-menu');
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body && !inMenus(active)) opener = active;
  else if (!ctrl.page.menuOpen) opener = null;
  hideSubmenu();
  buildEntries(menu, entries, ctrl, false);
  const { width, height } = measureUnseen(menu);

  let pageHeight = window.innerHeight;
  const grown = heightForMenu(y, height, pageHeight);
  if (grown) {
    // Every window fit keeps this height while the menu is open: a fit on its
    // way (the pointer just came in) must not cut the menu off when it lands.
    ctrl.page.menuGrewWindow = grown;
    ctrl.page.menuOpen = true; // a click or Escape meanwhile closes it
    // Out of the page while it waits: WebKit's accessibility tree keeps a
    // layer that was laid out unseen as no menu, and its items then report
    // the document as their parent. Shown afresh, it is a menu again.
    menu.hidden = true;
    await ctrl.fitHeight(grown);
    // The resize reaches the page a little later: show the menu once it has.
    await pageReaches(grown);
    if (ticket !== menuTicket) return;
    pageHeight = Math.max(window.innerHeight, grown);
  }
  const { left, top } = clampPlacement(x, y, width, height, window.innerWidth, pageHeight);
  reveal(menu, left, top);
  ctrl.page.menuOpen = true;
  focusItem(menu, 0);
}

function showSubmenu(ctrl: Controller, item: HTMLElement, entries: MenuEntry[]): void {
  const menu = byId('context-menu');
  const sub = byId('context-submenu');
  submenuParent?.setAttribute('aria-expanded', 'false');
  submenuParent = item;
  item.setAttribute('aria-expanded', 'true');
  buildEntries(sub, entries, ctrl, true);
  const { width, height } = measureUnseen(sub);
  // Beside the menu's layout box: its drawn box is smaller while it fades in.
  const { left, top } = clampPlacement(
    menu.offsetLeft + menu.offsetWidth,
    menu.offsetTop + item.offsetTop,
    width,
    height,
    window.innerWidth,
    window.innerHeight,
  );
  reveal(sub, left, top);
}

function hideSubmenu(): void {
  const sub = document.getElementById('context-submenu');
  if (!sub) return;
  sub.hidden = true;
  sub.classList.remove('menu-placed');
  submenuParent?.setAttribute('aria-expanded', 'false');
  submenuParent = null;
  sub.replaceChildren();
}

/** Hides both layers; a window grown for the menu is fitted back. */
export async function closeMenus(ctrl: Controller): Promise<void> {
  menuTicket++;
  const menu = document.getElementById('context-menu');
  const hadFocus = inMenus(document.activeElement);
  if (menu) {
    menu.hidden = true;
    menu.classList.remove('menu-placed');
    menu.replaceChildren();
  }
  ctrl.page.menuOpen = false;
  hideSubmenu();
  if (hadFocus && opener?.isConnected) opener.focus({ preventScroll: true });
  opener = null;
  if (ctrl.page.menuGrewWindow) {
    ctrl.page.menuGrewWindow = 0;
    await ctrl.windowFit();
  }
}

function inMenus(node: EventTarget | null): boolean {
  return (
    node instanceof Node &&
    !!(document.getElementById('context-menu')?.contains(node) || document.getElementById('context-submenu')?.contains(node))
  );
}

/** Focuses item `index` of a layer's items, counted from the end when negative. */
function focusItem(layer: HTMLElement, index: number): void {
  const items = [...layer.querySelectorAll<HTMLElement>('.context-menu-item')];
  items.at(index % Math.max(items.length, 1))?.focus({ preventScroll: true });
}

/**
 * The keys of an open menu, as menus of the desktop take them: the arrows
 * move through the items (and into and out of a submenu), Home and End jump
 * to the ends, Enter and Space choose, Escape closes one level, and Tab
 * leaves. Returns whether the key was used up.
 */
function menuKey(ctrl: Controller, e: KeyboardEvent): boolean {
  const sub = byId('context-submenu');
  const active = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const inSub = !sub.hidden && !!active && sub.contains(active);
  const layer = inSub ? sub : byId('context-menu');
  const items = [...layer.querySelectorAll<HTMLElement>('.context-menu-item')];
  const at = active ? items.indexOf(active) : -1;
  const openSub = (item: HTMLElement) => {
    const entries = submenus.get(item);
    if (!entries) return false;
    showSubmenu(ctrl, item, entries);
    focusItem(sub, 0);
    return true;
  };
  const backToParent = () => {
    const parent = submenuParent;
    hideSubmenu();
    parent?.focus({ preventScroll: true });
  };
  switch (e.key) {
    case 'Escape':
      if (inSub) backToParent();
      else void closeMenus(ctrl);
      return true;
    case 'Tab':
      // Focus goes back where it was, and Tab moves on from there.
      void closeMenus(ctrl);
      return false;
    case 'ArrowDown':
      focusItem(layer, at + 1);
      return true;
    case 'ArrowUp':
      focusItem(layer, at < 0 ? -1 : at - 1);
      return true;
    case 'Home':
      focusItem(layer, 0);
      return true;
    case 'End':
      focusItem(layer, -1);
      return true;
    case 'ArrowRight':
      if (!inSub && at >= 0) openSub(items[at]);
      return true;
    case 'ArrowLeft':
      if (inSub) backToParent();
      return true;
    case 'Enter':
    case ' ':
      if (at >= 0 && !openSub(items[at])) items[at].click();
      return true;
  }
  return false;
}

function installGlobalHandlers(ctrl: Controller): void {
  if (globalHandlersInstalled) return;
  globalHandlersInstalled = true;
  document.addEventListener('click', (e) => {
    if (ctrl.page.menuOpen && !inMenus(e.target)) void closeMenus(ctrl);
  });
  // Capture, so a key an open menu takes goes no further (an Escape that
  // closes a menu must not also leave multi-select).
  document.addEventListener(
    'keydown',
    (e) => {
      if (!ctrl.page.menuOpen || e.isComposing || !menuKey(ctrl, e)) return;
      e.preventDefault();
      e.stopPropagation();
    },
    true,
  );
  document.addEventListener('wheel', () => ctrl.page.menuOpen && void closeMenus(ctrl), { passive: true });
  byId('context-submenu').addEventListener('mouseleave', (e) => {
    if (!byId('context-menu').contains(e.relatedTarget as Node | null)) hideSubmenu();
  });
}
