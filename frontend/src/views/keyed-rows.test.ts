import { patchRows, type KeyedRow } from './keyed-rows';

const rows = (...keys: string[]): KeyedRow[] =>
  keys.map((key) => ({
    key,
    build: () => {
      const el = document.createElement('div');
      el.className = 'row';
      el.textContent = key;
      return el;
    },
  }));

describe('keyed rows', () => {
  let parent: HTMLElement;
  let first: Element[];
  beforeEach(() => {
    parent = document.createElement('div');
    patchRows(parent, rows('a', 'b', 'c', 'd', 'e'));
    first = [...parent.children];
  });
  const texts = () => [...parent.children].map((c) => c.textContent).join('');
  const kept = () => [...parent.children].map((c) => (first.includes(c) ? '=' : '+')).join('');

  it.each([
    // new keys, resulting text, which rows were kept (=) or built (+)
    [['a', 'b', 'c', 'd', 'e'], 'abcde', '====='],
    [['a', 'b', 'X', 'd', 'e'], 'abXde', '==+=='],
    [['a', 'b', 'c', 'N', 'd', 'e'], 'abcNde', '===+=='],
    [['a', 'c', 'd', 'e'], 'acde', '===='],
    [['a', 'c', 'b', 'd', 'e'], 'acbde', '=++=='],
    [['x', 'y'], 'xy', '++'],
    [[], '', ''],
  ])('%j → %s (%s)', (keys, text, reuse) => {
    patchRows(parent, rows(...keys));
    expect([texts(), kept()]).toEqual([text, reuse]);
  });

  it('rebuilds a row whose classes or content were changed since', () => {
    first[1].classList.add('deleting');
    first[3].append(document.createElement('input'));
    patchRows(parent, rows('a', 'b', 'c', 'd', 'e'));
    expect([texts(), kept()]).toEqual(['abcde', '=+++=']);
    expect(parent.querySelector('.deleting, input')).toBeNull();
  });
});
