// The page's one way to the host. Everything else in the page calls these
// functions, so tests can swap the transport for a fake or for velto-headless.
//
// Transport: window.webkit.messageHandlers.velto.postMessage(text) returns a
// promise that resolves with the command's result or rejects with its error
// text. Both cross as one string (host/page_wire.h): the call as the JSON text
// of {cmd, args}, the result as its JSON text, parsed here. The engine would
// otherwise rebuild a structured value node by node in each process, which
// for a large document costs ten times the JSON.parse. Commands of the
// host's table travel under their own names; the shell's services under
// "shell:" names. The host pushes events by calling
// window.__veltoHostEvent(name, payload).
//
// A document crosses once (host/document_sync.h): a call that returns one
// names the version the page holds, and the reply is the whole document,
// "unchanged", or the few tasks and fields that changed since that version.
// The page ends with exactly the document the command returned.

import type {
  AppStateData,
  FileFilter,
  HostEvent,
  MonitorInfo,
  TodoDocument,
  UpdateInfo,
} from './types';

export type Transport = (cmd: string, args: Record<string, unknown>) => Promise<unknown>;

interface WebKitBridge {
  webkit?: { messageHandlers?: { velto?: { postMessage(msg: unknown): Promise<unknown> } } };
  __veltoHostEvent?: (name: string, payload: unknown) => void;
}

/** A call as it crosses to the host; `have` for a call that returns a document. */
export function encodeCall(cmd: string, args: Record<string, unknown>, have?: string): string {
  return JSON.stringify(have === undefined ? { cmd, args } : { cmd, args, have });
}

/** A result as the host sends it: its JSON text (undefined when the host gave no answer). */
export function decodeReply(reply: unknown): unknown {
  return typeof reply === 'string' ? JSON.parse(reply) : reply;
}

/** The document the page was sent last, and its version. */
export interface HeldDocument {
  version: string;
  doc: TodoDocument;
}

type Path = [] | [number] | [number, number] | [number, number, number];
type TaskItem = TodoDocument['sections'][number]['tasks'][number];

interface DocumentReply {
  v: string;
  doc?: TodoDocument;
  base?: string;
  set?: [Path, unknown][];
}

/**
 * The document a document call's reply stands for, given the one the page
 * holds. Unchanged parts stay the same objects, so a view can compare them;
 * nothing the page holds is modified.
 */
export function decodeDocumentReply(text: string, held: HeldDocument | null): HeldDocument {
  const reply = JSON.parse(text) as DocumentReply;
  if (reply.doc !== undefined) return { version: reply.v, doc: expandWholeDocument(reply.doc) };
  if (!held || held.version !== (reply.base ?? reply.v)) throw 'host: a document reply for a document the page does not hold';
  if (!reply.set) return held;
  const doc: TodoDocument = { ...held.doc };
  const sections = (doc.sections = doc.sections.slice());
  const copied = new Set<number>();
  for (const [path, value] of reply.set) {
    if (path.length === 0) {
      Object.assign(doc, value as Partial<TodoDocument>);
    } else if (path.length === 1) {
      sections[path[0]] = { ...sections[path[0]], ...(value as object) };
    } else {
      const s = path[0];
      if (!copied.has(s)) {
        sections[s] = { ...sections[s], tasks: sections[s].tasks.slice() };
        copied.add(s);
      }
      if (path.length === 2) sections[s].tasks[path[1]] = value as TaskItem;
      else sections[s].tasks.splice(path[1], path[2], ...(value as TaskItem[]));
    }
  }
  return { version: reply.v, doc };
}

// A task as a whole document sends it where it has the usual keys: its
// values in their order (host/document_sync.h).
type TaskRow = [string, boolean, number, string[] | 0, TaskItem['display_mode']];

// A whole document as the page keeps it. Tasks sent as rows become objects.
// The tasks under one heading carry equal heading paths: the host writes 0
// for a path that is the previous task's, and a freshly parsed document is
// the page's alone, so they share one array (tens of megabytes at 100,000
// tasks otherwise).
function expandWholeDocument(doc: TodoDocument): TodoDocument {
  let last: string[] = [];
  for (const section of doc.sections ?? []) {
    const tasks = section.tasks as (TaskItem | TaskRow)[];
    for (let i = 0; i < tasks.length; i++) {
      const sent = tasks[i];
      const task: TaskItem = Array.isArray(sent)
        ? {
            text: sent[0],
            completed: sent[1],
            line_number: sent[2],
            heading_path: sent[3] as string[],
            display_mode: sent[4],
          }
        : sent;
      tasks[i] = task;
      const path = task.heading_path as string[] | 0;
      if (path === 0 || (path.length === last.length && path.every((part, j) => part === last[j])))
        task.heading_path = last;
      else last = path;
    }
  }
  return doc;
}

// The commands whose result is a TodoDocument.
const DOCUMENT_COMMANDS = new Set([
  'cmd_navigate_task',
  'cmd_read_document',
  'cmd_parse_tasks',
  'cmd_create_file',
  'cmd_toggle_task',
  'cmd_append_task',
  'cmd_insert_task_after',
  'cmd_edit_task_line',
  'cmd_delete_task',
  'cmd_move_task',
]);

// Replies come back in the order the host ran the calls, which is the order
// it recorded what it sent; so this is always the document the host
// believes the page holds when the next reply is read.
let held: HeldDocument | null = null;

const webkitTransport: Transport = async (cmd, args) => {
  const handler = (window as unknown as WebKitBridge).webkit?.messageHandlers?.velto;
  if (!handler) throw 'host: no bridge';
  if (!DOCUMENT_COMMANDS.has(cmd)) return decodeReply(await handler.postMessage(encodeCall(cmd, args)));
  const reply = await handler.postMessage(encodeCall(cmd, args, held?.version ?? ''));
  if (typeof reply !== 'string') return reply;
  try {
    held = decodeDocumentReply(reply, held);
  } catch (e) {
    held = null; // the next reply is whole
    throw e;
  }
  return held.doc;
};

let transport: Transport = webkitTransport;

/** Replaces the transport (tests, browser harness). */
export function setTransport(t: Transport): void {
  transport = t;
}

/** Calls a host command or shell service; rejects with the error text alone. */
export async function call<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return (await transport(cmd, args)) as T;
  } catch (e) {
    throw errorText(e);
  }
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

// ---- events -----------------------------------------------------------------

const listeners = new Map<string, Set<(payload: unknown) => void>>();

export function listen(event: HostEvent, fn: (payload: unknown) => void): () => void {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  set.add(fn);
  return () => set!.delete(fn);
}

/** Delivers a host event to the page's listeners (the host calls this). */
export function emitHostEvent(name: string, payload: unknown = null): void {
  listeners.get(name)?.forEach((fn) => fn(payload));
}

(window as unknown as WebKitBridge).__veltoHostEvent = emitHostEvent;

// ---- host commands ----------------------------------------------------------

/**
 * A line edit's refusal: the line no longer says the text the page sent as
 * `expectedText`, because the file changed on disk since the page read it.
 */
export const FILE_CHANGED_ON_DISK = 'the file changed on disk; reloaded';

// The line-editing commands take the text the page saw on their line, when it
// knows one; without it the host edits the line whatever it says.
const seen = (expectedText: string | undefined) => (expectedText === undefined ? {} : { expectedText });

export const commands = {
  getState: () => call<AppStateData>('cmd_get_state'),
  updateSetting: (key: string, value: string) => call<AppStateData>('cmd_update_setting', { key, value }),
  pushRecentFile: (filePath: string) => call<AppStateData>('cmd_push_recent_file', { filePath }),
  setPosition: (sectionIndex: number, taskIndex: number) =>
    call<AppStateData>('cmd_set_position', { sectionIndex, taskIndex }),
  navigateTask: (filePath: string, direction: 'first' | 'next' | 'prev' | 'last') =>
    call<TodoDocument>('cmd_navigate_task', { filePath, direction }),
  readDocument: () => call<TodoDocument>('cmd_read_document'),
  parseTasks: (filePath: string) => call<TodoDocument>('cmd_parse_tasks', { filePath }),
  createFile: (filePath: string) => call<TodoDocument>('cmd_create_file', { filePath }),
  toggleTask: (filePath: string, lineNumber: number, expectedText?: string) =>
    call<TodoDocument>('cmd_toggle_task', { filePath, lineNumber, ...seen(expectedText) }),
  appendTask: (filePath: string, text: string) => call<TodoDocument>('cmd_append_task', { filePath, text }),
  insertTaskAfter: (filePath: string, targetLine: number, text: string, expectedText?: string) =>
    call<TodoDocument>('cmd_insert_task_after', { filePath, targetLine, text, ...seen(expectedText) }),
  editTaskLine: (filePath: string, lineNumber: number, newText: string, mode: string, expectedText?: string) =>
    call<TodoDocument>('cmd_edit_task_line', { filePath, lineNumber, newText, mode, ...seen(expectedText) }),
  deleteTask: (filePath: string, lineNumber: number, expectedText?: string) =>
    call<TodoDocument>('cmd_delete_task', { filePath, lineNumber, ...seen(expectedText) }),
  moveTask: (filePath: string, fromLine: number, toLine: number, expectedText?: string) =>
    call<TodoDocument>('cmd_move_task', { filePath, fromLine, toLine, ...seen(expectedText) }),
  showBanner: () => call<null>('cmd_show_banner'),
  hideBanner: () => call<null>('cmd_hide_banner'),
  getMonitors: () => call<MonitorInfo[]>('cmd_get_monitors'),
  moveToMonitor: (monitorIndex: number) => call<null>('cmd_move_to_monitor', { monitorIndex }),
  startWatcher: (filePath: string) => call<null>('cmd_start_watcher', { filePath }),
  registerShortcuts: (nextTask: string) => call<null>('cmd_register_shortcuts', { nextTask }),
  /** `relativeTo`: the task file a link comes from, for a path relative to it ('' for the default file). */
  openFileNatively: (filePath: string, relativeTo?: string) =>
    call<null>('open_file_natively', relativeTo === undefined ? { filePath } : { filePath, relativeTo }),
  getTutorialPath: () => call<string>('cmd_get_tutorial_path'),
  getVersion: () => call<string>('cmd_get_version'),
};

// ---- shell services ---------------------------------------------------------

export const shell = {
  window: {
    /** Outer size, physical pixels. */
    setSize: (width: number, height: number) => call<null>('shell:window.setSize', { width, height }),
    /** Outer position, physical pixels. */
    setPosition: (x: number, y: number) => call<null>('shell:window.setPosition', { x, y }),
    /** Only these parts (window pixels, logical) take the pointer; null: the whole window. */
    setInputRegion: (rects: { x: number; y: number; width: number; height: number }[] | null) =>
      call<null>('shell:window.setInputRegion', { rects }),
    outerSize: () => call<{ width: number; height: number }>('shell:window.outerSize'),
    outerPosition: () => call<{ x: number; y: number }>('shell:window.outerPosition'),
    scaleFactor: () => call<number>('shell:window.scaleFactor'),
    show: () => call<null>('shell:window.show'),
    hide: () => call<null>('shell:window.hide'),
    focus: () => call<null>('shell:window.focus'),
    close: () => call<null>('shell:window.close'),
  },
  a11y: {
    /** Says `text` to assistive technology; false when the host leaves that to the page's live region. */
    announce: (text: string) => call<boolean>('shell:a11y.announce', { text }),
  },
  shortcut: {
    /** Why the global shortcut does not work here, in the user's words; null when it does. */
    problem: () => call<string | null>('shell:shortcut.problem'),
  },
  monitors: {
    list: () => call<MonitorInfo[]>('shell:monitors.list'),
    /** The display that holds the window, or null. */
    current: () => call<MonitorInfo | null>('shell:monitors.current'),
  },
  dialog: {
    /** Single selection; resolves to the chosen path or null when cancelled. */
    open: (filters: FileFilter[]) => call<string | null>('shell:dialog.open', { filters }),
    save: (filters: FileFilter[], defaultName?: string) =>
      call<string | null>('shell:dialog.save', { filters, defaultName: defaultName ?? '' }),
  },
  clipboard: {
    writeText: (text: string) => call<null>('shell:clipboard.writeText', { text }),
  },
  updater: {
    /** Resolves to the offered update, or null when the running version is current. */
    check: () => call<UpdateInfo | null>('shell:updater.check'),
    downloadAndInstall: () => call<null>('shell:updater.downloadAndInstall'),
  },
};
