import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startSkiff } from './harness.mjs';

describe('concurrent calls', () => {
  let skiff;
  before(async () => {
    skiff = await startSkiff();
  });
  after(() => skiff.stop());

  it('concurrent writes to one file leave one whole version, and readers never see a torn one', async () => {
    // Versions large enough that a non-atomic write would be seen half done.
    const versions = Array.from({ length: 12 }, (_, i) =>
      `${String(i).padStart(2, '0')}:`.repeat(100_000),
    );
    await skiff.invoke('write_file', { path: 'shared.txt', content: versions[0] });
    const calls = versions.flatMap((content) => [
      skiff.invoke('write_file', { path: 'shared.txt', content }),
      skiff.invoke('read_text_file', { path: 'shared.txt' }),
    ]);
    const results = await Promise.all(calls);
    for (const res of results) {
      assert.equal(res.ok, true, res.error);
      if (res.result.content !== undefined)
        assert.ok(versions.includes(res.result.content), 'torn read');
    }
    const final = fs.readFileSync(path.join(skiff.root, 'shared.txt'), 'utf8');
    assert.ok(versions.includes(final), 'the file is not one whole version');
    assert.deepEqual(fs.readdirSync(skiff.root), ['shared.txt']);
  });

  it('concurrent appends to one file all land', async () => {
    const lines = Array.from({ length: 30 }, (_, i) => `line ${i}\n`);
    const results = await Promise.all(
      lines.map((content) => skiff.invoke('append_file', { path: 'log.txt', content })),
    );
    assert.ok(results.every((res) => res.ok));
    const text = fs.readFileSync(path.join(skiff.root, 'log.txt'), 'utf8');
    assert.deepEqual(text.split('\n').filter(Boolean).sort(), lines.map((l) => l.trim()).sort());
  });

  it('concurrent edits of one file apply one after the other', async () => {
    fs.writeFileSync(path.join(skiff.root, 'counter.txt'), 'a\nb\nc\nd\ne\n');
    const letters = ['a', 'b', 'c', 'd', 'e'];
    const results = await Promise.all(
      letters.map((letter) =>
        skiff.invoke('edit_file', {
          path: 'counter.txt',
          edits: [{ oldText: `${letter}\n`, newText: `${letter.toUpperCase()}\n` }],
        }),
      ),
    );
    assert.ok(results.every((res) => res.ok));
    assert.equal(fs.readFileSync(path.join(skiff.root, 'counter.txt'), 'utf8'), 'A\nB\nC\nD\nE\n');
  });
});
