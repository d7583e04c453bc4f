// The three ways the user loads a task file: open, new and recent. They share
// one shape and differ in how the document is obtained and in what they tell
// the host about recent files and the watcher.

import type { Controller, LoadFlow } from './controller-api';
import { commands, shell } from './host';

const TASK_FILES = [{ name: 'Task files', extensions: ['txt', 'md'] }];
const MARKDOWN = [{ name: 'Markdown', extensions: ['md'] }];

/**
 * A loaded file starts fresh: walkaround over, multi-select left. Called only
 * once the file's document is in hand: a path whose document failed to load
 * would pair the new path with the old document's line numbers, and the next
 * tick would rewrite a line of the wrong file.
 */
function enterFile(c: Controller, path: string): void {
  c.page.filePath = path;
  c.page.walkaroundStep = 0;
  c.page.multiSelect = false;
  c.page.selection.clear();
}

/** Runs one flow; a failure is logged and ends it, keeping what was already replaced. */
export async function loadFile(c: Controller, flow: LoadFlow, recentPath?: string): Promise<void> {
  try {
    let path: string;
    if (flow === 'open') {
      const chosen = await shell.dialog.open(TASK_FILES);
      if (!chosen) return;
      path = chosen;
      const doc = await commands.parseTasks(path);
      enterFile(c, path);
      c.setDocument(doc);
      c.setState(await commands.getState());
    } else if (flow === 'new') {
      const chosen = await shell.dialog.save(MARKDOWN);
      if (!chosen) return;
      path = chosen;
      const doc = await commands.createFile(path);
      enterFile(c, path);
      c.setDocument(doc);
      c.setState(await commands.getState());
    } else {
      if (!recentPath) return;
      path = recentPath;
      const doc = await commands.parseTasks(path);
      enterFile(c, path);
      c.setDocument(doc);
      // The recent pick keeps the watcher on the file it watched before.
      c.setState(await commands.pushRecentFile(path));
    }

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
