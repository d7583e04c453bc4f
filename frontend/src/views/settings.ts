// The settings view: each control takes effect in the page at once, then
// sends its value to the host, whose answer (the whole state) replaces the
// controller's copy.

import type { Controller } from '../controller-api';
import { commands, listen, shell } from '../host';
import type { AppStateData, MonitorInfo } from '../types';
import { byId, make } from './dom';
import { mountRecorder } from './recorder';
import { shortcutLabel } from './shortcut-name';
import {
  CADENCE_BOUNDS,
  OPACITY_BOUNDS,
  WIDTH_BOUNDS,
  mountStepper,
  showStepperValue,
  stepValue,
} from './stepper';

type TrackEffect = (state: AppStateData, value: string) => void;

const DEFAULT_OPACITY = 70;

export function mountSettings(ctrl: Controller): void {
  const { page } = ctrl;
  // The opacity stepper keeps its own value; the state's follows the host's answers.
  let opacity = page.state?.opacity ?? DEFAULT_OPACITY;

  const send = async (key: string, value: string, wait: boolean) => {
    const sent = commands.updateSetting(key, value).then(
      (state) => ctrl.setState(state),
      (e) => ctrl.logError(e),
    );
    if (wait) await sent;
  };

  const track = (id: string, key: string, effect: TrackEffect) => {
    const el = byId(id);
    prepareTrack(el);
    el.addEventListener('click', (e) => {
      const button = (e.target as Element).closest<HTMLElement>('.segment-btn');
      if (!button || !el.contains(button)) return;
      const value = button.dataset.value ?? '';
      markActive(el, value);
      if (page.state) effect(page.state, value);
      void send(key, value, true);
    });
  };

  track('track-monitor', 'monitor_index', (s, v) => {
    s.monitor_index = Number(v);
    void ctrl.windowFit();
  });
  track('track-position', 'banner_position', (s, v) => {
    s.banner_position = v;
    void ctrl.windowFit(v);
  });
  const restyle = () => {
    ctrl.applyAppearance();
    ctrl.applyOpacity(opacity); // the stepper's value may be ahead of the state's
  };
  track('track-font-size', 'font_size', (s, v) => {
    s.font_size = v;
    restyle();
  });
  track('track-theme', 'theme', (s, v) => {
    s.theme = v;
    restyle();
  });
  track('track-delay', 'autohide_delay', (s, v) => (s.autohide_delay = Number(v)));
  track('track-autoscroll-unit', 'autoscroll_unit', (s, v) => {
    s.autoscroll_unit = v;
    page.autoScrollUnit = v === 'min' ? 'min' : 's';
    ctrl.restartAutoScroll();
  });
  track('track-edit-mode', 'edit_task_mode', (s, v) => (s.edit_task_mode = v));

  const widthVal = byId('width-val');
  mountStepper(byId('stepper-width'), 'Width', WIDTH_BOUNDS, (dir) => {
    const value = stepValue(page.widthPct, dir, WIDTH_BOUNDS);
    showStepperValue(widthVal, value, `${value}%`);
    page.widthPct = value;
    if (page.state) page.state.banner_width_pct = value;
    void ctrl.windowFit();
    void send('banner_width_pct', String(value), false);
  });

  const opacityVal = byId('opacity-val');
  mountStepper(byId('stepper-opacity'), 'Opacity', OPACITY_BOUNDS, (dir) => {
    opacity = stepValue(opacity, dir, OPACITY_BOUNDS);
    showStepperValue(opacityVal, opacity, `${opacity}%`);
    ctrl.applyOpacity(opacity);
    void send('opacity', String(opacity), false);
  });

  const cadenceVal = byId('autoscroll-val');
  mountStepper(byId('stepper-autoscroll'), 'Auto-scroll cadence', CADENCE_BOUNDS, (dir) => {
    const value = stepValue(page.autoScrollValue, dir, CADENCE_BOUNDS);
    if (value === page.autoScrollValue) return;
    showStepperValue(cadenceVal, value, value.toFixed(1));
    page.autoScrollValue = value;
    if (page.state) page.state.autoscroll_value = value;
    void send('autoscroll_value', String(value), false);
    ctrl.restartAutoScroll();
  });

  const counter = byId<HTMLInputElement>('toggle-counter');
  counter.addEventListener('change', () => {
    if (page.state) page.state.show_counter = counter.checked;
    ctrl.redraw();
    void send('show_counter', String(counter.checked), true);
  });

  // Whether the desktop took the shortcut is shown beside it: a recorded
  // shortcut that does nothing must not look accepted. The desktop may
  // answer late (a confirmation dialog), and then the host says so.
  const problem = byId('shortcut-problem');
  const askProblem = () =>
    shell.shortcut.problem().then(
      (text) => showShortcutProblem(problem, text),
      (e) => ctrl.logError(e),
    );
  void askProblem();
  listen('shortcut-status', () => void askProblem());

  const cancelRecording = mountRecorder(byId('shortcut-next-task'), byId('btn-record-next-task'), (accelerator) => {
    if (page.state) page.state.shortcut_next_task = accelerator;
    ctrl.redraw(); // the tour names the registered shortcut
    void send('shortcut_next_task', accelerator, false);
    commands.registerShortcuts(accelerator).then(
      () => showShortcutProblem(problem, null),
      (e) => showShortcutProblem(problem, String(e)),
    );
  });

  const setControls = () => {
    const s = page.state;
    if (!s) return;
    opacity = s.opacity;
    markActive(byId('track-monitor'), String(s.monitor_index));
    markActive(byId('track-position'), s.banner_position);
    markActive(byId('track-font-size'), s.font_size);
    markActive(byId('track-theme'), s.theme);
    markActive(byId('track-delay'), String(s.autohide_delay));
    markActive(byId('track-autoscroll-unit'), s.autoscroll_unit);
    markActive(byId('track-edit-mode'), s.edit_task_mode);
    showStepperValue(widthVal, s.banner_width_pct, `${s.banner_width_pct}%`);
    showStepperValue(opacityVal, s.opacity, `${s.opacity}%`);
    showStepperValue(cadenceVal, s.autoscroll_value, s.autoscroll_value.toFixed(1));
    counter.checked = s.show_counter;
    byId('shortcut-next-task').textContent = shortcutLabel(s.shortcut_next_task);
  };

  ctrl.registerViews({
    setSettingsControls: setControls,
    // A recording left running would take the next keys typed anywhere.
    viewClosed: (view) => view === 'settings' && cancelRecording(),
    rebuildDisplayButtons: (displays) => rebuildDisplayButtons(ctrl, displays),
  });
}

/**
 * The host's reason in a sentence, with the command to bind by hand set as
 * code; hidden when the shortcut holds.
 */
export function showShortcutProblem(el: HTMLElement, text: string | null): void {
  el.hidden = !text;
  el.replaceChildren();
  if (!text) return;
  const sentence = text.charAt(0).toUpperCase() + text.slice(1);
  sentence.split('`').forEach((part, i) => {
    if (i % 2 === 0) el.append(part);
    else el.append(make('code', '', part));
  });
}

/** One button per display, numbered from 1, named after the display. */
export async function rebuildDisplayButtons(ctrl: Controller, known?: MonitorInfo[]): Promise<void> {
  const trackEl = byId('track-monitor');
  let displays = known;
  try {
    displays ??= await shell.monitors.list();
  } catch (e) {
    ctrl.logError(e);
    return;
  }
  trackEl.replaceChildren(
    ...displays.map((display, index) => {
      const button = make('button', 'segment-btn', String(index + 1));
      button.type = 'button';
      button.dataset.value = String(index);
      button.title = display.name || `Display ${index + 1}`;
      return button;
    }),
  );
  prepareTrack(trackEl);
  markActive(trackEl, String(ctrl.page.state?.monitor_index ?? 0));
}

/** Makes a track a radio group for assistive technology. */
function prepareTrack(track: HTMLElement): void {
  track.setAttribute('role', 'radiogroup');
  for (const button of track.querySelectorAll<HTMLElement>('.segment-btn')) {
    button.setAttribute('role', 'radio');
    if (button.title && !button.getAttribute('aria-label')) button.setAttribute('aria-label', button.title);
  }
}

/** Marks the button with this value active and every other one not. */
export function markActive(track: HTMLElement, value: string): void {
  for (const button of track.querySelectorAll<HTMLElement>('.segment-btn')) {
    const on = button.dataset.value === value;
    button.classList.toggle('active', on);
    button.setAttribute('aria-checked', String(on));
  }
}
