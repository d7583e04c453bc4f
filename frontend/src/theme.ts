// Theme, background opacity and font scale: one attribute on the body and two
// variables on the root; the style sheet does the rest.

const FONT_SCALE: Record<string, number> = { sm: 0.85, md: 1, lg: 1.15 };

let chosenTheme = 'dark';
let systemQuery: MediaQueryList | null = null;

export function resolveTheme(theme: string, systemPrefersDark: boolean): 'dark' | 'light' {
  if (theme === 'system') return systemPrefersDark ? 'dark' : 'light';
  return theme === 'light' ? 'light' : 'dark';
}

export function fontScale(size: string): number {
  return FONT_SCALE[size] ?? 1;
}

/** The system's preference, watched once for the life of the page. */
function darkQuery(): MediaQueryList | null {
  if (!systemQuery && typeof window.matchMedia === 'function') {
    systemQuery = window.matchMedia('(prefers-color-scheme: dark)');
    // While the theme is "system", follow the system at once.
    systemQuery.addEventListener?.('change', () => {
      if (chosenTheme === 'system') paintTheme();
    });
  }
  return systemQuery;
}

function paintTheme(): void {
  document.body.dataset.theme = resolveTheme(chosenTheme, darkQuery()?.matches ?? false);
}

export function applyTheme(theme: string): void {
  chosenTheme = theme;
  paintTheme();
}

/** `opacity` is a percentage; it sets the backgrounds' alpha only. */
export function applyOpacity(opacityPct: number): void {
  document.documentElement.style.setProperty('--bg-alpha', String(opacityPct / 100));
}

export function applyFontScale(size: string): void {
  document.documentElement.style.setProperty('--font-scale', String(fontScale(size)));
}
