// The arithmetic of drawing only the part of a long list near the view: where
// each row starts, which rows meet a band of the list, and how fast a drag
// held near an edge scrolls. No DOM here.

/**
 * Where each row starts, from its height and the gap between rows: entry i is
 * row i's top, entry n is where a row after the last would start (the total
 * height plus one gap). Rows before `start` are the top spacer's height.
 */
export function rowTops(heights: ArrayLike<number>, gap: number): Float64Array {
  const tops = new Float64Array(heights.length + 1);
  for (let i = 0; i < heights.length; i++) tops[i + 1] = tops[i] + heights[i] + gap;
  return tops;
}

/** The first index whose top lies past y (n when none does). */
function firstTopAfter(tops: Float64Array, y: number): number {
  let lo = 0;
  let hi = tops.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    if (tops[mid] > y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

/**
 * The rows [start, end) that meet the band from `from` to `to` (list
 * coordinates, a row's gap counted with it). A band past either end still
 * yields the rows at that end, so a list shortened under the view keeps
 * showing its last rows until the view catches up.
 */
export function rowsInBand(tops: Float64Array, from: number, to: number): { start: number; end: number } {
  const n = tops.length - 1;
  if (n === 0) return { start: 0, end: 0 };
  let start = Math.max(firstTopAfter(tops, from) - 1, 0);
  let end = Math.max(firstTopAfter(tops, to - 1e-6), start + 1);
  if (start >= n) start = n - 1;
  end = Math.min(end, n);
  return { start, end };
}

/** How far to scroll this frame for a drag at y in a view from top to bottom (negative: up). */
export function edgeScrollStep(y: number, top: number, bottom: number, edge: number, maxStep: number): number {
  if (bottom - top < 3 * edge) return 0; // too short to have edges worth a scroll
  const depth = Math.max(top + edge - y, y - (bottom - edge));
  if (depth <= 0) return 0;
  const step = Math.ceil(maxStep * Math.min(depth / edge, 1));
  return y < top + edge ? -step : step;
}
