// Task text with inline links: "[label](target)" becomes a link element, the
// rest stays literal text. Built from DOM nodes, so a task's text can never
// turn into markup. The banner and the expanded list both draw with this.

const LINK = /\[([^\]]+)\]\(([^)]+)\)/g;

// What a link may open: web addresses, mail and file paths. Task files come
// from anywhere, and the desktop hands any other scheme to whichever program
// registered it. The host keeps the same rule.
const OPENED_SCHEMES = new Set(['http', 'https', 'mailto', 'file']);
const SCHEME = /^([A-Za-z][A-Za-z0-9+.-]*):/;

/** The scheme of a link that must not be opened, lower-cased; null for one that may (a path has none). */
export function refusedScheme(url: string): string | null {
  const scheme = SCHEME.exec(url)?.[1].toLowerCase();
  return scheme === undefined || OPENED_SCHEMES.has(scheme) ? null : scheme;
}

export type InlinePiece = { text: string } | { label: string; url: string };

/** Splits task text into literal runs and links, in order. */
export function inlinePieces(text: string): InlinePiece[] {
  const pieces: InlinePiece[] = [];
  let last = 0;
  for (const m of text.matchAll(LINK)) {
    const at = m.index ?? 0;
    if (at > last) pieces.push({ text: text.slice(last, at) });
    pieces.push({ label: m[1], url: m[2] });
    last = at + m[0].length;
  }
  if (last < text.length) pieces.push({ text: text.slice(last) });
  return pieces;
}

/**
 * Replaces `target`'s content with `text` drawn with inline links. Links carry
 * their target in `data-url` and no href: the controller opens them natively,
 * the web view never navigates.
 */
export function renderInline(target: HTMLElement, text: string): void {
  const doc = target.ownerDocument;
  const nodes = inlinePieces(text).map((piece) => {
    if ('text' in piece) return doc.createTextNode(piece.text);
    const link = doc.createElement('a');
    link.className = 'link-inline';
    link.dataset.url = piece.url;
    link.textContent = piece.label;
    return link;
  });
  target.replaceChildren(...nodes);
}
