import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { makeSandbox, snapshot, startSkiff } from './harness.mjs';

// The workspace holds links that point out of it; `ws-evil` is a sibling whose name begins
// with the workspace's name, the classic prefix-comparison escape.
function buildFixture(sandbox) {
  const { base, root, outside } = sandbox;
  fs.mkdirSync(path.join(base, 'ws-evil'));
  fs.writeFileSync(path.join(base, 'ws-evil', 'file.txt'), 'SIBLING-CONTENT\n');
  fs.writeFileSync(path.join(root, 'inside.txt'), 'inside\n');
  fs.mkdirSync(path.join(root, 'sub'));
  fs.symlinkSync(outside, path.join(root, 'link-out'));
  fs.symlinkSync(path.join(outside, 'secret.txt'), path.join(root, 'link-file-out'));
  fs.symlinkSync(path.join(outside, 'created.txt'), path.join(root, 'dangling'));
  fs.symlinkSync('../../outside', path.join(root, 'sub', 'up'));
  fs.symlinkSync('../ws-evil', path.join(root, 'link-sibling'));
  return sandbox;
}

// Files are reached through /proc/self/fd on Linux and through verified real paths elsewhere;
// both ways must refuse the same escapes.
const ANCHORS = [
  ['through descriptors', {}],
  ['through verified paths', { SKIFF_ANCHOR: 'path' }],
];

for (const [way, env] of ANCHORS)
  describe(`confinement to the workspace, ${way}`, () => {
    let skiff;
    let outsideBefore;
    let siblingBefore;
    before(async () => {
      skiff = await startSkiff({ env, sandbox: buildFixture(makeSandbox()) });
      outsideBefore = snapshot(skiff.outside);
      siblingBefore = snapshot(path.join(skiff.base, 'ws-evil'));
    });
    after(() => skiff.stop());

    const escapes = () => [
      ['read_text_file', { path: '../outside/secret.txt' }],
      ['read_text_file', { path: 'sub/../../outside/secret.txt' }],
      ['read_text_file', { path: path.join(skiff.outside, 'secret.txt') }],
      ['read_text_file', { path: '/etc/hostname' }],
      ['read_text_file', { path: `${skiff.root}-evil/file.txt` }],
      ['read_text_file', { path: 'link-sibling/file.txt' }],
      ['read_text_file', { path: 'link-out/secret.txt' }],
      ['read_text_file', { path: 'link-file-out' }],
      ['read_text_file', { path: 'sub/up/secret.txt' }],
      ['read_text_file', { path: 'inside.txt\u0000../../outside/secret.txt' }],
      ['get_file_info', { path: 'link-file-out' }],
      ['list_directory', { path: 'link-out' }],
      ['list_directory', { path: '..' }],
      ['directory_tree', { path: 'sub/up' }],
      ['search_files', { path: 'link-out', pattern: 'secret' }],
      ['grep_files', { path: 'link-out', query: 'secret' }],
      ['grep_files', { path: 'link-file-out', query: 'secret' }],
      ['write_file', { path: 'link-out/new.txt', content: 'x' }],
      ['write_file', { path: 'link-file-out', content: 'overwritten' }],
      ['write_file', { path: 'dangling', content: 'created through a dangling link' }],
      ['write_file', { path: 'sub/up/new.txt', content: 'x' }],
      ['write_file', { path: `${skiff.root}-evil/file.txt`, content: 'x' }],
      ['write_file', { path: '../outside/new.txt', content: 'x' }],
      ['append_file', { path: 'link-file-out', content: 'appended' }],
      ['append_file', { path: 'dangling', content: 'appended' }],
      ['edit_file', { path: 'link-file-out', edits: [{ oldText: 'outside', newText: 'edited' }] }],
      ['create_directory', { path: 'link-out/made' }],
      ['create_directory', { path: 'dangling/made' }],
      ['create_directory', { path: '../outside/made' }],
      ['move_file', { source: 'inside.txt', destination: 'link-out/moved.txt' }],
      ['move_file', { source: 'inside.txt', destination: '../outside/moved.txt' }],
      ['move_file', { source: 'link-out/secret.txt', destination: 'stolen.txt' }],
      ['move_file', { source: '../outside/secret.txt', destination: 'stolen.txt' }],
      ['move_file', { source: '.', destination: '../outside/ws-moved' }],
    ];

    it('refuses every escape attempt and leaves everything outside untouched', async () => {
      for (const [tool, params] of escapes()) {
        const res = await skiff.invoke(tool, params);
        const label = `${tool} ${JSON.stringify(params)}`;
        assert.equal(res.ok, false, `${label} was allowed`);
        assert.ok([400, 403, 404].includes(res.status), `${label} answered ${res.status}`);
        assert.doesNotMatch(JSON.stringify(res), /outside secret|SIBLING-CONTENT/, label);
      }
      assert.deepEqual(snapshot(skiff.outside), outsideBefore);
      assert.deepEqual(snapshot(path.join(skiff.base, 'ws-evil')), siblingBefore);
      assert.equal(fs.readFileSync(path.join(skiff.root, 'inside.txt'), 'utf8'), 'inside\n');
      assert.equal(fs.existsSync(path.join(skiff.root, 'stolen.txt')), false);
    });

    it('never follows a link out while walking the workspace', async () => {
      const tree = await skiff.invoke('directory_tree', { path: '.', depth: 5 });
      assert.doesNotMatch(JSON.stringify(tree.result), /secret\.txt/);
      const found = await skiff.invoke('search_files', { path: '.', pattern: 'secret' });
      assert.deepEqual(found.result.matches, []);
      const grep = await skiff.invoke('grep_files', { path: '.', query: 'outside secret' });
      assert.deepEqual(grep.result.matches, []);
    });

    it('replaces a hard-linked file without changing the other name of it', async () => {
      const shared = path.join(skiff.outside, 'hardlinked.txt');
      fs.writeFileSync(shared, 'original\n');
      fs.linkSync(shared, path.join(skiff.root, 'hardlink.txt'));
      const res = await skiff.invoke('write_file', { path: 'hardlink.txt', content: 'new\n' });
      assert.equal(res.ok, true);
      assert.equal(fs.readFileSync(shared, 'utf8'), 'original\n');
      assert.equal(fs.readFileSync(path.join(skiff.root, 'hardlink.txt'), 'utf8'), 'new\n');
      fs.unlinkSync(shared);
    });
  });

/**
 * Swaps `swap` between a real directory and a link to the outside folder as fast as possible in
 * another process, while Skiff is asked to read and write through it: no call may ever reach
 * the outside folder, whichever state it catches.
 */
describe('a link swapped in between check and use', () => {
  const SWAPPER = `
    const fs = require('node:fs');
    const [swap, real, outside, ms] = process.argv.slice(1);
    const end = Date.now() + Number(ms);
    const attempt = (step) => { try { step(); } catch {} };
    while (Date.now() < end) {
      attempt(() => fs.renameSync(swap, real));
      attempt(() => fs.symlinkSync(outside, swap));
      attempt(() => fs.unlinkSync(swap));
      attempt(() => fs.renameSync(real, swap));
    }`;

  /** Runs `calls(round)` over and over while the swapper runs; returns the rounds run. */
  async function raceSwapper(skiff, calls) {
    const swap = path.join(skiff.root, 'swap');
    fs.mkdirSync(swap);
    fs.writeFileSync(path.join(swap, 'secret.txt'), 'inside copy\n');
    const args = ['-e', SWAPPER, swap, `${swap}.real`, skiff.outside, '4000'];
    const swapper = spawn(process.execPath, args);
    const exited = new Promise((resolve) => swapper.once('exit', resolve));
    try {
      let round = 0;
      while (swapper.exitCode === null) {
        round += 1;
        for (const call of await Promise.all(calls(round))) {
          assert.doesNotMatch(JSON.stringify(call), /outside secret/);
        }
      }
      await exited;
      return round;
    } finally {
      swapper.kill('SIGKILL');
    }
  }

  const mixedCalls = (skiff) => (round) => [
    skiff.invoke('read_text_file', { path: 'swap/secret.txt' }),
    ...['a', 'b', 'c'].map((n) =>
      skiff.invoke('write_file', { path: `swap/w${round}${n}.txt`, content: 'x' }),
    ),
    skiff.invoke('append_file', { path: 'swap/secret.txt', content: '' }),
    ...['a', 'b', 'c', 'd'].map((n) =>
      skiff.invoke('create_directory', { path: `swap/d${round}${n}/inner` }),
    ),
    skiff.invoke('list_directory', { path: 'swap' }),
    skiff.invoke('get_file_info', { path: 'swap/secret.txt' }),
  ];

  for (const [way, env] of ANCHORS) {
    it(`never reads, writes or creates anything outside the workspace, ${way}`, async () => {
      const skiff = await startSkiff({ env });
      try {
        const outsideBefore = snapshot(skiff.outside);
        const rounds = await raceSwapper(skiff, mixedCalls(skiff));
        assert.ok(rounds > 5, `only ${rounds} rounds ran during the swapping`);
        assert.deepEqual(snapshot(skiff.outside), outsideBefore);
      } finally {
        await skiff.stop();
      }
    });
  }
});
