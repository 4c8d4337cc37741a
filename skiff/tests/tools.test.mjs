import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { startSkiff } from './harness.mjs';

describe('the tools', () => {
  let skiff;
  const file = (rel) => path.join(skiff.root, rel);
  const ok = async (tool, params) => {
    const res = await skiff.invoke(tool, params);
    assert.equal(res.ok, true, `${tool} failed: ${res.error}`);
    assert.equal(res.status, 200);
    return res.result;
  };

  before(async () => {
    skiff = await startSkiff();
    fs.mkdirSync(file('notes/deep/deeper'), { recursive: true });
    fs.writeFileSync(file('notes/todo.md'), '# Todo\n- write report\n- Call Anna\n');
    fs.writeFileSync(file('notes/deep/plan.txt'), 'plan: report by Friday\n');
    fs.writeFileSync(file('notes/deep/deeper/bottom.md'), 'bottom\n');
    fs.writeFileSync(file('image.bin'), Buffer.from([0x89, 0x50, 0x00, 0x01, 0x02]));
    fs.symlinkSync('notes/todo.md', file('todo-link.md'));
  });
  after(() => skiff.stop());

  it('write_file creates the file and its parents, and replaces it whole', async () => {
    assert.deepEqual(
      await ok('write_file', { path: 'out/new/a.txt', content: 'first version\n' }),
      {
        path: 'out/new/a.txt',
        bytes: 14,
        created: true,
      },
    );
    const again = await ok('write_file', { path: 'out/new/a.txt', content: 'å' });
    assert.deepEqual(again, { path: 'out/new/a.txt', bytes: 2, created: false });
    assert.equal(fs.readFileSync(file('out/new/a.txt'), 'utf8'), 'å');
  });

  it('write_file keeps the permissions of the file it replaces and leaves no temporary file', async () => {
    fs.writeFileSync(file('script.sh'), 'echo old\n');
    fs.chmodSync(file('script.sh'), 0o750);
    await ok('write_file', { path: 'script.sh', content: 'echo new\n' });
    assert.equal(fs.statSync(file('script.sh')).mode & 0o777, 0o750);
    assert.deepEqual(
      fs.readdirSync(skiff.root).filter((name) => name.includes('skiff-tmp')),
      [],
    );
  });

  it('accepts an absolute path inside the workspace', async () => {
    const result = await ok('read_text_file', { path: file('notes/todo.md') });
    assert.equal(result.path, 'notes/todo.md');
  });

  it('read_text_file returns the text, or its first or last lines', async () => {
    const whole = await ok('read_text_file', { path: 'notes/todo.md' });
    assert.deepEqual(whole, {
      path: 'notes/todo.md',
      content: '# Todo\n- write report\n- Call Anna\n',
      truncated: false,
    });
    const head = await ok('read_text_file', { path: 'notes/todo.md', head: 1 });
    assert.deepEqual([head.content, head.truncated], ['# Todo\n', true]);
    const tail = await ok('read_text_file', { path: 'notes/todo.md', tail: 2 });
    assert.equal(tail.content, '- write report\n- Call Anna\n');
    const linked = await ok('read_text_file', { path: 'todo-link.md' });
    assert.equal(linked.path, 'notes/todo.md');
  });

  it('read_text_file refuses what is not a readable text file', async () => {
    const cases = [
      [{ path: 'notes/todo.md', head: 1, tail: 1 }, 400, /head and tail/],
      [{ path: 'nothing.txt' }, 404, /No such file/],
      [{ path: 'notes' }, 400, /Not a regular file/],
      [{ path: '.' }, 400, /directory/],
      [{ path: 'image.bin' }, 400, /Not a text file/],
    ];
    for (const [params, status, message] of cases) {
      const res = await skiff.invoke('read_text_file', params);
      assert.equal(res.status, status, JSON.stringify(params));
      assert.match(res.error, message);
    }
  });

  it('list_directory lists entries with type and size, links as links', async () => {
    const result = await ok('list_directory', { path: 'notes' });
    assert.deepEqual(result, {
      path: 'notes',
      entries: [
        { name: 'deep', type: 'directory' },
        { name: 'todo.md', type: 'file', size: 34 },
      ],
      truncated: false,
    });
    const top = await ok('list_directory', { path: '' });
    assert.deepEqual(
      top.entries.find((e) => e.name === 'todo-link.md'),
      { name: 'todo-link.md', type: 'symlink' },
    );
  });

  it('directory_tree nests to the given depth', async () => {
    const result = await ok('directory_tree', { path: 'notes', depth: 2 });
    assert.deepEqual(result.tree, [
      {
        name: 'deep',
        type: 'directory',
        children: [
          { name: 'deeper', type: 'directory' },
          { name: 'plan.txt', type: 'file' },
        ],
      },
      { name: 'todo.md', type: 'file' },
    ]);
    assert.equal(result.truncated, false);
  });

  it('get_file_info describes files and directories', async () => {
    const info = await ok('get_file_info', { path: 'notes/todo.md' });
    assert.equal(info.type, 'file');
    assert.equal(info.size, 34);
    assert.ok(!Number.isNaN(Date.parse(info.modified)));
    assert.match(info.permissions, /^[0-7]{3}$/);
    assert.equal((await ok('get_file_info', { path: '.' })).type, 'directory');
  });

  it('search_files finds names by glob or by part of the name, honouring excludes', async () => {
    const byGlob = await ok('search_files', { path: '.', pattern: '*.md' });
    assert.deepEqual(byGlob.matches, [
      'notes/deep/deeper/bottom.md',
      'notes/todo.md',
      'todo-link.md',
    ]);
    const byPath = await ok('search_files', { path: 'notes', pattern: 'deep/**/*.md' });
    assert.deepEqual(byPath.matches, ['notes/deep/deeper/bottom.md']);
    const byPart = await ok('search_files', { path: '.', pattern: 'PLAN' });
    assert.deepEqual(byPart.matches, ['notes/deep/plan.txt']);
    const excluded = await ok('search_files', {
      path: '.',
      pattern: '*.md',
      excludePatterns: ['deep*'],
    });
    assert.deepEqual(excluded.matches, ['notes/todo.md', 'todo-link.md']);
    const bad = await skiff.invoke('search_files', { path: '.', pattern: '*'.repeat(30) });
    assert.equal(bad.status, 400);
  });

  it('grep_files finds lines in text files, skipping binary ones', async () => {
    const result = await ok('grep_files', { path: 'notes', query: 'REPORT' });
    assert.deepEqual(result.matches, [
      { path: 'notes/deep/plan.txt', line: 1, text: 'plan: report by Friday' },
      { path: 'notes/todo.md', line: 2, text: '- write report' },
    ]);
    const exact = await ok('grep_files', {
      path: 'notes/todo.md',
      query: 'call',
      caseSensitive: true,
    });
    assert.deepEqual(exact.matches, []);
    const limited = await ok('grep_files', { path: '.', query: 'e', maxResults: 2 });
    assert.equal(limited.matches.length, 2);
    assert.equal(limited.truncated, true);
    const binary = await ok('grep_files', { path: '.', query: 'P' });
    assert.ok(binary.filesSkipped >= 1);
    assert.ok(!binary.matches.some((m) => m.path === 'image.bin'));
  });

  it('append_file adds to the end, creating the file when needed', async () => {
    assert.deepEqual(await ok('append_file', { path: 'log/journal.txt', content: 'one\n' }), {
      path: 'log/journal.txt',
      bytesAppended: 4,
      size: 4,
    });
    await ok('append_file', { path: 'log/journal.txt', content: 'two\n' });
    assert.equal(fs.readFileSync(file('log/journal.txt'), 'utf8'), 'one\ntwo\n');
  });

  it('edit_file replaces unique text, returns a unified diff, and respects dryRun', async () => {
    fs.writeFileSync(file('edit.txt'), 'alpha\nbeta\ngamma\n');
    const dry = await ok('edit_file', {
      path: 'edit.txt',
      edits: [{ oldText: 'beta', newText: 'BETA $& $1' }],
      dryRun: true,
    });
    assert.match(dry.diff, /^-beta$/m);
    assert.match(dry.diff, /^\+BETA \$& \$1$/m);
    assert.equal(dry.applied, false);
    assert.equal(fs.readFileSync(file('edit.txt'), 'utf8'), 'alpha\nbeta\ngamma\n');

    const done = await ok('edit_file', {
      path: 'edit.txt',
      edits: [
        { oldText: 'beta', newText: 'BETA $& $1' },
        { oldText: 'gamma\n', newText: 'gamma\ndelta\n' },
      ],
    });
    assert.equal(done.applied, true);
    assert.equal(fs.readFileSync(file('edit.txt'), 'utf8'), 'alpha\nBETA $& $1\ngamma\ndelta\n');
  });

  it('edit_file keeps Windows line ends', async () => {
    fs.writeFileSync(file('crlf.txt'), 'one\r\ntwo\r\n');
    await ok('edit_file', {
      path: 'crlf.txt',
      edits: [{ oldText: 'one\ntwo', newText: 'one\nand\ntwo' }],
    });
    assert.equal(fs.readFileSync(file('crlf.txt'), 'utf8'), 'one\r\nand\r\ntwo\r\n');
  });

  it('edit_file refuses ambiguous or missing text and changes nothing', async () => {
    fs.writeFileSync(file('twice.txt'), 'same\nsame\n');
    const cases = [
      [{ path: 'twice.txt', edits: [{ oldText: 'same', newText: 'x' }] }, 400, /occurs 2 times/],
      [{ path: 'twice.txt', edits: [{ oldText: 'other', newText: 'x' }] }, 400, /not found/],
      [{ path: 'twice.txt', edits: [] }, 400, /edits/],
      [{ path: 'twice.txt', edits: [{ oldText: '', newText: 'x' }] }, 400, /oldText/],
      [{ path: 'absent.txt', edits: [{ oldText: 'a', newText: 'b' }] }, 404, /No such file/],
    ];
    for (const [params, status, message] of cases) {
      const res = await skiff.invoke('edit_file', params);
      assert.equal(res.status, status, JSON.stringify(params));
      assert.match(res.error, message);
    }
    assert.equal(fs.readFileSync(file('twice.txt'), 'utf8'), 'same\nsame\n');
    assert.equal(fs.existsSync(file('absent.txt')), false);
  });

  it('create_directory makes missing parents and accepts an existing directory', async () => {
    assert.deepEqual(await ok('create_directory', { path: 'made/a/b' }), {
      path: 'made/a/b',
      created: true,
    });
    assert.deepEqual(await ok('create_directory', { path: 'made/a/b' }), {
      path: 'made/a/b',
      created: false,
    });
    assert.ok(fs.statSync(file('made/a/b')).isDirectory());
    const onFile = await skiff.invoke('create_directory', { path: 'notes/todo.md' });
    assert.equal(onFile.status, 409);
  });

  it('move_file renames files and directories but never overwrites', async () => {
    fs.writeFileSync(file('move-me.txt'), 'moving\n');
    assert.deepEqual(
      await ok('move_file', { source: 'move-me.txt', destination: 'moved/here.txt' }),
      {
        source: 'move-me.txt',
        destination: 'moved/here.txt',
      },
    );
    assert.equal(fs.readFileSync(file('moved/here.txt'), 'utf8'), 'moving\n');
    assert.equal(fs.existsSync(file('move-me.txt')), false);

    await ok('move_file', { source: 'moved', destination: 'moved-dir' });
    assert.ok(fs.existsSync(file('moved-dir/here.txt')));

    fs.writeFileSync(file('keep.txt'), 'keep\n');
    const cases = [
      [{ source: 'moved-dir/here.txt', destination: 'keep.txt' }, 409],
      [{ source: 'nothing.txt', destination: 'x.txt' }, 404],
      [{ source: 'moved-dir', destination: 'moved-dir/inner' }, 400],
      [{ source: '.', destination: 'x' }, 400],
    ];
    for (const [params, status] of cases) {
      assert.equal(
        (await skiff.invoke('move_file', params)).status,
        status,
        JSON.stringify(params),
      );
    }
    assert.equal(fs.readFileSync(file('keep.txt'), 'utf8'), 'keep\n');
    assert.equal(fs.readFileSync(file('moved-dir/here.txt'), 'utf8'), 'moving\n');
  });

  it('enforces size limits on reads and writes with clear errors', async () => {
    fs.writeFileSync(file('huge.txt'), Buffer.alloc(8 * 1024 * 1024 + 1, 'a'));
    const read = await skiff.invoke('read_text_file', { path: 'huge.txt' });
    assert.equal(read.status, 413);
    assert.match(read.error, /more than the limit/);
    const written = await skiff.invoke('write_file', {
      path: 'big.txt',
      content: 'b'.repeat(8 * 1024 * 1024 + 1),
    });
    assert.equal(written.status, 413);
    assert.equal(fs.existsSync(file('big.txt')), false);
    const appended = await skiff.invoke('append_file', { path: 'huge.txt', content: 'more' });
    assert.equal(appended.status, 413);
    assert.equal(fs.statSync(file('huge.txt')).size, 8 * 1024 * 1024 + 1);
  });
});
