// The web view's bridge carries strings both ways (host/page_wire.h): the
// page posts the JSON text of {cmd, args} and parses the result's JSON text.
import { commands, decodeDocumentReply, decodeReply, encodeCall, type HeldDocument } from './host';
import type { TaskItem, TodoDocument } from './types';

interface Posted {
  text: unknown;
}

function fakeBridge(answer: (call: { cmd: string; args: Record<string, unknown> }) => Promise<unknown>): Posted[] {
  const posted: Posted[] = [];
  (window as unknown as { webkit: unknown }).webkit = {
    messageHandlers: {
      velto: {
        postMessage(text: unknown) {
          posted.push({ text });
          return answer(JSON.parse(text as string));
        },
      },
    },
  };
  return posted;
}

describe('the bridge wire', () => {
  afterEach(() => delete (window as unknown as { webkit?: unknown }).webkit);

  it('posts a call as one string and parses the result the host sends as text', async () => {
    const posted = fakeBridge(async () => '{"x":1}');
    await expect(commands.getState()).resolves.toEqual({ x: 1 });
    expect(posted).toEqual([{ text: '{"cmd":"cmd_get_state","args":{}}' }]);
  });

  it('names the document it holds in a document call and keeps it when the host says unchanged', async () => {
    const doc = { title: '', description: '', sections: [{ name: 'Été', tasks: [], heading_line: 0, level: 1 }] };
    const replies = [JSON.stringify({ v: 'v1', doc }), '{"v":"v1"}', 'host: oops', JSON.stringify({ v: 'v2', doc })];
    const posted = fakeBridge(async () => {
      const reply = replies.shift()!;
      if (reply.startsWith('host:')) throw reply;
      return reply;
    });
    const first = await commands.toggleTask('/t/ä.txt', 3, '[ ] x');
    expect(first).toEqual(doc);
    await expect(commands.navigateTask('/t/ä.txt', 'next')).resolves.toBe(first);
    await expect(commands.navigateTask('/t/ä.txt', 'next')).rejects.toBe('host: oops');
    await commands.readDocument();
    expect(posted.map((p) => JSON.parse(p.text as string).have)).toEqual(['', 'v1', 'v1', 'v1']);
    expect(posted[0].text).toBe(
      '{"cmd":"cmd_toggle_task","args":{"filePath":"/t/ä.txt","lineNumber":3,"expectedText":"[ ] x"},"have":""}',
    );
  });

  it.each([
    ['null', null],
    ['"1.0.6"', '1.0.6'],
    ['[{"name":"A","width":1,"height":2,"x":0,"y":0,"scale_factor":1}]', [{ name: 'A', width: 1, height: 2, x: 0, y: 0, scale_factor: 1 }]],
  ])('decodes the reply %s', (text, value) => {
    expect(decodeReply(text)).toEqual(value);
  });

  it('leaves an unanswered call undefined and passes an error text through', async () => {
    expect(decodeReply(undefined)).toBeUndefined();
    fakeBridge(() => Promise.reject('read: No such file or directory'));
    await expect(commands.parseTasks('/gone.txt')).rejects.toBe('read: No such file or directory');
  });

  it('encodes arguments as JSON text, so any text survives the trip', () => {
    const text = 'a "quote", a \\ back-slash, a line\nbreak and </script>';
    expect(JSON.parse(encodeCall('cmd_append_task', { filePath: '', text }))).toEqual({
      cmd: 'cmd_append_task',
      args: { filePath: '', text },
    });
  });
});

describe('a document reply', () => {
  const task = (line: number, text: string, completed = false) => ({
    text,
    completed,
    line_number: line,
    heading_path: ['Work'],
    display_mode: 'action' as const,
  });
  const before: TodoDocument = {
    title: 'Plan',
    description: 'notes',
    sections: [
      { name: 'Work', tasks: [task(3, 'write'), task(4, 'test')], heading_line: 2, level: 2 },
      { name: 'Home', tasks: [task(6, 'cook')], heading_line: 5, level: 2 },
    ],
  };
  const held: HeldDocument = { version: 'v1', doc: before };
  const snapshot = JSON.stringify(before);

  it.each([
    ['whole', { v: 'v2', doc: { ...before, title: 'New' } }, { ...before, title: 'New' }],
    ['unchanged', { v: 'v1' }, before],
    [
      'a ticked task',
      { v: 'v2', base: 'v1', set: [[[0, 1], task(4, 'test', true)]] },
      { ...before, sections: [{ ...before.sections[0], tasks: [task(3, 'write'), task(4, 'test', true)] }, before.sections[1]] },
    ],
    [
      'a renamed heading and the title',
      { v: 'v2', base: 'v1', set: [[[], { title: 'P', description: 'n' }], [[1], { name: 'House', heading_line: 5, level: 2 }]] },
      { ...before, title: 'P', description: 'n', sections: [before.sections[0], { ...before.sections[1], name: 'House' }] },
    ],
    [
      'an appended task and a removed one',
      { v: 'v2', base: 'v1', set: [[[1, 1, 0], [task(7, 'clean')]], [[0, 0, 1], []]] },
      { ...before, sections: [{ ...before.sections[0], tasks: [task(4, 'test')] }, { ...before.sections[1], tasks: [task(6, 'cook'), task(7, 'clean')] }] },
    ],
  ])('%s ends with the document the command returned', (_, reply, after) => {
    const out = decodeDocumentReply(JSON.stringify(reply), held);
    expect(JSON.stringify(out.doc)).toBe(JSON.stringify(after)); // key order too
    expect(out.version).toBe(reply.v);
    expect(JSON.stringify(before)).toBe(snapshot); // what the page held is untouched
  });

  it('gives the tasks under one heading one heading path', () => {
    const out = decodeDocumentReply(JSON.stringify({ v: 'v2', doc: before }), null);
    expect(out.doc).toEqual(before);
    expect(out.doc.sections[0].tasks[1].heading_path).toBe(out.doc.sections[0].tasks[0].heading_path);
  });

  it("takes a heading path of 0 as the previous task's", () => {
    const sent = { ...before, sections: [{ ...before.sections[0], tasks: [task(3, 'write'), { ...task(4, 'test'), heading_path: 0 }] }, before.sections[1]] };
    const out = decodeDocumentReply(JSON.stringify({ v: 'v2', doc: sent }), null);
    expect(JSON.stringify(out.doc)).toBe(JSON.stringify(before)); // key order too
    expect(out.doc.sections[0].tasks[1].heading_path).toBe(out.doc.sections[0].tasks[0].heading_path);
  });

  it('takes tasks sent as rows of their values, beside tasks sent whole', () => {
    const row = (t: TaskItem, path: string[] | 0 = t.heading_path) => [t.text, t.completed, t.line_number, path, t.display_mode];
    const [write, test] = before.sections[0].tasks;
    const sent = {
      ...before,
      sections: [{ ...before.sections[0], tasks: [row(write), row(test, 0)] }, { ...before.sections[1], tasks: [before.sections[1].tasks[0]] }],
    };
    const out = decodeDocumentReply(JSON.stringify({ v: 'v2', doc: sent }), null);
    expect(JSON.stringify(out.doc)).toBe(JSON.stringify(before)); // key order too
    expect(out.doc.sections[0].tasks[1].heading_path).toBe(out.doc.sections[0].tasks[0].heading_path);
  });

  it('shares what did not change', () => {
    const out = decodeDocumentReply(JSON.stringify({ v: 'v2', base: 'v1', set: [[[0, 0], task(3, 'w', true)]] }), held);
    expect(out.doc.sections[1]).toBe(before.sections[1]);
    expect(out.doc.sections[0].tasks[1]).toBe(before.sections[0].tasks[1]);
  });

  it.each([
    ['a patch on another version', { v: 'v3', base: 'v2', set: [] }, held],
    ['unchanged from another version', { v: 'v2' }, held],
    ['a patch with nothing held', { v: 'v2', base: 'v1', set: [] }, null],
  ])('refuses %s', (_, reply, holding) => {
    expect(() => decodeDocumentReply(JSON.stringify(reply), holding)).toThrow();
  });
});
