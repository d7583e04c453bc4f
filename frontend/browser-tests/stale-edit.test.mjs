// An edit never lands on the wrong line: the page holds an old document, an
// outside writer puts a line above, and a tick arrives before the page has
// heard of the change. The real command core refuses it; the page re-reads
// the file and draws what is there now.

import assert from 'node:assert/strict';
import { readFileSync, renameSync, writeFileSync } from 'node:fs';
import { after, before, describe, test } from 'node:test';
import { missingPrerequisite, openAsRecent, startEnv, waitFor } from './harness.mjs';

const skip = missingPrerequisite();
if (skip) console.log(`# browser tests skipped: ${skip}`);

describe('an edit racing an outside change', { skip: skip ?? false }, () => {
  let env;
  before(async () => {
    env = await startEnv();
  });
  after(async () => env?.close());

  for (const how of ['banner tick', 'list tick']) {
    test(`${how}: the changed file is left as the writer left it, then shown`, async () => {
      let file;
      const app = await env.openApp({
        prepare: async (host) => {
          file = await openAsRecent(host, 'race.md', '# Today\n[ ] Pay rent\n[ ] Call mum\n');
        },
      });
      try {
        assert.equal(await app.text('task-text'), 'Pay rent');
        if (how === 'list tick') {
          await app.page.click('#btn-expand');
          await app.page.locator('.expanded-entry[data-line="1"] .entry-check').waitFor();
        }
        // The page misses the watcher's news for now, as it would when the
        // click comes first.
        await app.page.evaluate(() => {
          window.__veltoHostEvent = () => {};
        });
        const changed = '# Today\n[ ] Buy stamps\n[ ] Pay rent\n[ ] Call mum\n';
        writeFileSync(file + '.tmp', changed);
        renameSync(file + '.tmp', file);

        if (how === 'banner tick') await app.page.click('#btn-done');
        else await app.page.click('.expanded-entry[data-line="1"] .entry-check');

        // Line 1 now says "Buy stamps": nothing is ticked, nothing is written.
        await waitFor(async () => (await app.text('task-text')) === 'Buy stamps', 3000, 'the re-read document');
        assert.equal(readFileSync(file, 'utf8'), changed);
        if (how === 'list tick') {
          const rows = await app.page.locator('.expanded-entry .entry-text').allTextContents();
          assert.deepEqual(rows, ['Buy stamps', 'Pay rent', 'Call mum']);
        }
        await app.page.waitForTimeout(600); // a tick that went through would step on by now
        assert.equal(readFileSync(file, 'utf8'), changed);
        assert.equal(await app.text('task-text'), 'Buy stamps');

        // The page now holds the file as it is: the next tick lands where it shows.
        await app.page.click('#btn-done');
        await waitFor(() => readFileSync(file, 'utf8') === '# Today\n[x] Buy stamps\n[ ] Pay rent\n[ ] Call mum\n', 3000, 'the tick on disk');
        // The refusal is handled, not logged as a fault.
        assert.deepEqual(app.consoleErrors.filter((m) => m.includes('[lumen-strip]')), []);
      } finally {
        await app.close();
      }
    });
  }
});
