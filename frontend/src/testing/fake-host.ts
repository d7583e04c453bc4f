/// <reference types="vite/client" />
// Test support: a scriptable fake of the host behind host.ts, and a fresh copy
// of the page (skeleton, modules, controller) for each test. Page modules keep
// module-level listeners, so each page is imported anew.

import pageHtml from '../../index.html?raw';
import type { Controller } from '../controller-api';
import { fallbackState } from '../page-state';
import type { AppStateData, MonitorInfo, Section, TaskItem, TodoDocument } from '../types';

export type Handler = (args: Record<string, any>) => unknown;

export interface Call {
  cmd: string;
  args: Record<string, any>;
}

export interface FakeHost {
  calls: Call[];
  handlers: Record<string, Handler>;
  /** Replaces the handler of `cmd`; a handler that throws makes the call fail with that text. */
  on(cmd: string, handler: Handler): void;
  /** The names of the calls so far, in order, optionally only those starting with `prefix`. */
  names(prefix?: string): string[];
  /** Delivers a host event to the page. */
  emit(event: string): void;
}

export const DISPLAY: MonitorInfo = { name: 'DP-1', width: 1920, height: 1080, x: 0, y: 0, scale_factor: 1 };

/** A state as the host sends it: the defaults, in the dark theme, with `overrides`. */
export function state(overrides: Partial<AppStateData> = {}): AppStateData {
  return { ...fallbackState(), theme: 'dark', ...overrides };
}

/** Fake timers and a silenced, watched error console, for each test of a file. */
export function useFakeTimersAndErrorSpy(): { readonly errors: ReturnType<typeof vi.spyOn> } {
  const holder = {} as { errors: ReturnType<typeof vi.spyOn> };
  beforeEach(() => {
    vi.useFakeTimers();
    holder.errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    holder.errors.mockRestore();
  });
  return holder;
}

export function task(text: string, line: number, overrides: Partial<TaskItem> = {}): TaskItem {
  return { text, completed: false, line_number: line, heading_path: [], display_mode: 'action', ...overrides };
}

export function section(name: string, tasks: TaskItem[], headingLine = 0, level = 1): Section {
  return { name, tasks, heading_line: headingLine, level };
}

export function doc(...sections: Section[]): TodoDocument {
  return { title: '', description: '', sections };
}

/**
 * A fake host that answers like the real one for a document held in memory:
 * navigation moves the cursor within the document, toggling flips a task.
 */
export function fakeHost(initial: { state?: AppStateData; document?: TodoDocument } = {}): FakeHost & {
  state: AppStateData;
  document: TodoDocument;
} {
  const host = {
    calls: [] as Call[],
    state: initial.state ?? state(),
    document: initial.document ?? doc(),
    handlers: {} as Record<string, Handler>,
    on(cmd: string, handler: Handler) {
      host.handlers[cmd] = handler;
    },
    names(prefix = '') {
      return host.calls.map((c) => c.cmd).filter((n) => n.startsWith(prefix));
    },
    emit(_event: string) {},
  };
  const flat = () =>
    host.document.sections.flatMap((s, si) => s.tasks.map((_, ti) => [si, ti] as const));
  const copy = <T>(v: T): T => JSON.parse(JSON.stringify(v));
  Object.assign(host.handlers, {
    cmd_get_state: () => copy(host.state),
    cmd_read_document: () => copy(host.document),
    cmd_parse_tasks: () => copy(host.document),
    cmd_create_file: () => copy(host.document),
    cmd_set_position: (a: any) => {
      host.state.current_section = a.sectionIndex;
      host.state.current_task = a.taskIndex;
      return copy(host.state);
    },
    cmd_navigate_task: (a: any) => {
      const all = flat();
      const at = all.findIndex(([si, ti]) => si === host.state.current_section && ti === host.state.current_task);
      let to = at;
      if (a.direction === 'first') to = 0;
      else if (a.direction === 'next') to = at < 0 ? 0 : Math.min(at + 1, all.length - 1);
      else if (a.direction === 'prev') to = Math.max(at - 1, 0);
      if (all[to]) [host.state.current_section, host.state.current_task] = all[to];
      return copy(host.document);
    },
    cmd_toggle_task: (a: any) => {
      // As the host does, a line that no longer shows the text the page saw is left alone.
      const seen = host.document.sections.flatMap((s) => s.tasks).find((t) => t.line_number === a.lineNumber)?.text;
      if (a.expectedText !== undefined && seen !== a.expectedText) throw 'the file changed on disk; reloaded';
      for (const s of host.document.sections)
        for (const t of s.tasks) if (t.line_number === a.lineNumber) t.completed = !t.completed;
      return copy(host.document);
    },
    cmd_update_setting: (a: any) => {
      const v = a.value === 'true' ? true : a.value === 'false' ? false : isNaN(Number(a.value)) ? a.value : Number(a.value);
      (host.state as any)[a.key] = v;
      return copy(host.state);
    },
    cmd_push_recent_file: (a: any) => {
      host.state.recent_files = [a.filePath, ...host.state.recent_files.filter((f) => f !== a.filePath)];
      return copy(host.state);
    },
    cmd_start_watcher: () => null,
    cmd_get_version: () => '1.0.6',
    cmd_get_tutorial_path: () => '/usr/share/velto/USER_GUIDE.md',
    open_file_natively: () => null,
    'shell:shortcut.problem': () => null,
    // As on macOS: the page's live region speaks.
    'shell:a11y.announce': () => false,
    'shell:monitors.list': () => [DISPLAY],
    'shell:monitors.current': () => DISPLAY,
    'shell:window.setSize': () => null,
    'shell:window.setPosition': () => null,
    'shell:window.outerPosition': () => ({ x: 624, y: 0 }),
    'shell:window.show': () => null,
    'shell:window.close': () => null,
    'shell:updater.check': () => {
      throw 'updater: not available';
    },
    'shell:updater.downloadAndInstall': () => null,
    'shell:dialog.open': () => null,
    'shell:dialog.save': () => null,
  });
  return host;
}

export interface Page {
  c: Controller;
  host: ReturnType<typeof fakeHost>;
  emit(event: string): void;
  el(id: string): HTMLElement;
}

// Page-wide listeners of the previous page, removed before the next one starts,
// so pages of one test file do not hear each other's pointer events.
const pageWide: [EventTarget, string, EventListenerOrEventListenerObject, unknown][] = [];
let tracking = false;

function trackPageWideListeners(): void {
  for (const [target, type, fn, options] of pageWide.splice(0)) target.removeEventListener(type, fn, options as never);
  if (tracking) return;
  tracking = true;
  for (const target of [window, document, document.documentElement] as EventTarget[]) {
    const add = target.addEventListener.bind(target);
    target.addEventListener = (type: string, fn: any, options?: any) => {
      pageWide.push([target, type, fn, options]);
      add(type, fn, options);
    };
  }
}

/** Loads the skeleton into the test document and imports a fresh page on `host`. */
export async function freshPage(
  host: ReturnType<typeof fakeHost>,
  { banner = true }: { banner?: boolean } = {},
): Promise<Page> {
  const { vi } = await import('vitest');
  vi.resetModules();
  trackPageWideListeners();
  const parsed = new DOMParser().parseFromString(pageHtml, 'text/html');
  document.body.replaceWith(document.importNode(parsed.body, true));
  const hostModule = await import('../host');
  hostModule.setTransport(async (cmd, args) => {
    host.calls.push({ cmd, args });
    const handler = host.handlers[cmd];
    if (!handler) throw `no fake for ${cmd}`;
    return handler(args);
  });
  (await import('../views/icons')).drawStaticIcons();
  const { createController } = await import('../controller');
  const c = createController();
  if (banner) (await import('../views/banner')).mountBanner(c);
  host.emit = (event) => hostModule.emitHostEvent(event);
  return {
    c,
    host,
    emit: (event) => hostModule.emitHostEvent(event),
    el: (id) => document.getElementById(id) as HTMLElement,
  };
}
