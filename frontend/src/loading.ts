// The three ways the user loads a task file: open, new and recent. They share
// one shape and differ in how the document is obtained and in what they tell
// the host about recent files and the watcher.

import type { Controller, LoadFlow } from './controller-api';
import { commands, shell } from './host';
import type { TodoDocument } from './types';

const TASK_FILES = [{ name: 'Task files', extensions: ['txt', 'md'] }];
const MARKDOWN = [{ name: 'Markdown', extensions: ['md'] }];

/** The chosen path and its document, or null when the user cancelled. */
async function obtain(flow: LoadFlow, givenPath?: string): Promise<{ path: string; doc: TodoDocument } | null> {
  if (flow === 'recent') return givenPath ? { path: givenPath, doc: await commands.parseTasks(givenPath) } : null;
  if (flow === 'open') {
    const path = givenPath ?? (await shell.dialog.open(TASK_FILES));
    return path ? { path, doc: await commands.parseTasks(path) } : null;
  }
  const path = await shell.dialog.save(MARKDOWN);
  return path ? { path, doc: await commands.createFile(path) } : null;
}

/**
 * A loaded file starts fresh: walkaround over, multi-select left. Called only
 * once the file's document is in hand: a path whose document failed to load
 * would pair the new path with the old document's line numbers, and the next
 * tick would rewrite a line of the wrong file.
 */
function enterFile(c: Controller, path: string, doc: TodoDocument): void {
  c.page.filePath = path;
  c.page.walkaroundStep = 0;
  c.page.multiSelect = false;
  c.page.selection.clear();
  c.setDocument(doc);
}

/** Runs one flow; a failure is logged and ends it, keeping what was already replaced. */
export async function loadFile(c: Controller, flow: LoadFlow, givenPath?: string): Promise<void> {
  try {
    const loaded = await obtain(flow, givenPath);
    if (!loaded) return;
    const { path, doc } = loaded;
    enterFile(c, path, doc);
    // The recent pick records the file first and keeps the watcher on the
    // file it watched before; open and new record and watch once positioned.
    c.setState(flow === 'recent' ? await commands.pushRecentFile(path) : await commands.getState());
    c.setState(await commands.setPosition(0, 0));
    if (flow !== 'recent') {
      commands.pushRecentFile(path).then((s) => c.setState(s), (e) => c.logError(e));
      commands.startWatcher(path).catch((e) => c.logError(e));
    }

    // A file that opens on an empty section shows its first task instead.
    const first = c.page.document?.sections[0];
    if (first && first.tasks.length === 0) {
      c.setDocument(await commands.navigateTask(path, 'first'));
      c.setState(await commands.getState());
    }
    c.redraw();
  } catch (e) {
    c.logError(e);
  }
}

/**
 * A file handed to the host from outside (`velto FILE`, "Open with Velto"):
 * the host has put it first in the recent files; the banner comes out and
 * opens it as the open flow opens a chosen file.
 */
export async function openHandedFile(c: Controller): Promise<void> {
  await c.showBanner();
  try {
    const path = (await commands.getState()).recent_files[0];
    if (path) await loadFile(c, 'open', path);
  } catch (e) {
    c.logError(e);
  }
}
