import { doc, fakeHost, section, state, task } from '../testing/fake-host';
import { FILE, pointAt, pointer, settle, viewPage } from '../testing/view-page';
import { planMoves, seenTextsOfMoves } from './list-drag';

/** What the host's move does: the line ends up directly above the line that stood at `to`. */
function applyMove(lines: string[], from: number, to: number): void {
  if (from === to) return;
  let t = Math.min(to, lines.length);
  const [moved] = lines.splice(from, 1);
  if (from < t) t--;
  lines.splice(t, 0, moved);
}

function afterMoves(size: number, selected: number[], target: number): string[] {
  const lines = Array.from({ length: size }, (_, i) => `L${i}`);
  for (const [from, to] of planMoves(selected, target)) applyMove(lines, from, to);
  return lines;
}

describe('moving several selected lines', () => {
  it.each([
    // file size, selected, target, resulting order
    [8, [2, 3, 4], 7, 'L0 L1 L5 L6 L2 L3 L4 L7'], // down
    [8, [4, 5, 6], 1, 'L0 L4 L5 L6 L1 L2 L3 L7'], // up
    [8, [1, 5], 3, 'L0 L2 L1 L5 L3 L4 L6 L7'], // from both sides
    [6, [0, 2], 6, 'L1 L3 L4 L5 L0 L2'], // to the end of the file
    [6, [1, 2, 3], 2, 'L0 L1 L2 L3 L4 L5'], // onto a selected line: stays
    [6, [1, 3], 2, 'L0 L1 L3 L2 L4 L5'], // onto a line between them
  ])('%i lines, %j to %i → %s', (size, selected, target, order) => {
    expect(afterMoves(size, selected, target).join(' ')).toBe(order);
  });

  it('sends no move for a block already in place', () => {
    expect(planMoves([3, 4], 5)).toEqual([]);
    expect(planMoves([2, 4], 5)).toEqual([[2, 4]]);
  });

  it('names the line each move takes by the text the page showed for it', () => {
    const shown = doc(section('', [task('x4', 4), task('x5', 5), task('x6', 6)], 3, 0));
    expect(seenTextsOfMoves(shown, planMoves([4, 5, 6], 1))).toEqual(['x6', 'x5', 'x4']);
    expect(seenTextsOfMoves(shown, [[2, 9], [3, 1]])).toEqual([undefined, 'x4']);
  });

  it('sends each move in the numbering of the file as it then stands', () => {
    expect(planMoves([2, 3, 4], 7)).toEqual([[4, 7], [3, 6], [2, 5]]);
    expect(planMoves([4, 5, 6], 1)).toEqual([[6, 1], [6, 1], [6, 1]]);
  });
});

describe('dragging rows', () => {
  const file = () =>
    doc(
      section('Today', [task('a', 1), task('b', 2), task('c', 3), task('d', 4)], 0),
      section('Later', [], 6),
    );
  const row = (line: number) => document.querySelector<HTMLElement>(`.expanded-entry[data-line="${line}"]`)!;
  const zone = () => document.querySelector<HTMLElement>('.section-drop-zone')!;

  async function listPage() {
    const host = fakeHost({ state: state({ recent_files: [FILE] }), document: file() });
    host.on('cmd_move_task', () => host.document);
    const p = await viewPage(host);
    await p.c.toggleView('list');
    host.calls.length = 0;
    return p;
  }

  async function drag(from: HTMLElement, to: HTMLElement, dy = 30) {
    pointer('pointerdown', from, 100);
    pointAt(to);
    pointer('pointermove', document, 100 + dy);
    const marks = [from.classList.contains('dragging'), to.classList.contains('drag-over')];
    pointer('pointerup', document, 100 + dy);
    pointer('click', to, 100 + dy); // the click that follows a release
    await settle();
    return marks;
  }

  it('moves a row onto another and re-reads the file', async () => {
    const p = await listPage();
    expect(await drag(row(1), row(4))).toEqual([true, true]);
    expect(p.host.calls.map((c) => c.cmd)).toEqual(['cmd_move_task', 'cmd_parse_tasks', 'cmd_get_state']);
    expect(p.host.calls[0].args).toEqual({ filePath: FILE, fromLine: 1, toLine: 4, expectedText: 'a' });
    expect(document.querySelectorAll('.dragging, .drag-over')).toHaveLength(0);
    await new Promise((r) => setTimeout(r, 0));
    expect(p.c.page.dragging).toBe(false);
  });

  it('drops onto an empty section under its heading', async () => {
    const p = await listPage();
    await drag(row(2), zone());
    expect(p.host.calls[0].args).toEqual({ filePath: FILE, fromLine: 2, toLine: 7, expectedText: 'b' });
  });

  it('does nothing below the 8 px threshold, and the press stays a click', async () => {
    const p = await listPage();
    await drag(row(1), row(1), 7);
    expect(p.host.calls.map((c) => c.cmd)).toEqual(['cmd_set_position']);
  });

  it('does nothing when dropped back on itself or outside the list', async () => {
    const p = await listPage();
    await drag(row(2), row(2));
    await drag(row(2), document.body);
    expect(p.host.calls).toEqual([]);
  });

  it('moves the three selected lines dragged down as a block and leaves multi-select', async () => {
    const p = await listPage();
    p.c.page.multiSelect = true;
    for (const l of [1, 2, 3]) p.c.page.selection.add(l);
    p.c.redraw();
    await drag(row(2), zone());
    const moves = p.host.calls
      .filter((c) => c.cmd === 'cmd_move_task')
      .map((c) => [c.args.fromLine, c.args.toLine, c.args.expectedText]);
    // Each move names the text of the line it takes, in the file as it then stands.
    expect(moves).toEqual([[3, 7, 'c'], [2, 6, 'b'], [1, 5, 'a']]);
    expect([p.c.page.multiSelect, p.c.page.selection.size]).toEqual([false, 0]);
  });

  it('moves only the dragged row when it is not selected', async () => {
    const p = await listPage();
    p.c.page.multiSelect = true;
    p.c.page.selection.add(1);
    p.c.page.selection.add(2);
    p.c.redraw();
    await drag(row(4), row(1));
    expect(p.host.calls[0].args).toEqual({ filePath: FILE, fromLine: 4, toLine: 1, expectedText: 'd' });
    expect(p.c.page.multiSelect).toBe(true);
  });

  it('stops at a failing move and still re-reads the file', async () => {
    const p = await listPage();
    p.host.on('cmd_move_task', () => {
      throw 'line out of bounds: from=9 len=7';
    });
    p.c.page.multiSelect = true;
    for (const l of [1, 3]) p.c.page.selection.add(l);
    await drag(row(1), zone());
    expect(p.host.calls.map((c) => c.cmd)).toEqual(['cmd_move_task', 'cmd_parse_tasks', 'cmd_get_state']);
  });

  it('scrolls the view while held near its bottom edge, and stops on release', async () => {
    await listPage();
    const view = document.getElementById('expanded-view')!;
    view.getBoundingClientRect = () => ({ top: 0, bottom: 400, height: 400 }) as DOMRect;
    const frame = () => new Promise((done) => requestAnimationFrame(() => done(null)));
    pointer('pointerdown', row(1), 100);
    pointAt(row(4));
    pointer('pointermove', document, 395);
    await frame();
    const first = view.scrollTop;
    expect(first).toBeGreaterThan(0);
    await frame();
    expect(view.scrollTop).toBeGreaterThan(first);
    pointer('pointermove', document, 200); // out of the band: it stops
    await frame();
    const held = view.scrollTop;
    await frame();
    expect(view.scrollTop).toBe(held);
    pointer('pointermove', document, 2); // the top band scrolls back up
    await frame();
    expect(view.scrollTop).toBeLessThan(held);
    pointer('pointerup', document, 2);
    const released = view.scrollTop;
    await frame();
    await frame();
    expect(view.scrollTop).toBe(released);
  });
});
