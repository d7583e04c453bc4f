// The web view's bridge carries strings both ways (host/page_wire.h): the
// page posts the JSON text of {cmd, args} and parses the result's JSON text.
import { commands, decodeReply, encodeCall } from './host';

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
    const doc = { title: '', description: '', sections: [{ name: 'Été', tasks: [], heading_line: 0, level: 1 }] };
    const posted = fakeBridge(async () => JSON.stringify(doc));
    await expect(commands.toggleTask('/t/ä.txt', 3, '[ ] x')).resolves.toEqual(doc);
    expect(posted).toEqual([
      { text: '{"cmd":"cmd_toggle_task","args":{"filePath":"/t/ä.txt","lineNumber":3,"expectedText":"[ ] x"}}' },
    ]);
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
