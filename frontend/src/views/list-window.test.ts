import { edgeScrollStep, rowsInBand, rowTops } from './list-window';

describe('row tops', () => {
  it.each([
    // heights, gap, tops
    [[], 2, [0]],
    [[30], 2, [0, 32]],
    [[29, 30, 44, 6], 2, [0, 31, 63, 109, 117]],
    [[10, 10], 0, [0, 10, 20]],
  ])('%j with gap %i → %j', (heights, gap, tops) => {
    expect([...rowTops(heights, gap)]).toEqual(tops);
  });
});

describe('rows meeting a band', () => {
  // Ten rows of 30 px with 2 px gaps: row i spans [32i, 32i + 30).
  const tops = rowTops(Array(10).fill(30), 2);

  it.each([
    // from, to, [start, end)
    [0, 100, 0, 4], // rows 0-3; row 3 starts at 96
    [-500, 10, 0, 1], // above the list: the first row
    [31, 33, 0, 2], // the gap after row 0 counts with row 0
    [32, 64, 1, 2], // exactly row 1
    [100, 200, 3, 7],
    [290, 5000, 9, 10], // past the end: the last row
    [1000, 2000, 9, 10], // wholly past the end (a list shortened under the view)
    [-10, 1e6, 0, 10],
  ])('band %i..%i → rows %i to %i', (from, to, start, end) => {
    expect(rowsInBand(tops, from, to)).toEqual({ start, end });
  });

  it('finds nothing in an empty list', () => {
    expect(rowsInBand(rowTops([], 2), 0, 500)).toEqual({ start: 0, end: 0 });
  });

  it('follows rows of different heights', () => {
    const mixed = rowTops([29, 47, 47, 6, 29, 300, 47], 2); // tops 0 31 80 129 137 168 470 519
    expect(rowsInBand(mixed, 130, 140)).toEqual({ start: 3, end: 5 });
    expect(rowsInBand(mixed, 200, 400)).toEqual({ start: 5, end: 6 });
    expect(rowsInBand(mixed, 469, 471)).toEqual({ start: 5, end: 7 });
  });
});

describe('scrolling a drag near the edges', () => {
  it.each([
    // pointer y, step (view from 100 to 500, 32 px edges, 16 px at most)
    [300, 0], // the middle
    [132, 0], // just inside the top band's edge
    [131, -1],
    [116, -8],
    [100, -16],
    [40, -16], // above the view: full speed
    [468, 0],
    [469, 1],
    [500, 16],
    [900, 16], // below the window
  ])('at y %i scrolls %i', (y, step) => {
    expect(edgeScrollStep(y, 100, 500, 32, 16)).toBe(step);
  });

  it('does not scroll a view too short to have edges', () => {
    expect(edgeScrollStep(100, 100, 150, 32, 16)).toBe(0);
    expect(edgeScrollStep(0, 0, 0, 32, 16)).toBe(0);
  });
});
