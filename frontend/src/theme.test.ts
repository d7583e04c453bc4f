import { fontScale, resolveTheme } from './theme';

describe('theme', () => {
  it.each([
    ['system', true, 'dark'],
    ['system', false, 'light'],
    ['dark', false, 'dark'],
    ['light', true, 'light'],
    ['sepia', false, 'dark'],
  ] as const)('%s with the system preferring dark=%s is %s', (theme, prefersDark, shown) => {
    expect(resolveTheme(theme, prefersDark)).toBe(shown);
  });

  it.each([
    ['sm', 0.85],
    ['md', 1],
    ['lg', 1.15],
    ['xl', 1],
    ['', 1],
  ])('font size %j scales by %f', (size, scale) => {
    expect(fontScale(size)).toBe(scale);
  });

  it('follows the system live while the theme is "system", and only then', async () => {
    vi.resetModules();
    const listeners: (() => void)[] = [];
    const query = { matches: false, addEventListener: (_: string, fn: () => void) => listeners.push(fn) };
    window.matchMedia = vi.fn(() => query) as unknown as typeof window.matchMedia;
    const { applyTheme } = await import('./theme');

    applyTheme('system');
    expect(document.body.dataset.theme).toBe('light');
    query.matches = true;
    listeners.forEach((fn) => fn());
    expect(document.body.dataset.theme).toBe('dark');

    applyTheme('light');
    query.matches = false;
    listeners.forEach((fn) => fn());
    query.matches = true;
    listeners.forEach((fn) => fn());
    expect(document.body.dataset.theme).toBe('light');
    expect(listeners).toHaveLength(1);
  });

  it('sets the background alpha and the font scale on the root', async () => {
    const { applyFontScale, applyOpacity } = await import('./theme');
    applyOpacity(10);
    applyFontScale('lg');
    const root = document.documentElement.style;
    expect(root.getPropertyValue('--bg-alpha')).toBe('0.1');
    expect(root.getPropertyValue('--font-scale')).toBe('1.15');
  });
});
