import { doc, fakeHost, section, state, task } from '../testing/fake-host';
import { FILE, settle, viewPage } from '../testing/view-page';
import { FORMATS } from './format-prompt';

const el = (id: string) => document.getElementById(id) as HTMLElement;

describe('the info view', () => {
  it('shows the one format with its drop-down hidden', async () => {
    await viewPage(fakeHost());
    const select = el('select-format-type') as HTMLSelectElement;
    expect([select.hidden, [...select.options].map((o) => [o.value, o.text])]).toEqual([true, [['unified', 'Velto Engine (Unified)']]]);
    expect(el('format-name').textContent).toBe('Velto Engine (Unified)');
    expect(el('format-explanation').textContent).toBe(FORMATS[0].explanation);
  });

  it('holds the 24-line prompt, then where the notes go', async () => {
    await viewPage(fakeHost());
    const lines = el('llm-prompt-text').textContent!.split('\n');
    expect(lines).toHaveLength(27);
    expect(lines.slice(24)).toEqual(['', 'Input to format:', '[PASTE HERE]']);
    expect(lines[13]).toBe('9. Do NOT wrap output in code fences (```) or JSON.');
    const url = lines[16].match(/https:\/\/[^\s"]+/)![0];
    expect(new URL(url).hostname.endsWith('example.com')).toBe(true);
    expect(lines.slice(19, 24)).toEqual(['# Today', '[ ] Buy milk', '[ ] Buy eggs', `[ ] Check [API docs](${url})`, 'Report due Friday']);
  });

  it('copies the prompt and shows "Copied!" for 2000 ms after each click', async () => {
    vi.useFakeTimers();
    try {
      const host = fakeHost();
      let copied: string[] = [];
      host.on('shell:clipboard.writeText', (a) => void copied.push(a.text));
      await viewPage(host);
      const button = el('btn-copy-prompt');
      button.click();
      await settle();
      expect([button.textContent, copied]).toEqual(['Copied!', [el('llm-prompt-text').textContent]]);
      await vi.advanceTimersByTimeAsync(1000);
      button.click();
      await settle();
      expect(copied).toHaveLength(2);
      await vi.advanceTimersByTimeAsync(1000); // 2000 ms after the first click
      expect(button.textContent).toBe('Copy Prompt');
      host.on('shell:clipboard.writeText', () => {
        throw 'clipboard: unavailable';
      });
      button.click();
      await settle();
      expect(button.textContent).toBe('Copied!');
      await vi.advanceTimersByTimeAsync(2000);
      expect(button.textContent).toBe('Copy Prompt');
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ['no file open', {}, '/usr/share/velto/USER_GUIDE.md'],
    ['a file open', { recent_files: [FILE] }, FILE],
  ])('User Guide with %s opens %s', async (_, overrides, opened) => {
    const host = fakeHost({ state: state(overrides), document: doc(section('S', [task('t', 1)], 0)) });
    await viewPage(host);
    el('btn-user-guide').click();
    await settle();
    expect(host.calls.at(-1)).toEqual({ cmd: 'open_file_natively', args: { filePath: opened } });
  });
});
