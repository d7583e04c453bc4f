// The banner's first page: shows the current task of the open file, follows
// outside edits, and answers the global shortcut by ticking the task and
// stepping on. The full controller and views replace this module.
import './styles/base.css';
import './styles/first-page.css';

import { commands, listen, shell } from './host';
import type { AppStateData, MonitorInfo, TaskItem, TodoDocument } from './types';

const BANNER_HEIGHT = 120; // logical pixels

let doc: TodoDocument = { title: '', description: '', sections: [] };
let state: AppStateData | null = null;
/** null: no task file; '': the default task file, whose path the page does not know. */
let filePath: string | null = null;

function logError(error: unknown): void {
  console.error('[lumen-strip]', error);
}

function currentTask(): TaskItem | null {
  const section = doc.sections[state?.current_section ?? 0];
  return section?.tasks[state?.current_task ?? 0] ?? null;
}

function draw(): void {
  const text = document.getElementById('task-text');
  if (!text) return;
  const task = currentTask();
  if (filePath === null) text.textContent = 'Open a task file to begin';
  else text.textContent = task ? task.text : 'All tasks complete!';
  text.classList.toggle('completed', task?.completed ?? false);
}

async function chooseDisplay(): Promise<MonitorInfo | null> {
  const displays = await shell.monitors.list();
  if (displays.length === 0) return shell.monitors.current();
  return displays[Math.min(state?.monitor_index ?? 0, displays.length - 1)];
}

/** Sizes the window to the banner and puts it on the top edge of its display. */
async function fitWindow(): Promise<void> {
  const display = await chooseDisplay();
  if (!display) return;
  const width = Math.round((display.width * (state?.banner_width_pct ?? 35)) / 100);
  const height = Math.round(BANNER_HEIGHT * display.scale_factor);
  await shell.window.setSize(width, height);
  let x = display.x;
  const position = state?.banner_position ?? 'top-center';
  if (position === 'top-center') x += Math.round((display.width - width) / 2);
  else if (position === 'top-right') x += display.width - width;
  await shell.window.setPosition(x, display.y);
}

async function onFileChanged(): Promise<void> {
  if (filePath === null) return;
  try {
    doc = filePath ? await commands.parseTasks(filePath) : await commands.readDocument();
    draw();
  } catch (error) {
    logError(error);
  }
}

async function onShortcut(): Promise<void> {
  if (filePath === null) return;
  const task = currentTask();
  if (task && task.display_mode === 'action') {
    try {
      doc = await commands.toggleTask(filePath, task.line_number);
      state = await commands.getState();
    } catch (error) {
      logError(error);
    }
  }
  try {
    doc = await commands.navigateTask(filePath, 'next');
    state = await commands.getState();
  } catch (error) {
    logError(error);
  }
  draw();
}

/** Shows the first recent file, as the page does at every start. */
async function restoreRecentFile(): Promise<void> {
  const path = state?.recent_files[0];
  if (!path) return;
  try {
    doc = await commands.parseTasks(path);
    filePath = path;
    commands.startWatcher(path).catch(logError);
    state = await commands.setPosition(0, 0);
  } catch {
    // A recent file that is gone leaves the default file on show.
  }
}

async function start(): Promise<void> {
  try {
    state = await commands.getState();
    doc = await commands.readDocument();
    if (doc.sections.length > 0) filePath = '';
  } catch (error) {
    logError(error);
  }
  await restoreRecentFile();
  draw();
  listen('file-changed', () => void onFileChanged());
  listen('shortcut-next-task', () => void onShortcut());
  try {
    await fitWindow();
    await shell.window.show();
  } catch (error) {
    logError(error);
  }
}

void start();
