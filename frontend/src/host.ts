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

/** A call as it crosses to the host. */
export function encodeCall(cmd: string, args: Record<string, unknown>): string {
  return JSON.stringify({ cmd, args });
}

/** A result as the host sends it: its JSON text (undefined when the host gave no answer). */
export function decodeReply(reply: unknown): unknown {
  return typeof reply === 'string' ? JSON.parse(reply) : reply;
}

const webkitTransport: Transport = async (cmd, args) => {
  const handler = (window as unknown as WebKitBridge).webkit?.messageHandlers?.velto;
  if (!handler) throw 'host: no bridge';
  return decodeReply(await handler.postMessage(encodeCall(cmd, args)));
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
  openFileNatively: (filePath: string) => call<null>('open_file_natively', { filePath }),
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
    outerSize: () => call<{ width: number; height: number }>('shell:window.outerSize'),
    outerPosition: () => call<{ x: number; y: number }>('shell:window.outerPosition'),
    scaleFactor: () => call<number>('shell:window.scaleFactor'),
    show: () => call<null>('shell:window.show'),
    hide: () => call<null>('shell:window.hide'),
    focus: () => call<null>('shell:window.focus'),
    close: () => call<null>('shell:window.close'),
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
