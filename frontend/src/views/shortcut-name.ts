// How the page names a shortcut to the user. The host grabs "Cmd" and "Meta"
// (and "Command") as the Super key; only a Mac keyboard calls that key Cmd, so
// elsewhere the page says "Super", the name the key goes by there.

const SUPER_KEY_NAMES = new Set(['cmd', 'command', 'meta']);

export function isMac(userAgent: string): boolean {
  return userAgent.includes('Macintosh');
}

/** The accelerator text as the user's keyboard names its keys. */
export function shortcutLabel(accelerator: string, userAgent: string = navigator.userAgent): string {
  if (isMac(userAgent)) return accelerator;
  return accelerator
    .split('+')
    .map((part) => (SUPER_KEY_NAMES.has(part.toLowerCase()) ? 'Super' : part))
    .join('+');
}
