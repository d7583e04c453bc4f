// The page's icons, drawn as SVG so that they need no font: a stock desktop
// may have none that covers "＋" or the emoji. Each icon is named by its
// character, which stays in the page as hidden text, so copies of the text and
// screen readers still get the character.

const SVG_NS = 'http://www.w3.org/2000/svg';

/** One stroke (or filled shape) on a 16 × 16 grid. */
interface Shape {
  d?: string;
  circle?: [cx: number, cy: number, r: number];
  fill?: boolean;
  width?: number;
}

const square = 'M2.5 2.5h11v11h-11z';

const ICONS: Record<string, Shape[]> = {
  '＋': [{ d: 'M8 2.5v11M2.5 8h11', width: 1.8 }],
  '📄': [{ d: 'M3.5 1.5h5.5l3.5 3.5v9.5h-9z' }, { d: 'M9 1.5V5h3.5M5.5 8.5h5M5.5 11h5', width: 1.2 }],
  '✎': [{ d: 'M10.5 2.5l3 3-7.5 7.5-3.5.5.5-3.5z' }, { d: 'M9 4l3 3', width: 1.2 }],
  '▶': [{ d: 'M4.5 2.5l9 5.5-9 5.5z', fill: true }],
  '⏸': [{ d: 'M4 2.5h3v11H4zM9 2.5h3v11H9z', fill: true }],
  '●': [{ circle: [8, 8, 4.5], fill: true }],
  '👁': [{ d: 'M1 8s2.8-5 7-5 7 5 7 5-2.8 5-7 5-7-5-7-5z' }, { circle: [8, 8, 2.2], fill: true }],
  '📌': [{ d: 'M5.5 1.5h5l-.8 4.5 2.3 2.5H4l2.3-2.5z', fill: true }, { d: 'M8 8.5v6' }],
  '⚙': [
    { circle: [8, 8, 4.6] },
    { circle: [8, 8, 1.6] },
    {
      d: 'M12.6 8L14.6 8M11.25 11.25L12.67 12.67M8 12.6L8 14.6M4.75 11.25L3.33 12.67M3.4 8L1.4 8M4.75 4.75L3.33 3.33M8 3.4L8 1.4M11.25 4.75L12.67 3.33',
      width: 2.4,
    },
  ],
  'ⓘ': [{ circle: [8, 8, 6.5] }, { d: 'M8 7v4.5', width: 1.6 }, { circle: [8, 4.8, 0.95], fill: true }],
  '✕': [{ d: 'M3.5 3.5l9 9M12.5 3.5l-9 9', width: 1.7 }],
  '↑': [{ d: 'M8 13.5v-11M3.5 7L8 2.5 12.5 7' }],
  '↓': [{ d: 'M8 2.5v11M3.5 9L8 13.5 12.5 9' }],
  '⛶': [{ d: 'M2 6V2h4M10 2h4v4M14 10v4h-4M6 14H2v-4' }],
  '→': [{ d: 'M2.5 8h11M9 3.5L13.5 8 9 12.5' }],
  '▸': [{ d: 'M6 4.5L10.5 8 6 11.5z', fill: true }],
  '↳': [{ d: 'M4 2.5v6h8.5M9.5 5.5l3 3-3 3' }],
  '□': [{ d: square }],
  '☑': [{ d: 'M3.5 8.5l3 3 6-7', width: 2 }],
  '✔': [{ d: 'M3 8.5l3.5 3.5 6.5-8', width: 2.4 }],
  '•': [{ circle: [8, 8, 2.5], fill: true }],
  '⊟': [{ d: square, width: 1.3 }, { d: 'M5 8h6', width: 1.3 }],
  '⊞': [{ d: square, width: 1.3 }, { d: 'M5 8h6M8 5v6', width: 1.3 }],
  '◧': [{ d: square, width: 1.3 }, { d: 'M2.5 2.5H8v11H2.5z', fill: true }],
  '◨': [{ d: square, width: 1.3 }, { d: 'M8 2.5h5.5v11H8z', fill: true }],
  '▩': [{ d: square, width: 1.3 }, { d: 'M2.5 7L7 2.5M2.5 11.5l9-9M4.5 13.5l9-9M9 13.5L13.5 9', width: 1 }],
};

/** The characters that have an icon. */
export const ICON_GLYPHS: readonly string[] = Object.keys(ICONS);

export function hasIcon(glyph: string): boolean {
  return Object.hasOwn(ICONS, glyph);
}

function svgShape(shape: Shape): SVGElement {
  const node = document.createElementNS(SVG_NS, shape.circle ? 'circle' : 'path');
  if (shape.circle) {
    const [cx, cy, r] = shape.circle;
    node.setAttribute('cx', String(cx));
    node.setAttribute('cy', String(cy));
    node.setAttribute('r', String(r));
  } else {
    node.setAttribute('d', shape.d ?? '');
  }
  if (shape.fill) {
    node.setAttribute('fill', 'currentColor');
  } else {
    node.setAttribute('fill', 'none');
    node.setAttribute('stroke', 'currentColor');
    node.setAttribute('stroke-width', String(shape.width ?? 1.5));
    node.setAttribute('stroke-linecap', 'round');
    node.setAttribute('stroke-linejoin', 'round');
  }
  return node;
}

/** The picture of `glyph`, one em square in the current text colour; hidden from screen readers. */
export function iconSvg(glyph: string): SVGSVGElement {
  const svg = document.createElementNS(SVG_NS, 'svg');
  svg.setAttribute('class', 'icon');
  svg.setAttribute('viewBox', '0 0 16 16');
  svg.setAttribute('aria-hidden', 'true');
  svg.setAttribute('focusable', 'false');
  svg.dataset.glyph = glyph;
  for (const shape of ICONS[glyph] ?? []) svg.append(svgShape(shape));
  return svg;
}

/** The character itself, kept in the text content but never laid out (see icons.css). */
function glyphText(glyph: string): HTMLSpanElement {
  const text = document.createElement('span');
  text.className = 'glyph-text';
  text.textContent = glyph;
  return text;
}

/**
 * Shows `glyph` as the whole content of a control. Its text content stays the
 * character; its tooltip and accessible name are the control's own.
 */
export function setIcon(el: Element, glyph: string): void {
  if (!hasIcon(glyph)) {
    el.textContent = glyph;
    return;
  }
  el.replaceChildren(iconSvg(glyph), glyphText(glyph));
}

/** Draws the icon of every element that names one in `data-icon` (the page's static controls). */
export function drawStaticIcons(root: ParentNode = document): void {
  for (const el of root.querySelectorAll<HTMLElement>('[data-icon]')) setIcon(el, el.dataset.icon ?? '');
}

const ICON_PATTERN = new RegExp(`(${ICON_GLYPHS.map((g) => g.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')).join('|')})`, 'u');

/** `glyph` as an icon within a line of text: an image named by its character. */
export function inlineIcon(glyph: string): HTMLSpanElement {
  const icon = document.createElement('span');
  icon.className = 'inline-icon';
  icon.setAttribute('role', 'img');
  icon.setAttribute('aria-label', glyph);
  icon.title = glyph;
  icon.append(iconSvg(glyph), glyphText(glyph));
  return icon;
}

/**
 * Sets `el`'s content to `text` with its icon characters drawn as icons (the
 * page's own texts that point at the buttons, never a user's). The text
 * content stays `text`.
 */
export function setTextWithIcons(el: Element, text: string): void {
  const parts = text.split(ICON_PATTERN);
  el.replaceChildren(...parts.map((part, i) => (i % 2 === 0 ? document.createTextNode(part) : inlineIcon(part))));
}
