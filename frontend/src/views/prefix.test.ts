import { doc, section, state, task } from '../testing/fake-host';
import { cursorDisplayMode, withFormatPrefix } from './prefix';

describe('format prefix for typed lines', () => {
  it.each([
    // typed, edit mode, reference mode, sent
    ['buy milk', 'preserve', 'action', '[ ] buy milk'],
    ['  buy milk  ', 'preserve', 'action', '[ ] buy milk'],
    ['buy milk', 'preserve', 'bullet', '* buy milk'],
    ['buy milk', 'preserve', 'numbered', '1. buy milk'],
    ['buy milk', 'preserve', 'plain', 'buy milk'],
    ['buy milk', 'preserve', '', '[ ] buy milk'],
    ['buy milk', 'full', 'bullet', 'buy milk'],
    ['## Later', 'preserve', 'bullet', '## Later'],
    ['#tag', 'preserve', 'action', '#tag'],
    ['- [ ] a', 'preserve', 'bullet', '- [ ] a'],
    ['- [x] a', 'preserve', 'bullet', '- [x] a'],
    ['- [X] a', 'preserve', 'bullet', '- [X] a'],
    ['[ ] a', 'preserve', 'bullet', '[ ] a'],
    ['[x] a', 'preserve', 'bullet', '[x] a'],
    ['[X] a', 'preserve', 'bullet', '[X] a'],
    ['* a', 'preserve', 'action', '* a'],
    ['*a', 'preserve', 'action', '[ ] *a'],
    ['12. step', 'preserve', 'bullet', '12. step'],
    ['12.\tstep', 'full', 'bullet', '12.\tstep'],
    ['12.step', 'preserve', 'bullet', '* 12.step'],
    ['3 apples', 'preserve', 'numbered', '1. 3 apples'],
    ['- plain dash', 'preserve', 'action', '[ ] - plain dash'],
  ])('%j (%s, %s) → %j', (typed, mode, ref, sent) => {
    expect(withFormatPrefix(typed, mode, ref)).toBe(sent);
  });
});

describe('display mode at the cursor', () => {
  const d = doc(
    section('A', [task('a', 1, { display_mode: 'bullet' }), task('b', 2, { display_mode: 'numbered' })]),
    section('Empty', [], 4),
  );
  it.each([
    [0, 0, 'bullet'],
    [0, 1, 'numbered'],
    [0, 9, 'numbered'], // clamped to the last task
    [1, 0, 'action'], // empty section
    [5, 0, 'action'], // no such section
  ])('section %i task %i → %s', (si, ti, mode) => {
    expect(cursorDisplayMode(d, state({ current_section: si, current_task: ti }))).toBe(mode);
  });
  it('is action without a document or state', () => {
    expect(cursorDisplayMode(null, null)).toBe('action');
  });
});
