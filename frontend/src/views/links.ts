// Task text with inline links: "[label](target)" becomes a link element, the
// rest stays literal text. Built from DOM nodes, so a task's text can never
// turn into markup. The banner and the expanded list both draw with this.

const LINK = /\[([^\]]+)\]\(([^)]+)\)/g;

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
