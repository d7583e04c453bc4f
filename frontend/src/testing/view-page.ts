// Test support for the list, menus, settings and info views: a fresh page on a
// fake host with every view mounted, started like the real page.

import { freshPage, type Page, type fakeHost } from './fake-host';

export const FILE = '/home/u/tasks.md';

export async function viewPage(host: ReturnType<typeof fakeHost>, { start = true } = {}): Promise<Page> {
  const page = await freshPage(host);
  const [{ mountSettings }, { mountList }, { mountMenus }, { mountInfo }] = await Promise.all([
    import('../views/settings'),
    import('../views/list'),
    import('../views/context-menus'),
    import('../views/info'),
  ]);
  mountSettings(page.c);
  mountList(page.c);
  mountMenus(page.c);
  mountInfo(page.c);
  if (start) await page.c.start();
  return page;
}

/** Lets pending host answers (promise chains) run. */
export async function settle(rounds = 20): Promise<void> {
  for (let i = 0; i < rounds; i++) await Promise.resolve();
}

/** jsdom has no layout: pretend the pointer is over `target`. */
export function pointAt(target: Element | null): void {
  document.elementFromPoint = () => target;
}

export function pointer(type: string, target: EventTarget, clientY: number, clientX = 10): void {
  target.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX, clientY, button: 0 }));
}

export function key(target: EventTarget, k: string, mods: Partial<KeyboardEventInit> = {}): KeyboardEvent {
  const e = new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true, ...mods });
  target.dispatchEvent(e);
  return e;
}

export function rightClick(target: Element, clientX = 20, clientY = 20): void {
  target.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX, clientY, button: 2 }));
}

export function menuLabels(id = 'context-menu'): string[] {
  return [...document.getElementById(id)!.children].map((c) =>
    c.classList.contains('context-menu-separator') ? '---' : c.textContent ?? '',
  );
}
