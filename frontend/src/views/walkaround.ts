// The guided tour shown while no task file is open: 17 steps, 0 to 16.

import { isMac, shortcutLabel } from './shortcut-name';

export interface WalkaroundStep {
  heading: string;
  text: string;
}

export const LAST_WALKAROUND_STEP = 16;
/** The practice step: the only one that shows the tick box. */
export const PRACTICE_STEP = 4;

/**
 * The global shortcut the tour names. A Mac always reads the default; elsewhere
 * the one the host really registered, from the state, since the default
 * written for a Mac means the Super key there.
 */
export function tourShortcutText(userAgent: string, registered: string | null): string {
  if (isMac(userAgent)) return 'Cmd+Alt+Shift+N';
  return registered === null ? 'Ctrl+Alt+Shift+N' : shortcutLabel(registered, userAgent);
}

/** `shortcut` is the state's accelerator, or null without a state. */
export function walkaroundSteps(userAgent: string, shortcut: string | null = null): WalkaroundStep[] {
  return [
    {
      heading: 'Welcome to Velto',
      text: 'Your ambient HUD task manager. Press 📄 to create a file, ＋ to open one, or scroll ↓ for a quick tour of all features.',
    },
    {
      heading: 'Create or Open a File',
      text: 'Press 📄 to create a new markdown file from a template. Press ＋ to open an existing .txt or .md file. Right-click the banner and choose "Open Another File" to see your recent files.',
    },
    {
      heading: 'Navigate Tasks',
      text: 'Click the ↑↓ arrows or scroll on the banner to move between tasks. A barrel-roll animation plays on each jump.',
    },
    {
      heading: 'Global Shortcut',
      text:
        'Press ' +
        tourShortcutText(userAgent, shortcut) +
        ' from any app to advance to the next task. Velto auto-restores from ghost mode, performs the action, and re-hides. You can record a custom shortcut in Settings.',
    },
    {
      heading: 'Complete Tasks',
      text: 'Click the checkbox below to mark a task as done. The banner auto-advances to the next task after a short delay. A progress bar in the content row shows your completion rate.',
    },
    {
      heading: 'Expanded View & Headings',
      text: 'Click ⛶ beside the ↑↓ arrows to open the full task list. Sections are grouped under # and ## headings — parent sections appear first, sub-headings are indented.',
    },
    {
      heading: 'Add a Task',
      text: 'In the expanded view, type in the input field at the top and press Enter. Velto auto-classifies your input: [ ] for tasks, * for bullets, ## for headings, 1. for numbered lists, or plain text.',
    },
    {
      heading: 'Inline Links',
      text: 'Type [label](url) in any task line — it renders as a clickable emerald link. Click it to open the URL or file path in your default application.',
    },
    {
      heading: 'Right-Click Menu',
      text: 'Right-click any task in the expanded view. Choose Toggle Complete, Edit Task inline, Add Task Below, or Delete Task. Right-click the banner for Refresh, Open Another File, Auto-Scroll, or Quit.',
    },
    {
      heading: 'Drag to Reorder',
      text: 'Grab any task row in the expanded view and drag it to a new position. Tasks slide apart with an emerald drop indicator showing where it will land.',
    },
    {
      heading: 'Multi-Select',
      text: 'Choose Multi-Select Mode from the right-click menu. Checkboxes appear on every task — select any number, then Delete Selected or toggle them all in one click.',
    },
    {
      heading: 'Pin & Auto-Hide',
      text: 'Click 📌 to pin the banner and stop auto-hide. Unpin to let the banner shrink to a 6px ghost bar and restore on hover. Adjust the auto-hide delay in Settings.',
    },
    {
      heading: 'Auto-Scroll',
      text: 'Click ▶ in the icon row to start auto-advancing through tasks. Press ⏸ to pause. In Settings, switch between seconds and minutes, then set the pace from 0.5 up to 5.0. Velto auto-pins while scrolling so you can watch the flow.',
    },
    {
      heading: 'Theme & Layout',
      text: 'Click ⚙ to open Settings. Switch between System, Dark, and Light themes. Adjust opacity, width, position (left / center / right), and select your monitor. Font size toggles between Sm, Md, and Lg.',
    },
    {
      heading: 'Edit File & Hot Reload',
      text: 'Click ✎ to open your current file in the default OS editor. Velto watches the file and auto-refreshes within 300ms of any external change — no manual refresh needed.',
    },
    {
      heading: 'User Guide & Prompts',
      text: 'Click ⓘ to open the Info panel. Copy a ready-to-use LLM prompt for normalizing task data. Click the User Guide button for the full icon reference and all feature documentation. Press ✎ when no file is loaded to open the guide directly.',
    },
    {
      heading: 'End of Walkaround',
      text: "You're all set. Press 📄 or ＋ to get started. The ⓘ Info button brings you back to this guide anytime.",
    },
  ];
}

/** The step after `step` in `direction`, held within 0..16. */
export function stepWalkaround(step: number, direction: 'next' | 'prev'): number {
  return direction === 'next' ? Math.min(step + 1, LAST_WALKAROUND_STEP) : Math.max(step - 1, 0);
}
