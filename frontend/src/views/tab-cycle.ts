// Tab and Shift+Tab go round the page's controls. The window holds nothing
// else, and a Tab past the last control would land on the web view's own
// widgets, which have no name and read as "grayed".

const CANDIDATES = 'a[href], button, input, select, textarea, [tabindex]';

/** Whether Tab stops at this element: focusable in order, enabled, and drawn. */
function isTabStop(el: HTMLElement): boolean {
  if (el.tabIndex < 0 || (el as HTMLButtonElement).disabled) return false;
  if (el.closest('[hidden], [inert], .collapsed')) return false;
  // Layout knows best where there is one (display none anywhere above).
  return typeof el.checkVisibility === 'function' ? el.checkVisibility() : true;
}

/** The page's Tab stops in document order (positive tabindex is not used here). */
export function tabStops(root: ParentNode = document): HTMLElement[] {
  return [...root.querySelectorAll<HTMLElement>(CANDIDATES)].filter(isTabStop);
}

/**
 * Where Tab (or Shift+Tab) goes from `from`: the next stop after it in
 * document order, round to the first after the last. `from` need not be a
 * stop itself: a row of a view that has just folded keeps the focus, and the
 * web view would then send Tab out of the page.
 */
export function nextStop(stops: HTMLElement[], from: Element | null, backwards: boolean): HTMLElement | undefined {
  if (stops.length === 0) return undefined;
  const isAfter = (stop: HTMLElement) =>
    !!from && from !== document.body && !!(from.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING);
  if (backwards) {
    const before = stops.filter((stop) => stop !== from && !isAfter(stop));
    return from && from !== document.body && before.length > 0 ? before.at(-1) : stops.at(-1);
  }
  return stops.find((stop) => stop !== from && isAfter(stop)) ?? stops[0];
}

export function mountTabCycle(): void {
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab' || e.defaultPrevented || e.altKey || e.ctrlKey || e.metaKey) return;
    const to = nextStop(tabStops(), document.activeElement, e.shiftKey);
    if (!to) return;
    e.preventDefault();
    to.focus();
  });
}
