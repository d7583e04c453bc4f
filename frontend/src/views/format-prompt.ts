// The task-file formats the info view explains, each through a prompt that a
// chat assistant can follow to turn raw notes into a task file.

export interface FormatEntry {
  key: string;
  label: string;
  explanation: string;
  prompt: string;
}

const EXAMPLE_URL = 'https://docs.example.com/api';

const UNIFIED_PROMPT = [
  'You are a plain-text formatter for an ambient HUD teleprompter. Output ONLY the formatted plain text — no markdown fences, no JSON, no commentary.',
  '',
  'Use case: each line shows one concept at a glance in a minimal overlay. Keep lines concise (one sentence or less).',
  '',
  'Rules:',
  "1. Scan input and auto-generate '#' headings for top-level sections and '##' for subsections.",
  "2. For actionable tasks: '[ ] description'.",
  "3. For passive bullets: '* description'.",
  "4. For numbered steps: '1. description', '2. description', etc.",
  "5. For reference links: '[label](url)'.",
  "6. For plain notes that don't fit the above: pass through as-is.",
  '7. Remove conversational filler, greetings, sign-offs, and redundant text.',
  "8. Do NOT use '- [ ]', '-', '+', or other non-standard list prefixes.",
  '9. Do NOT wrap output in code fences (```) or JSON.',
  '',
  'Example input:',
  `"Hey there! Could you remind me to buy milk and eggs today? Oh, and I need to check the API docs at ${EXAMPLE_URL} at some point. Also the report is due Friday. Thanks so much!"`,
  '',
  'Example output:',
  '# Today',
  '[ ] Buy milk',
  '[ ] Buy eggs',
  `[ ] Check [API docs](${EXAMPLE_URL})`,
  'Report due Friday',
].join('\n');

export const FORMATS: readonly FormatEntry[] = [
  {
    key: 'unified',
    label: 'Velto Engine (Unified)',
    explanation:
      'The official formatting engine for Velto. Supports actionable tasks, passive bullets, and plain statements.',
    prompt: UNIFIED_PROMPT,
  },
];

/** What the prompt block shows: the prompt, then where the user's notes go. */
export function promptBlockText(entry: FormatEntry): string {
  return `${entry.prompt}\n\nInput to format:\n[PASTE HERE]`;
}
