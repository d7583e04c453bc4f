// What the banner's and the list's right-click menus hold, and where they open.

import type { Controller } from '../controller-api';
import { byId } from './dom';
import {
  addTaskBelow,
  deleteSelected,
  deleteTask,
  editTask,
  exitMultiSelect,
  flipSelection,
  selectAll,
  toggleLine,
} from './list-actions';
import { drawList } from './list';
import { closeMenus, showMenu, type MenuEntry } from './menu';

const RECENT_IN_MENU = 5;

/** The last component of a path, split at both kinds of slash; the whole path when that is empty. */
export function recentLabel(path: string): string {
  const parts = path.split(/[/\\]/);
  return parts[parts.length - 1] || path;
}

export function bannerMenuEntries(ctrl: Controller): MenuEntry[] {
  const { page } = ctrl;
  const recent = (page.state?.recent_files ?? []).slice(0, RECENT_IN_MENU);
  const submenu: MenuEntry[] = recent.map((path) => ({
    label: recentLabel(path),
    action: () => void ctrl.loadFile('recent', path),
  }));
  if (submenu.length > 0) submenu.push({ separator: true });
  submenu.push({ label: 'Browse…', action: () => void ctrl.loadFile('open') });

  const entries: MenuEntry[] = [];
  if (ctrl.hasDocument()) entries.push({ label: 'Refresh', action: () => void ctrl.refresh() });
  entries.push(
    { label: 'Open Another File…', submenu },
    { label: page.autoScrollRunning ? 'Stop Auto-Scroll' : 'Auto-Scroll', action: () => ctrl.toggleAutoScroll() },
    { separator: true },
    { label: 'Quit Velto', danger: true, action: () => void ctrl.quit() },
  );
  return entries;
}

export function listMenuEntries(ctrl: Controller, line: number): MenuEntry[] {
  const { page } = ctrl;
  const redraw = () => drawList(ctrl);
  if (page.multiSelect) {
    const selected = page.selection.has(line);
    return [
      {
        label: selected ? 'Deselect' : 'Select',
        checked: selected,
        action: () => {
          flipSelection(ctrl, line);
          redraw();
        },
      },
      { label: 'Select All', action: () => (selectAll(ctrl), redraw()) },
      { label: 'Deselect All', action: () => (page.selection.clear(), redraw()) },
      { label: `Delete Selected (${page.selection.size})`, danger: true, action: () => void deleteSelected(ctrl) },
      { separator: true },
      { label: 'Exit Multi-Select', action: () => (exitMultiSelect(ctrl), redraw()) },
    ];
  }
  return [
    { label: 'Toggle Complete', action: () => void toggleLine(ctrl, line) },
    { label: 'Edit Task', action: () => editTask(ctrl, line) },
    { label: 'Add Task Below', action: () => addTaskBelow(ctrl, line) },
    { label: 'Delete Task', danger: true, action: () => void deleteTask(ctrl, line) },
    { separator: true },
    { label: 'Edit in Editor', action: () => void ctrl.editInEditor() },
    { separator: true },
    {
      label: 'Multi-Select Mode',
      action: () => {
        page.selection.clear();
        page.multiSelect = true;
        redraw();
      },
    },
  ];
}

/**
 * The row a keyboard's menu key (Shift+F10, Menu) meant. WebKit sends that
 * menu to whatever lies under the focused element's lower left corner, which
 * for a rounded row is the list behind it; the focused row is the one meant.
 * A field has the focus while it is edited, so a right-click there never
 * lands here.
 */
function focusedRow(target: Element): HTMLElement | null {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || active.closest('input')) return null;
  const row = active.closest<HTMLElement>('#expanded-task-list .expanded-entry');
  return row && !row.contains(target) && !target.closest('input, button') ? row : null;
}

export function mountMenus(ctrl: Controller): void {
  ctrl.registerViews({ closeMenus: () => void closeMenus(ctrl) });

  byId('banner-view').addEventListener('contextmenu', (e) => {
    e.preventDefault();
    if (ctrl.page.dragging) return;
    void showMenu(ctrl, bannerMenuEntries(ctrl), e.clientX, e.clientY);
  });

  byId('expanded-view').addEventListener('contextmenu', (e) => {
    const target = e.target as Element;
    const inList = byId('expanded-task-list').contains(target);
    const row = target.closest<HTMLElement>('.expanded-entry') ?? focusedRow(target);
    // Elsewhere in the view (the add-task field) the web view's own menu stays.
    if (!inList && !row) return;
    e.preventDefault();
    if (ctrl.page.dragging || !ctrl.hasPath()) return;
    const { si, ti, line } = row?.dataset ?? {};
    if (!row || si === undefined || ti === undefined || line === undefined) return;
    void showMenu(ctrl, listMenuEntries(ctrl, Number(line)), e.clientX, e.clientY);
  });

  // The settings and info views have no menu, not even the web view's own.
  for (const id of ['settings-view', 'info-view']) {
    byId(id).addEventListener('contextmenu', (e) => e.preventDefault());
  }
}
