// Redrawing a long list without rebuilding it: each row carries a key that
// names everything it shows, and a redraw keeps the unchanged rows at both
// ends, replacing only the stretch between them. A tick or an added line
// then touches one row of a 5,000-row list instead of all of them.

export interface KeyedRow {
  key: string;
  build(): HTMLElement;
}

interface Drawn {
  key: string;
  className: string;
}

const drawnRows = new WeakMap<Element, Drawn>();

/** A row may be kept if it shows this key and nothing has changed it since (a field, a state class). */
function keeps(el: Element, key: string): boolean {
  const drawn = drawnRows.get(el);
  return !!drawn && drawn.key === key && el.className === drawn.className && !el.querySelector('input');
}

/** Builds a row that a later patchRows may keep. */
export function buildRow(row: KeyedRow): HTMLElement {
  const el = row.build();
  drawnRows.set(el, { key: row.key, className: el.className });
  return el;
}

/** Makes `parent`'s children the rows of `rows`, reusing the unchanged ones at both ends. */
export function patchRows(parent: HTMLElement, rows: KeyedRow[]): void {
  const old = [...parent.children];
  let start = 0;
  while (start < old.length && start < rows.length && keeps(old[start], rows[start].key)) start++;
  let endOld = old.length;
  let endNew = rows.length;
  while (endOld > start && endNew > start && keeps(old[endOld - 1], rows[endNew - 1].key)) {
    endOld--;
    endNew--;
  }
  const fresh = document.createDocumentFragment();
  for (let i = start; i < endNew; i++) {
    fresh.append(buildRow(rows[i]));
  }
  if (start === 0 && endOld === old.length) {
    parent.replaceChildren(fresh);
    return;
  }
  for (let i = start; i < endOld; i++) old[i].remove();
  parent.insertBefore(fresh, old[endOld] ?? null);
}
