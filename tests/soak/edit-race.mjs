// Soak: velto-headless makes random line edits, each naming the text it saw
// on its line (expectedText), while another process rewrites the task file by
// rename every 50 ms, putting a new line at the top each time. So most edits
// race a file whose lines have just moved.
//
//   node tests/soak/edit-race.mjs BUILD/bin/velto-headless [seconds]
//
// Every line text in the file is unique, and each edit leaves a mark that
// shows which line it landed on:
//   - a tick is made only on lines whose text some toggle named;
//   - "i<n>^T", inserted below the line that said T, stays right below it;
//   - "e<n>^T" replaces the line that said T, so T is gone wherever it stands.
// A reader samples the file all the while. It fails on a torn file (not
// "# Soak" ... "# end", or a line of no known form), on a mark that shows an
// edit applied to a line whose text was not the one named, on any error other
// than the refusal, and on memory that grows (RSS of velto-headless, from
// after the warm-up to the end).

import { spawn, fork } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync, renameSync, openSync, fsyncSync, closeSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';

const REFUSED = 'the file changed on disk; reloaded';
const HEAD = '# Soak';
const FOOT = '# end';

// ---- the outside writer (its own process) ----------------------------------

function runWriter(file) {
  let generation = 0;
  let torn = 0;
  const tmp = join(file, '..', '.soak-writer.tmp');
  const timer = setInterval(() => {
    const lines = readFileSync(file, 'utf8').split('\n');
    if (lines[0] !== HEAD || lines.at(-2) !== FOOT) torn++;
    lines.splice(1, 0, `[ ] w${generation++}`);
    writeFileSync(tmp, lines.join('\n'));
    const fd = openSync(tmp, 'r');
    fsyncSync(fd);
    closeSync(fd);
    renameSync(tmp, file);
  }, 50);
  // Gone with the soak, however it ends.
  process.on('disconnect', () => process.exit(0));
  process.on('message', () => {
    clearInterval(timer);
    process.send({ renames: generation, torn });
  });
}

// ---- velto-headless ---------------------------------------------------------

function startHeadless(exe, home) {
  const child = spawn(exe, [], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data') },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const pending = new Map();
  let nextId = 1;
  createInterface({ input: child.stdout }).on('line', (line) => {
    const msg = JSON.parse(line);
    if (!('id' in msg)) return;
    const settle = pending.get(msg.id);
    pending.delete(msg.id);
    settle('error' in msg ? { error: msg.error } : { ok: true });
  });
  return {
    pid: child.pid,
    request(cmd, args) {
      const id = nextId++;
      return new Promise((settle) => {
        pending.set(id, settle);
        child.stdin.write(JSON.stringify({ id, cmd, args }) + '\n');
      });
    },
    close: () => new Promise((done) => {
      child.on('exit', done);
      child.stdin.end();
    }),
  };
}

function rssKiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+)/.exec(status)[1]);
}

// ---- checks on one version of the file --------------------------------------

const LINE = /^\[( |x)\] (.+)$/;

/** The faults one version of the file shows; adds to `found`. */
function check(text, toggled, found) {
  const lines = text.split('\n');
  if (lines[0] !== HEAD || lines.at(-1) !== '' || lines.at(-2) !== FOOT) {
    found.torn++;
    return;
  }
  const body = lines.slice(1, -2);
  const texts = [];
  for (const line of body) {
    const m = LINE.exec(line);
    if (!m) {
      found.torn++;
      return;
    }
    texts.push(m[2]);
    if (m[1] === 'x' && !toggled.has(m[2])) found.wrong.add(`tick on "${m[2]}"`);
  }
  const present = new Set(texts);
  texts.forEach((t, i) => {
    const mark = /^([ie])\d+\^(.*)$/.exec(t);
    if (!mark) return;
    if (mark[1] === 'i' && texts[i - 1] !== mark[2]) found.wrong.add(`"${t}" below "${texts[i - 1]}"`);
    if (mark[1] === 'e' && present.has(mark[2])) found.wrong.add(`"${t}" while "${mark[2]}" is still there`);
  });
}

// ---- the run ----------------------------------------------------------------

async function main(exe, seconds) {
  if (!exe) throw new Error('usage: edit-race.mjs VELTO_HEADLESS [seconds]');
  const home = mkdtempSync(join(tmpdir(), 'velto-soak-'));
  const file = join(home, 'tasks.txt');
  const start = [HEAD];
  for (let k = 0; k < 40; k++) start.push(`[ ] t${k}`);
  writeFileSync(file, [...start, FOOT, ''].join('\n'));

  const headless = startHeadless(exe, home);
  const writer = fork(fileURLToPath(import.meta.url), ['--writer', file]);

  const toggled = new Set();
  const targeted = new Set(); // a text is named by one edit at most
  const found = { torn: 0, wrong: new Set() };
  const counts = { applied: 0, refused: 0, other: [] };
  const byCommand = {};

  let samples = 0;
  const sampler = setInterval(() => {
    check(readFileSync(file, 'utf8'), toggled, found);
    samples++;
  }, 2);

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  const end = Date.now() + seconds * 1000;
  const warmAt = Date.now() + Math.min(10, seconds / 5) * 1000;
  let rssWarm = null;
  let rssMax = 0;
  let n = 0;
  while (Date.now() < end) {
    const lines = readFileSync(file, 'utf8').split('\n').slice(0, -1);
    const free = [];
    for (let i = 1; i < lines.length - 1; i++) {
      const text = LINE.exec(lines[i])?.[2];
      if (text && !targeted.has(text) && !/^[ie]\d+\^/.test(text)) free.push([i, text]);
    }
    if (free.length === 0) {
      await sleep(20);
      continue;
    }
    const [line, seen] = free[Math.floor(Math.random() * free.length)];
    const r = ++n;
    const roll = Math.random();
    let cmd, args;
    if (roll < 0.35) {
      cmd = 'cmd_toggle_task';
      args = { lineNumber: line };
      toggled.add(seen);
    } else if (roll < 0.55) {
      cmd = 'cmd_insert_task_after';
      args = { targetLine: line, text: `[ ] i${r}^${seen}` };
    } else if (roll < 0.75) {
      cmd = 'cmd_edit_task_line';
      args = { lineNumber: line, newText: `e${r}^${seen}`, mode: '' };
    } else if (roll < 0.85) {
      cmd = 'cmd_move_task';
      args = { fromLine: line, toLine: 1 };
    } else {
      cmd = 'cmd_delete_task';
      args = { lineNumber: line };
    }
    targeted.add(seen);
    // Hold the snapshot a little, as a page does between drawing and a click,
    // so that the writer often gets in between.
    await sleep(Math.floor(Math.random() * 30));
    const reply = await headless.request(cmd, { filePath: file, ...args, expectedText: seen });
    byCommand[cmd] ??= { applied: 0, refused: 0 };
    if (reply.ok) {
      counts.applied++;
      byCommand[cmd].applied++;
    } else if (reply.error === REFUSED) {
      counts.refused++;
      byCommand[cmd].refused++;
    } else {
      counts.other.push(`${cmd}: ${reply.error}`);
    }
    const rss = rssKiB(headless.pid);
    rssMax = Math.max(rssMax, rss);
    if (rssWarm === null && Date.now() >= warmAt) rssWarm = rss;
  }
  const rssEnd = rssKiB(headless.pid);

  clearInterval(sampler);
  const writerReport = await new Promise((done) => {
    writer.on('message', done);
    writer.send('stop');
  });
  writer.disconnect();
  check(readFileSync(file, 'utf8'), toggled, found);
  await headless.close();
  rmSync(home, { recursive: true, force: true });

  // Flat: the end within a quarter (and 4 MiB of slack) of the warm figure;
  // the file grows by a line every 50 ms, so a little growth is its own.
  const flat = rssEnd <= rssWarm * 1.25 + 4096;
  const report = {
    seconds,
    edits: n,
    applied: counts.applied,
    refused_as_changed: counts.refused,
    by_command: byCommand,
    outside_renames: writerReport.renames,
    samples,
    torn: found.torn + writerReport.torn,
    wrong_line: found.wrong.size,
    other_errors: counts.other.length,
    rss_kib: { warm: rssWarm, end: rssEnd, max: rssMax },
    memory_flat: flat,
  };
  console.log(JSON.stringify(report, null, 1));
  for (const w of [...found.wrong].slice(0, 10)) console.error('wrong line:', w);
  for (const e of counts.other.slice(0, 10)) console.error('error:', e);
  const ok = report.torn === 0 && report.wrong_line === 0 && report.other_errors === 0 && flat &&
    counts.applied > 0 && counts.refused > 0;
  process.exit(ok ? 0 : 1);
}

if (process.argv[2] === '--writer') runWriter(process.argv[3]);
else await main(process.argv[2], Number(process.argv[3] ?? 60));
