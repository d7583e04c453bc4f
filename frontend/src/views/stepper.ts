// A "–" value "+" control that also answers the wheel.

export interface StepperBounds {
  min: number;
  max: number;
  step: number;
}

export const WIDTH_BOUNDS: StepperBounds = { min: 10, max: 100, step: 10 };
export const OPACITY_BOUNDS: StepperBounds = { min: 10, max: 100, step: 5 };
export const CADENCE_BOUNDS: StepperBounds = { min: 0.5, max: 5, step: 0.5 };

/** One step up (1) or down (-1), kept within the bounds. */
export function stepValue(value: number, dir: number, bounds: StepperBounds): number {
  const next = Math.min(bounds.max, Math.max(bounds.min, value + dir * bounds.step));
  return Math.round(next * 1000) / 1000; // 0.1 + 0.2 style drift must not show
}

/** A wheel event this far (px) steps at once; smaller ones step at most every THROTTLE_MS. */
const WHEEL_STRONG_PX = 40;
const WHEEL_THROTTLE_MS = 150;
const LINE_PX = 16;

/**
 * Turns wheel events into steps: 1 (wheel up), -1 (wheel down) or 0 (dropped).
 * Small trackpad events would otherwise race through the whole range.
 */
export function wheelStepper(now: () => number = Date.now): (e: WheelEvent) => number {
  let lastSmallStep = -Infinity;
  return (e) => {
    const distance =
      e.deltaMode === WheelEvent.DOM_DELTA_LINE
        ? e.deltaY * LINE_PX
        : e.deltaMode === WheelEvent.DOM_DELTA_PAGE
          ? e.deltaY * window.innerHeight
          : e.deltaY;
    if (distance === 0) return 0;
    const dir = distance < 0 ? 1 : -1;
    if (Math.abs(distance) >= WHEEL_STRONG_PX) return dir;
    const t = now();
    if (t - lastSmallStep < WHEEL_THROTTLE_MS) return 0;
    lastSmallStep = t;
    return dir;
  };
}

/** Wires the buttons and the wheel of a stepper element to `onStep(dir)`. */
export function mountStepper(
  el: HTMLElement,
  label: string,
  bounds: StepperBounds,
  onStep: (dir: number) => void,
): void {
  el.setAttribute('role', 'group');
  el.setAttribute('aria-label', label);
  const value = el.querySelector<HTMLElement>('.stepper-value');
  if (value) {
    value.setAttribute('role', 'spinbutton');
    value.setAttribute('aria-label', label);
    value.setAttribute('aria-valuemin', String(bounds.min));
    value.setAttribute('aria-valuemax', String(bounds.max));
    // A spin button answers the arrow keys when it has the focus.
    value.tabIndex = 0;
    value.addEventListener('keydown', (e) => {
      const dir = e.key === 'ArrowUp' || e.key === 'ArrowRight' ? 1 : e.key === 'ArrowDown' || e.key === 'ArrowLeft' ? -1 : 0;
      if (!dir) return;
      e.preventDefault();
      onStep(dir);
    });
  }
  el.addEventListener('click', (e) => {
    const button = (e.target as Element).closest<HTMLElement>('.stepper-btn[data-dir]');
    if (button) onStep(Number(button.dataset.dir));
  });
  const fromWheel = wheelStepper();
  el.addEventListener(
    'wheel',
    (e) => {
      e.preventDefault();
      const dir = fromWheel(e);
      if (dir) onStep(dir);
    },
    { passive: false },
  );
}

/** Shows a stepper's value and tells assistive technology about it. */
export function showStepperValue(valueEl: HTMLElement, value: number, text: string): void {
  valueEl.textContent = text;
  valueEl.setAttribute('aria-valuenow', String(value));
  valueEl.setAttribute('aria-valuetext', text);
}
