// Small DOM helpers for the views. Text always goes in through textContent,
// never as markup.

export function byId<T extends HTMLElement = HTMLElement>(id: string): T {
  const found = document.getElementById(id);
  if (!found) throw new Error(`missing element #${id}`);
  return found as T;
}

export function make<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  className = '',
  text?: string,
): HTMLElementTagNameMap[K] {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
}

export function wait(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** An element's text as a screen reader should hear it: hidden parts left out, icons by their names, spaces collapsed. */
export function spokenText(node: Element): string {
  const copy = node.cloneNode(true) as Element;
  for (const hidden of copy.querySelectorAll('[aria-hidden="true"]')) hidden.remove();
  for (const icon of copy.querySelectorAll('[role="img"][aria-label]')) icon.replaceWith(icon.getAttribute('aria-label') ?? '');
  return (copy.textContent ?? '').replace(/\s+/g, ' ').trim();
}
