// Records a keyboard shortcut: while recording, every key press on the page
// comes here first and goes no further.

import { shortcutLabel } from './shortcut-name';

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta']);

/** The name a key gets in accelerator text. */
export function keyName(key: string): string {
  if (key === ' ') return 'Space';
  if ([...key].length === 1) return key.toUpperCase();
  return key.charAt(0).toUpperCase() + key.slice(1);
}

/**
 * The accelerator for a key press: modifiers in a fixed order, then the key;
 * null until the press holds at least one modifier and one other key. An
 * accelerator names one key, so a press of modifiers alone is not one yet
 * (accepting Ctrl+Alt there would make Ctrl+Alt+Shift+N impossible to record).
 */
export function acceleratorFor(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>): string | null {
  const parts = combinationParts(e);
  if (parts.length < 2 || MODIFIER_KEYS.has(e.key)) return null;
  return parts.join('+');
}

/** The accelerator parts of a key press: modifiers in a fixed order, then the key. */
function combinationParts(e: Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'shiftKey' | 'metaKey'>): string[] {
  const parts: string[] = [];
  if (e.ctrlKey) parts.push('Ctrl');
  if (e.altKey) parts.push('Alt');
  if (e.shiftKey) parts.push('Shift');
  if (e.metaKey) parts.push('Meta');
  if (!MODIFIER_KEYS.has(e.key)) parts.push(keyName(e.key));
  return parts;
}

/**
 * Wires the field and its Record/Cancel button. `onAccept` gets the
 * accelerator once a full one comes in. The returned function cancels a
 * recording under way, as the Cancel button does, and does nothing otherwise.
 */
export function mountRecorder(
  field: HTMLElement,
  button: HTMLElement,
  onAccept: (accelerator: string) => void,
): () => void {
  let recording = false;
  let previousText = '';

  const capture = (e: KeyboardEvent) => {
    e.preventDefault();
    e.stopImmediatePropagation();
    if (e.key === 'Escape') {
      cancel();
      return;
    }
    const accelerator = acceleratorFor(e);
    if (!accelerator) return;
    field.textContent = shortcutLabel(accelerator);
    stop();
    onAccept(accelerator);
  };

  function start(): void {
    recording = true;
    previousText = field.textContent ?? '';
    field.textContent = 'Press keys...';
    field.classList.add('recording');
    button.classList.add('recording');
    button.textContent = 'Cancel';
    button.setAttribute('aria-pressed', 'true');
    // On the window in the capture phase: ahead of every handler of the page.
    window.addEventListener('keydown', capture, true);
  }

  function stop(): void {
    recording = false;
    window.removeEventListener('keydown', capture, true);
    field.classList.remove('recording');
    button.classList.remove('recording');
    button.textContent = 'Record';
    button.setAttribute('aria-pressed', 'false');
  }

  function cancel(): void {
    stop();
    field.textContent = previousText;
  }

  button.addEventListener('click', () => (recording ? cancel() : start()));
  return () => {
    if (recording) cancel();
  };
}
