// The page's start-up: read the host's state and document, reopen the most
// recent file, draw, set the controls, listen to the host, show the window,
// and only then attach the views' input handlers.

import type { Controller, ViewHooks } from './controller-api';
import { commands, listen, shell } from './host';
import { openHandedFile } from './loading';
import { emptyDocument, fallbackState, setFolded, VIEW_ID } from './page-state';
import { announceTask, taskAnnouncement } from './views/announce';

/** Shown in the settings footer when the host cannot tell its version. */
export const BUILTIN_VERSION = 'v0.2.1';

const byId = (id: string) => document.getElementById(id);

/** The state, then the default document; on failure the fallbacks and the walkaround. */
async function readStart(c: Controller): Promise<void> {
  try {
    // Both are plain reads: ask for them together, apply them in order.
    const [state, doc] = await Promise.all([commands.getState(), commands.readDocument()]);
    c.setState(state);
    c.setDocument(doc);
    if (doc.sections.length > 0) c.page.filePath = '';
  } catch (e) {
    c.logError(e);
    c.setState(fallbackState());
    c.setDocument(emptyDocument());
    c.page.filePath = null;
  }
}

/** Reopens the most recent file; any failure leaves the default document. */
async function restoreRecent(c: Controller): Promise<void> {
  const recent = c.page.state?.recent_files[0];
  if (!recent) return;
  try {
    c.setDocument(await commands.parseTasks(recent));
    c.page.filePath = recent;
    c.page.walkaroundStep = 0;
    c.page.multiSelect = false;
    c.page.selection.clear();
    commands.startWatcher(recent).catch((e) => c.logError(e));
    c.setState(await commands.setPosition(0, 0));
  } catch {
    // Silent on purpose: a recent file that is gone is not an error to report.
  }
}

/** Another program changed the watched file: re-read the open one (the state stays). */
async function onFileChanged(c: Controller): Promise<void> {
  if (!c.hasPath()) return;
  try {
    const before = taskAnnouncement();
    c.setDocument(await commands.parseTasks(c.page.filePath!));
    c.redraw();
    // An edit elsewhere that changed the task on show is news; one that did not is not.
    if (taskAnnouncement() !== before) void announceTask();
  } catch (e) {
    c.logError(e);
  }
}

/** Inline links in the banner and the list open natively, never in the web view. */
function takeOverLinks(c: Controller): void {
  document.addEventListener(
    'click',
    (e) => {
      const link = (e.target as Element | null)?.closest?.('.link-inline');
      if (!(link instanceof HTMLElement) || !link.closest('#banner-view, #expanded-view')) return;
      e.preventDefault();
      e.stopPropagation();
      void c.openLink(link.dataset.url ?? '');
    },
    true,
  );
}

/** From here on, changes animate. The start-up's own changes are resolved
 *  first (reading layout forces that), so lifting the rule starts none. */
function endStartingStyle(): void {
  void document.documentElement.offsetHeight;
  document.documentElement.classList.remove('starting');
}

export async function startUp(c: Controller, hooks: readonly Partial<ViewHooks>[]): Promise<void> {
  const page = c.page;
  const reading = readStart(c);
  // The version is a read too; it goes out with the others, not after them.
  const version = commands.getVersion().then(
    (v) => 'v' + v,
    () => BUILTIN_VERSION,
  );
  // The displays are a read as well: the buttons and the window fit below
  // share this one answer. On failure each asks again and reports its own.
  const displays = shell.monitors.list().catch(() => undefined);
  await reading;
  await restoreRecent(c);
  c.redraw();

  const s = page.state ?? fallbackState();
  page.widthPct = s.banner_width_pct;
  page.autoScrollValue = s.autoscroll_value;
  page.autoScrollUnit = s.autoscroll_unit === 'min' ? 'min' : 's';
  // No window fit here for the width and position: the one below runs before
  // the window is shown; fitting now would only resize a hidden window.
  for (const h of hooks) h.setSettingsControls?.();

  const versionText = byId('settings-version-text');
  const shownVersion = await version;
  if (versionText) versionText.textContent = shownVersion;

  c.applyAppearance();

  try {
    listen('shortcut-next-task', () => void c.shortcutAction());
    listen('file-changed', () => void onFileChanged(c));
    listen('app-show', () => void c.showBanner());
    listen('app-hide', () => c.hideBanner());
    listen('open-file', () => void openHandedFile(c));
  } catch (e) {
    c.logError(e);
  }

  setFolded(byId(VIEW_ID.settings), true);
  setFolded(byId(VIEW_ID.list), true);
  setFolded(byId('banner-view'), false);

  try {
    const known = await displays;
    for (const h of hooks) await h.rebuildDisplayButtons?.(known);
    await c.windowFit(s.banner_position, known);
    await shell.window.show();
  } catch (e) {
    c.logError(e);
  }
  endStartingStyle();
  shell.updater.check().then(
    (update) => {
      const button = byId('btn-update');
      if (update && button) button.hidden = false;
    },
    () => {
      // No update service (or no network): nothing to offer, nothing to say.
    },
  );

  takeOverLinks(c);
  for (const h of hooks) h.attachHandlers?.();
}
