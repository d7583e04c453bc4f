// The info view: explains the task-file format through a ready-made prompt
// for a chat assistant, and opens the user guide.

import type { Controller } from '../controller-api';
import { shell } from '../host';
import { byId, make } from './dom';
import { FORMATS, promptBlockText, type FormatEntry } from './format-prompt';

/** How long "Copied!" stays after each click. */
export const COPIED_MS = 2000;

export function mountInfo(ctrl: Controller): void {
  const select = byId<HTMLSelectElement>('select-format-type');
  select.replaceChildren(
    ...FORMATS.map((entry) => {
      const option = make('option', '', entry.label);
      option.value = entry.key;
      return option;
    }),
  );
  select.hidden = FORMATS.length <= 1;
  select.addEventListener('change', () => {
    const entry = FORMATS.find((f) => f.key === select.value);
    if (entry) showFormat(entry);
  });
  showFormat(FORMATS.find((f) => f.key === 'unified') ?? FORMATS[0]);

  const copy = byId('btn-copy-prompt');
  copy.addEventListener('click', async () => {
    const text = byId('llm-prompt-text').textContent ?? '';
    try {
      await shell.clipboard.writeText(text);
    } catch {
      // A clipboard that refuses is not worth a message; the text is on screen.
    }
    // Each click shows "Copied!" and takes it back 2000 ms after that click.
    copy.textContent = 'Copied!';
    setTimeout(() => (copy.textContent = 'Copy Prompt'), COPIED_MS);
  });

  byId('btn-user-guide').addEventListener('click', () => void ctrl.editInEditor());
}

function showFormat(entry: FormatEntry): void {
  byId('format-name').textContent = entry.label;
  byId('format-explanation').textContent = entry.explanation;
  byId('llm-prompt-text').textContent = promptBlockText(entry);
}
