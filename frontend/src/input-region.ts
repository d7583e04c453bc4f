// The window takes the pointer only where the page draws. The window is
// taller than the banner (room for the views to unfold into) and the rest
// of it is see-through: clicks there belong to the window below.
//
// The region follows what is drawn: a view unfolding or folding, a menu
// opening, the banner growing with a long task. Nothing runs at idle: it is
// measured only when one of those elements changes size or state.

import { shell } from './host';
import { WINDOW_HEIGHT } from './window-fit';

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The page's drawn parts, each of which takes the pointer while shown. */
const DRAWN = ['banner-view', 'settings-view', 'expanded-view', 'info-view', 'context-menu', 'context-submenu'];

/**
 * The rectangles that take the pointer, in window pixels. The top strip the
 * height of the ghost bar always does, across the whole width: shrunk to it,
 * the window must feel the pointer wherever it is. A faded banner keeps its
 * place, so the pointer coming back over it brings it back, and the pointer
 * resting below it does not.
 */
export function drawnRects(doc: Document = document, width = window.innerWidth): Rect[] {
  const rects: Rect[] = [{ x: 0, y: 0, width, height: WINDOW_HEIGHT.ghost }];
  for (const id of DRAWN) {
    const el = doc.getElementById(id);
    if (!el || el.hidden) continue;
    const r = el.getBoundingClientRect();
    if (r.width <= 0 || r.height <= 0) continue;
    // Whole pixels that cover the element: a border half a pixel in still takes the click.
    const x = Math.floor(r.left), y = Math.floor(r.top);
    rects.push({ x, y, width: Math.ceil(r.right) - x, height: Math.ceil(r.bottom) - y });
  }
  return rects;
}

/** Keeps the window's input region on the drawn parts from now on. */
export function followDrawnParts(logError: (e: unknown) => void): void {
  let sent = '';
  let pending = false;
  const update = () => {
    pending = false;
    const rects = drawnRects();
    const text = JSON.stringify(rects);
    if (text === sent) return;
    sent = text;
    shell.window.setInputRegion(rects).catch((e) => {
      sent = '';
      logError(e);
    });
  };
  // Many changes in one frame (a view unfolding, a redraw) make one call.
  const soon = () => {
    if (pending) return;
    pending = true;
    requestAnimationFrame(update);
  };
  const sizes = new ResizeObserver(soon);
  const states = new MutationObserver(soon);
  for (const id of DRAWN) {
    const el = document.getElementById(id);
    if (!el) continue;
    sizes.observe(el);
    states.observe(el, { attributes: true, attributeFilter: ['class', 'hidden', 'style'] });
  }
  // Transforms (the fade's slide, a fold's end) change no size.
  document.addEventListener('transitionend', soon);
  window.addEventListener('resize', soon);
  soon();
}
