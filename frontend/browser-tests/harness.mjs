// Browser-test harness: the built page in Debian's Chromium, talking to the
// real command core (velto-headless) with a fake window and display service.
//
//   const env = await startEnv();            // browser + page server
//   const app = await env.openApp({ displays, dialogs, colorScheme });
//   ... app.page (playwright Page), app.host.request(cmd, args), app.shell.sizes ...
//   await app.close(); await env.close();
//
// VELTO_BUILD names the build directory holding bin/velto-headless (make
// test-browser sets it); the page comes from frontend/dist.

import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { createInterface } from 'node:readline';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const here = fileURLToPath(new URL('.', import.meta.url));
export const FRONTEND = resolve(here, '..');
export const DIST = join(FRONTEND, 'dist');
export const RESULTS = join(FRONTEND, 'test-results');
export const BUILD = resolve(process.env.VELTO_BUILD ?? join(FRONTEND, '..', 'build'));
export const HEADLESS = join(BUILD, 'bin', 'velto-headless');

/** Why the browser tests cannot run here, or null when they can. */
export function missingPrerequisite() {
  if (!existsSync(join(DIST, 'index.html'))) return `no built page in ${DIST} (npm run build)`;
  if (!existsSync(HEADLESS)) return `no ${HEADLESS} (build the velto-headless target)`;
  if (!existsSync('/usr/bin/chromium')) return 'no /usr/bin/chromium';
  return null;
}

export const DEFAULT_DISPLAYS = [{ name: 'XWAYLAND0', width: 1920, height: 1080, x: 0, y: 0, scale_factor: 1 }];

// ---- velto-headless ---------------------------------------------------------

/**
 * Starts the command core with a throw-away HOME and XDG_DATA_HOME.
 * request() resolves with the command's result or rejects with its error text.
 */
export function startHeadless() {
  const home = mkdtempSync(join(tmpdir(), 'velto-browser-'));
  const child = spawn(HEADLESS, [], {
    env: { ...process.env, HOME: home, XDG_DATA_HOME: join(home, 'data') },
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  const pending = new Map();
  const eventListeners = new Set();
  let nextId = 1;
  createInterface({ input: child.stdout }).on('line', (line) => {
    const at = performance.now();
    let msg;
    try {
      msg = JSON.parse(line);
    } catch {
      console.error('velto-headless: not JSON:', line);
      return;
    }
    if ('event' in msg) {
      for (const fn of eventListeners) fn(msg.event, msg.payload, at);
      return;
    }
    const waiter = pending.get(msg.id);
    if (!waiter) return;
    pending.delete(msg.id);
    if ('error' in msg) waiter.reject(msg.error);
    else waiter.resolve(msg.ok);
  });
  const exited = new Promise((done) => child.on('exit', done));
  child.on('exit', () => {
    for (const w of pending.values()) w.reject('velto-headless exited');
    pending.clear();
  });
  return {
    home,
    dataDir: join(home, 'data', 'com.orbwright.velto'),
    request(cmd, args = {}, have = undefined) {
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject });
        child.stdin.write(JSON.stringify(have === undefined ? { id, cmd, args } : { id, cmd, args, have }) + '\n');
      });
    },
    onEvent(fn) {
      eventListeners.add(fn);
      return () => eventListeners.delete(fn);
    },
    async close() {
      child.stdin.end();
      const timer = setTimeout(() => child.kill(), 2000);
      await exited;
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
    },
  };
}

// ---- the fake shell ---------------------------------------------------------

/**
 * Window, displays, dialogs, clipboard and updater, as the page sees them.
 * Records what the page asks for; dialogs answer from queues the test fills.
 */
export function fakeShell({ displays = DEFAULT_DISPLAYS, onResize, update } = {}) {
  const shell = {
    displays,
    installs: 0,
    sizes: [],
    positions: [],
    shown: 0,
    closed: 0,
    clipboard: [],
    openAnswers: [],
    saveAnswers: [],
    dialogs: [],
    size: { width: 800, height: 85 },
    position: { x: 0, y: 0 },
    /** The display holding the window's top-left corner, else the first. */
    current() {
      const { x, y } = shell.position;
      return (
        shell.displays.find((d) => x >= d.x && x < d.x + d.width && y >= d.y && y < d.y + d.height) ??
        shell.displays[0] ??
        null
      );
    },
    async handle(cmd, args) {
      switch (cmd) {
        case 'shell:window.setSize':
          shell.size = { width: args.width, height: args.height };
          shell.sizes.push(shell.size);
          await onResize?.(shell.size, shell.current());
          return null;
        case 'shell:window.setPosition':
          shell.position = { x: args.x, y: args.y };
          shell.positions.push(shell.position);
          return null;
        case 'shell:window.outerSize':
          return shell.size;
        case 'shell:window.outerPosition':
          return shell.position;
        case 'shell:window.scaleFactor':
          return shell.current()?.scale_factor ?? 1;
        case 'shell:window.show':
          shell.shown++;
          return null;
        case 'shell:window.hide':
        case 'shell:window.focus':
        case 'shell:window.setInputRegion':
          return null;
        case 'shell:shortcut.problem':
          return null;
        case 'shell:a11y.announce':
          // As on macOS: the page's live region speaks.
          return false;
        case 'shell:window.close':
          shell.closed++;
          return null;
        case 'shell:monitors.list':
          return shell.displays;
        case 'shell:monitors.current':
          return shell.current();
        case 'shell:dialog.open':
          shell.dialogs.push(['open', args]);
          return shell.openAnswers.shift() ?? null;
        case 'shell:dialog.save':
          shell.dialogs.push(['save', args]);
          return shell.saveAnswers.shift() ?? null;
        case 'shell:clipboard.writeText':
          shell.clipboard.push(args.text);
          return null;
        case 'shell:updater.check':
          // Without an `update`, as a host that cannot reach its update server.
          if (update === undefined) throw 'updater: the manifest download failed: no network';
          return update;
        case 'shell:updater.downloadAndInstall':
          shell.installs++;
          if (!update) throw 'updater: no update is available';
          return null;
        default:
          throw `unknown shell service ${cmd}`;
      }
    },
  };
  return shell;
}

// ---- serving the page -------------------------------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.svg': 'image/svg+xml' };

/**
 * Serves dist/ on 127.0.0.1 with the host's content security policy, and the
 * page bridges: POST /__bridge/<app> with {cmd, args} answers {ok} or {error}.
 * (A fetch carries a large document far faster than a playwright binding.)
 */
export async function serveDist(root = DIST, bridges = new Map()) {
  const server = createServer((req, res) => {
    if (req.method === 'POST' && req.url.startsWith('/__bridge/')) {
      const handle = bridges.get(req.url.slice('/__bridge/'.length));
      const chunks = [];
      req.on('data', (c) => chunks.push(c));
      req.on('end', async () => {
        const { cmd, args, have } = JSON.parse(Buffer.concat(chunks).toString('utf8'));
        const reply = handle ? await handle(cmd, args, have) : { error: 'no such app' };
        res.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
        res.end(JSON.stringify(reply));
      });
      return;
    }
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    const file = join(root, path === '/' || path === sep ? 'index.html' : path);
    if (!file.startsWith(root + sep) || !existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, {
      'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream',
      'Content-Security-Policy': "default-src 'self'",
      'Cache-Control': 'no-store',
    });
    res.end(readFileSync(file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}/index.html`, close: () => new Promise((done) => server.close(done)) };
}

// ---- the page in Chromium ---------------------------------------------------

export const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

export function launchChromium() {
  return chromium.launch({ executablePath: '/usr/bin/chromium', args: CHROMIUM_ARGS });
}

// Installed before the page's own script: the bridge the host's web view
// gives, with its wire form (host/page_wire.h): the call comes as the JSON
// text of {cmd, args[, have]}, and the result goes back as its JSON text.
function bridgeScript(url) {
  window.webkit = {
    messageHandlers: {
      velto: {
        async postMessage(call) {
          if (typeof call !== 'string') throw 'bad call: expected {cmd, args}';
          const response = await fetch(url, { method: 'POST', body: call });
          const reply = await response.json();
          if ('error' in reply) throw reply.error;
          return JSON.stringify(reply.ok);
        },
      },
    },
  };
}

/** Browser and page server, shared by the tests of one file. */
export async function startEnv() {
  const browser = await launchChromium();
  const bridges = new Map();
  const server = await serveDist(DIST, bridges);
  let apps = 0;

  /**
   * Opens the page against a fresh velto-headless. The viewport follows the
   * window's logical size, as the real window would. `prepare(host)` runs
   * before the page loads (write files, set state); `initScripts` run in the
   * page before its own script.
   */
  async function openApp({ displays, update, colorScheme = 'dark', reducedMotion, prepare, initScripts = [] } = {}) {
    const host = startHeadless();
    const context = await browser.newContext({
      viewport: { width: 800, height: 120 },
      colorScheme,
      reducedMotion,
    });
    const page = await context.newPage();
    const consoleErrors = [];
    page.on('console', (m) => m.type() === 'error' && consoleErrors.push(m.text()));
    page.on('pageerror', (e) => consoleErrors.push(String(e)));
    const shell = fakeShell({
      displays,
      update,
      onResize: async (size, display) => {
        const scale = display?.scale_factor ?? 1;
        const width = Math.max(1, Math.round(size.width / scale));
        const height = Math.max(1, Math.round(size.height / scale));
        await page.setViewportSize({ width, height });
      },
    });
    const answer = async (fn, cmd, args) => {
      try {
        return { ok: (await fn(cmd, args)) ?? null };
      } catch (e) {
        return { error: typeof e === 'string' ? e : String(e?.message ?? e) };
      }
    };
    const appId = String(++apps);
    bridges.set(appId, (cmd, args, have) =>
      cmd.startsWith('shell:')
        ? answer((c, a) => shell.handle(c, a), cmd, args)
        : answer((c, a) => host.request(c, a, have), cmd, args),
    );
    await page.addInitScript(bridgeScript, new URL(`/__bridge/${appId}`, server.url).href);
    for (const script of initScripts) await page.addInitScript(script);
    const events = [];
    host.onEvent((name, payload, at) => {
      events.push({ name, at });
      page.evaluate(([n, p]) => window.__veltoHostEvent?.(n, p), [name, payload]).catch(() => {});
    });
    if (prepare) await prepare(host);
    await page.goto(server.url);
    // Start-up is over once the window was shown.
    await waitFor(() => shell.shown > 0, 10_000, 'the page to show the window');
    return {
      page,
      host,
      shell,
      events,
      consoleErrors,
      /** Delivers a host event as the real host would. */
      emit: (name, payload = null) => page.evaluate(([n, p]) => window.__veltoHostEvent(n, p), [name, payload]),
      text: (id) => page.locator(`#${id}`).textContent(),
      async close() {
        await context.close();
        bridges.delete(appId);
        await host.close();
      },
    };
  }

  return {
    browser,
    openApp,
    async close() {
      await browser.close();
      await server.close();
    },
  };
}

/** Writes `text` to `name` in the fake home and makes it the most recent file, as the page will open it; returns its path. */
export async function openAsRecent(host, name, text) {
  const file = join(host.home, name);
  writeFileSync(file, text);
  await host.request('cmd_push_recent_file', { filePath: file });
  return file;
}

export async function waitFor(check, timeoutMs = 5000, what = 'a condition') {
  const end = Date.now() + timeoutMs;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 20));
  }
}
