import { inlinePieces, renderInline } from './links';

function rendered(text: string): HTMLElement {
  const host = document.createElement('div');
  renderInline(host, text);
  return host;
}

describe('inline links', () => {
  it('draws a link between two words with its target in data-url', () => {
    const el = rendered('see [the docs](https://example.com/a?b=1) today');
    expect(el.textContent).toBe('see the docs today');
    const links = el.querySelectorAll('a.link-inline');
    expect(links).toHaveLength(1);
    expect((links[0] as HTMLElement).dataset.url).toBe('https://example.com/a?b=1');
    expect(links[0].textContent).toBe('the docs');
    expect(links[0].hasAttribute('href')).toBe(false);
  });

  it.each([
    // task text, expected pieces
    ['plain words', [{ text: 'plain words' }]],
    ['[a](x)[b](y)', [{ label: 'a', url: 'x' }, { label: 'b', url: 'y' }]],
    ['[a [b](c)', [{ label: 'a [b', url: 'c' }]],
    ['[a]](c)', [{ text: '[a]](c)' }]],
    ['[](x) and [y]()', [{ text: '[](x) and [y]()' }]],
    ['[x](a(b)c)', [{ label: 'x', url: 'a(b' }, { text: 'c)' }]],
    ['[f](/home/me/notes.md)', [{ label: 'f', url: '/home/me/notes.md' }]],
    ['[go](javascript:alert(1))', [{ label: 'go', url: 'javascript:alert(1' }, { text: ')' }]],
  ])('splits %j', (text, pieces) => {
    expect(inlinePieces(text)).toEqual(pieces);
  });

  it.each([
    '<img src=x onerror="alert(1)">',
    '[<img src=x onerror=alert(1)>](x)',
    '[label](x" onclick="alert(1))',
    '&amp; &lt;b&gt; "quoted" \'single\'',
    '<script>alert(1)</script>',
    '[x](</a><img src=x onerror=alert(1)>)',
  ])('keeps markup in %j as literal text', (text) => {
    const el = rendered(text);
    expect(el.querySelector('img, script, b')).toBeNull();
    for (const a of el.querySelectorAll('a')) {
      expect(a.getAttributeNames().sort()).toEqual(['class', 'data-url']);
    }
    expect(el.textContent).toBe(inlinePieces(text).map((p) => ('text' in p ? p.text : p.label)).join(''));
  });

  it('keeps a javascript: target as data only; nothing in the page runs it', () => {
    const link = rendered('[go](javascript:alert(1))').querySelector('a') as HTMLAnchorElement;
    expect(link.dataset.url).toBe('javascript:alert(1');
    expect(link.href).toBe('');
  });
});
