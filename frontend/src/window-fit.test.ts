import { fitRect, logicalHeight, pickDisplay } from './window-fit';
import type { MonitorInfo } from './types';

const display = (width: number, height: number, x: number, y: number, scale: number): MonitorInfo => ({
  name: 'd',
  width,
  height,
  x,
  y,
  scale_factor: scale,
});

describe('window fit arithmetic', () => {
  const fhd = display(1920, 1080, 0, 0, 1);
  const hidpi = display(3840, 2160, 1920, 0, 2);
  const odd = display(1366, 768, -1366, 100, 1.25);

  it.each([
    // display, width %, position, logical height → rect
    [fhd, 35, 'top-center', 120, { width: 672, height: 120, x: 624, y: 0 }],
    [fhd, 35, 'top-left', 120, { width: 672, height: 120, x: 0, y: 0 }],
    [fhd, 35, 'top-right', 120, { width: 672, height: 120, x: 1248, y: 0 }],
    [fhd, 100, 'top-center', 500, { width: 1920, height: 500, x: 0, y: 0 }],
    [hidpi, 35, 'top-center', 420, { width: 1344, height: 840, x: 1920 + 1248, y: 0 }],
    [hidpi, 10, 'top-right', 6, { width: 384, height: 12, x: 1920 + 3456, y: 0 }],
    // 1366 × 35 % = 478.1 → 478; spare 888 → centre 444; 120 × 1.25 = 150
    [odd, 35, 'top-center', 120, { width: 478, height: 150, x: -1366 + 444, y: 100 }],
    // 1366 × 45 % = 614.7 → 615; spare 751 → half 375.5 goes up to 376; 6 × 1.25 = 7.5 → 8
    [odd, 45, 'top-center', 6, { width: 615, height: 8, x: -1366 + 376, y: 100 }],
    // an unknown position sits left, like top-left
    [fhd, 50, 'bottom', 120, { width: 960, height: 120, x: 0, y: 0 }],
  ])('%#: %o at %i%% %s, %i px', (d, pct, pos, h, rect) => {
    expect(fitRect(d, pct, pos, h)).toEqual(rect);
  });

  it.each([
    [{ listOpen: false, settingsOpen: false, infoOpen: false }, 120],
    [{ listOpen: false, settingsOpen: false, infoOpen: true }, 400],
    [{ listOpen: false, settingsOpen: true, infoOpen: false }, 420],
    [{ listOpen: true, settingsOpen: false, infoOpen: false }, 500],
    // several flags at once (a flow mid-switch): the tallest wins in list > settings > info order
    [{ listOpen: true, settingsOpen: true, infoOpen: true }, 500],
    [{ listOpen: false, settingsOpen: true, infoOpen: true }, 420],
  ])('height for %o is %i', (open, h) => {
    expect(logicalHeight(open)).toBe(h);
  });

  it('clamps the display index to the list, and has none for an empty list', () => {
    const list = [fhd, hidpi];
    expect(pickDisplay(list, 0)).toBe(fhd);
    expect(pickDisplay(list, 1)).toBe(hidpi);
    expect(pickDisplay(list, 7)).toBe(hidpi);
    expect(pickDisplay(list, -1)).toBe(fhd);
    expect(pickDisplay([], 0)).toBeNull();
  });
});
