import { doc, fakeHost, section, state, task } from '../testing/fake-host';
import { FILE, rightClick, settle, viewPage } from '../testing/view-page';
import { ICON_GLYPHS, iconSvg, setTextWithIcons } from './icons';
import { LAST_WALKAROUND_STEP } from './walkaround';

const el = (id: string) => document.getElementById(id) as HTMLElement;

// Latin letters and general punctuation (dashes, ellipsis, ›, •) are in every
// interface font; anything else painted as text needs a font the user may lack.
const IN_EVERY_FONT = /^[\u0000-\u024f\u2000-\u206f]*$/u;

/** The characters painted as text in the page that may need a font the user lacks. */
function glyphsNeedingFonts(): string[] {
  const found = new Set<string>();
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.parentElement?.closest('.glyph-text, [hidden]')) continue;
    for (const ch of node.textContent ?? '') if (!IN_EVERY_FONT.test(ch)) found.add(ch);
  }
  return [...found];
}

/** Every icon drawn in the page, by its character, with how many shapes it has. */
function drawnIcons(): [string, number][] {
  return [...document.querySelectorAll<SVGElement>('svg.icon')].map((svg) => [svg.dataset.glyph ?? '', svg.children.length]);
}

function tasks() {
  return doc(
    section('Work', [
      task('Open one', 1, { heading_path: ['Work'] }),
      task('Done one', 2, { completed: true, heading_path: ['Work'] }),
      task('A note', 3, { display_mode: 'bullet', heading_path: ['Work', 'Calls'] }),
    ]),
  );
}

describe('icons', () => {
  it('each has a drawing', () => {
    for (const glyph of ICON_GLYPHS) expect(iconSvg(glyph).children.length, glyph).toBeGreaterThan(0);
  });

  it('texts keep their characters in the text content and name each icon by its character', () => {
    const line = document.createElement('p');
    setTextWithIcons(line, 'Press 📄 or ＋ to start.');
    expect(line.textContent).toBe('Press 📄 or ＋ to start.');
    const icons = [...line.querySelectorAll('.inline-icon')];
    expect(icons.map((i) => [i.getAttribute('role'), i.getAttribute('aria-label'), i.getAttribute('title')])).toEqual([
      ['img', '📄', '📄'],
      ['img', '＋', '＋'],
    ]);
  });

  it('the banner, the walkaround, the welcome panel and the banner menu paint no character that needs a font', async () => {
    const p = await viewPage(fakeHost());
    for (let step = 0; step <= LAST_WALKAROUND_STEP; step++) {
      p.c.page.walkaroundStep = step;
      p.c.redraw();
      expect(glyphsNeedingFonts(), `walkaround step ${step}`).toEqual([]);
      if (step === 0) expect(el('task-text').textContent).toContain('Press 📄 to create a file, ＋ to open one');
    }
    await p.c.toggleView('list');
    expect(el('expanded-task-list').textContent).toContain('Press 📄 to create a new file, or ＋ to open an existing one.');
    rightClick(el('banner-view'));
    await settle();
    expect(el('context-menu').hidden).toBe(false);
    expect(glyphsNeedingFonts()).toEqual([]);
    for (const [glyph, shapes] of drawnIcons()) expect(shapes, glyph).toBeGreaterThan(0);
  });

  it('nor do the task, the list, its marks and buttons in every mode, pinned or not', async () => {
    const p = await viewPage(fakeHost({ state: state({ recent_files: [FILE] }), document: tasks() }));
    await p.c.toggleView('list');
    await p.c.toggleView('settings');
    const check = (what: string) => expect(glyphsNeedingFonts(), what).toEqual([]);
    check('open task');
    Object.assign(p.c.page.state!, { current_task: 2 });
    p.c.redraw();
    check('bullet');
    el('btn-hide').click();
    el('btn-autoscroll').click();
    check('pinned, auto-scrolling');
    el('btn-autoscroll').click();
    el('btn-collapse-headings').click();
    check('collapsed headings');
    p.c.page.multiSelect = true;
    p.c.page.selection.add(2);
    p.c.redraw();
    check('multi-select');
    for (const [glyph, shapes] of drawnIcons()) expect(shapes, glyph).toBeGreaterThan(0);
  });
});
