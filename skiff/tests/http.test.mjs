import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe, it } from 'node:test';
import { BUILT, SHELL_ORIGIN, makeSandbox, request, startSkiff } from './harness.mjs';

describe('the HTTP surface', () => {
  let skiff;
  before(async () => {
    skiff = await startSkiff();
  });
  after(() => skiff.stop());

  it('answers /health with the workspace root', async () => {
    const res = await request(skiff.port, { path: '/health' });
    assert.equal(res.status, 200);
    assert.deepEqual(res.json, { ok: true, workspaceRoot: skiff.root });
  });

  it('counts as healthy for the shell, whose raw probe names the host without a port', async () => {
    const reply = await new Promise((resolve, reject) => {
      const socket = net.connect(skiff.port, '127.0.0.1', () => {
        socket.write('GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n');
      });
      let text = '';
      socket.on('data', (chunk) => (text += chunk));
      socket.on('end', () => resolve(text));
      socket.on('error', reject);
    });
    const first512 = Buffer.from(reply).subarray(0, 512).toString();
    assert.match(first512, /200/);
    assert.match(first512, /ok/);
  });

  it('answers the preflight of the shell page and allows its origin', async () => {
    const preflight = await request(skiff.port, {
      method: 'OPTIONS',
      path: '/invoke',
      headers: {
        Origin: SHELL_ORIGIN,
        'Access-Control-Request-Method': 'POST',
        'Access-Control-Request-Headers': 'content-type',
        'Access-Control-Request-Private-Network': 'true',
      },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers['access-control-allow-origin'], SHELL_ORIGIN);
    assert.match(preflight.headers['access-control-allow-methods'], /POST/);
    assert.match(preflight.headers['access-control-allow-headers'], /Content-Type/i);
    assert.equal(preflight.headers['access-control-allow-private-network'], 'true');

    const call = await skiff.invoke('list_directory', { path: '.' }, { Origin: SHELL_ORIGIN });
    assert.equal(call.ok, true);
    const health = await request(skiff.port, {
      path: '/health',
      headers: { Origin: SHELL_ORIGIN },
    });
    assert.equal(health.headers['access-control-allow-origin'], SHELL_ORIGIN);
  });

  it('refuses the preflight of any other origin without CORS headers', async () => {
    const res = await request(skiff.port, {
      method: 'OPTIONS',
      path: '/invoke',
      headers: { Origin: 'https://evil.example', 'Access-Control-Request-Method': 'POST' },
    });
    assert.equal(res.status, 403);
    assert.equal(res.headers['access-control-allow-origin'], undefined);
  });

  const json = { 'Content-Type': 'application/json' };
  const write = (name) =>
    JSON.stringify({ tool: 'write_file', params: { path: name, content: 'x' } });
  const badRequests = [
    { name: 'a body that is not JSON', headers: json, body: '{"tool": ', status: 400 },
    { name: 'no content type', headers: {}, body: write('a.txt'), status: 415 },
    {
      name: 'text/plain (a form post)',
      headers: { 'Content-Type': 'text/plain' },
      body: write('b.txt'),
      status: 415,
    },
    {
      name: 'a non-UTF-8 charset',
      headers: { 'Content-Type': 'application/json; charset=latin1' },
      body: write('c.txt'),
      status: 415,
    },
    { name: 'a JSON array', headers: json, body: '[]', status: 400 },
    { name: 'no tool', headers: json, body: '{"params":{}}', status: 400 },
    { name: 'a tool that is not text', headers: json, body: '{"tool":5,"params":{}}', status: 400 },
    {
      name: 'an unknown tool',
      headers: json,
      body: '{"tool":"delete_file","params":{"path":"x"}}',
      status: 404,
    },
    {
      name: 'a tool inherited from Object',
      headers: json,
      body: '{"tool":"constructor","params":{}}',
      status: 404,
    },
    {
      name: 'params that are not an object',
      headers: json,
      body: '{"tool":"list_directory","params":"."}',
      status: 400,
    },
    {
      name: 'a missing param',
      headers: json,
      body: '{"tool":"read_text_file","params":{}}',
      status: 400,
    },
    {
      name: 'a wrongly typed param',
      headers: json,
      body: '{"tool":"write_file","params":{"path":"d.txt","content":42}}',
      status: 400,
    },
    {
      name: 'a negative head',
      headers: json,
      body: '{"tool":"read_text_file","params":{"path":"x","head":-1}}',
      status: 400,
    },
    {
      name: 'a foreign Origin',
      headers: { ...json, Origin: 'https://evil.example' },
      body: write('e.txt'),
      status: 403,
    },
    {
      name: 'Origin null',
      headers: { ...json, Origin: 'null' },
      body: write('f.txt'),
      status: 403,
    },
    {
      name: 'a foreign Host (DNS rebinding)',
      headers: { ...json, Host: 'evil.example:80' },
      body: write('g.txt'),
      status: 403,
    },
    {
      name: 'a loopback Host with another port',
      headers: { ...json, Host: '127.0.0.1:1' },
      body: write('h.txt'),
      status: 403,
    },
    { name: 'GET on /invoke', method: 'GET', headers: {}, status: 405 },
    { name: 'an unknown path', path: '/tools', headers: json, body: '{}', status: 404 },
    {
      name: 'an oversized body',
      headers: json,
      body: `{"tool":"write_file","params":{"path":"big.txt","content":"${'x'.repeat(25 * 1024 * 1024)}"}}`,
      status: 413,
    },
  ];

  it('refuses bad requests with a fitting status, an error text, and no effect', async () => {
    for (const bad of badRequests) {
      const res = await request(skiff.port, {
        method: bad.method ?? 'POST',
        path: bad.path ?? '/invoke',
        headers: bad.headers,
        body: bad.body,
      });
      assert.equal(res.status, bad.status, bad.name);
      assert.equal(res.json?.ok, false, bad.name);
      assert.equal(typeof res.json?.error, 'string', bad.name);
    }
    assert.deepEqual(fs.readdirSync(skiff.root), []);
    assert.doesNotMatch(skiff.output.stdout, /\[invoke\] write_file ok/);
  });

  it('accepts the loopback Host names, with this port or none', async () => {
    for (const host of [
      `127.0.0.1:${skiff.port}`,
      `localhost:${skiff.port}`,
      '127.0.0.1',
      'localhost',
    ]) {
      const res = await request(skiff.port, { path: '/health', headers: { Host: host } });
      assert.equal(res.status, 200, host);
    }
  });

  it('refuses a foreign Host and Origin on /health too', async () => {
    const rebound = await request(skiff.port, {
      path: '/health',
      headers: { Host: 'attacker.test' },
    });
    assert.equal(rebound.status, 403);
    assert.doesNotMatch(rebound.text, new RegExp(skiff.root));
    const foreign = await request(skiff.port, {
      path: '/health',
      headers: { Origin: 'http://localhost:5173' },
    });
    assert.equal(foreign.status, 403);
  });

  it('logs one line per call with name, outcome and duration, never the contents', async () => {
    await skiff.invoke('write_file', { path: 'logged.txt', content: 'VERY-PRIVATE-CONTENT' });
    await skiff.invoke('read_text_file', { path: 'missing.txt' });
    assert.match(skiff.output.stdout, /\[invoke\] write_file ok \d+(\.\d+)?ms/);
    assert.match(skiff.output.stdout, /\[invoke\] read_text_file failed 404 \d+(\.\d+)?ms/);
    assert.doesNotMatch(skiff.output.stdout + skiff.output.stderr, /VERY-PRIVATE-CONTENT/);
  });
});

describe('starting', () => {
  it('runs from a lone copy of the built file with plain node', async () => {
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'skiff-lone-'));
    const copy = path.join(folder, 'skiff-http.cjs');
    fs.copyFileSync(BUILT, copy);
    const sandbox = makeSandbox();
    const child = spawn('node', [copy, '--workspace', sandbox.root, '--http-port', '0'], {
      cwd: folder,
      env: { PATH: process.env.PATH },
    });
    try {
      const port = await new Promise((resolve, reject) => {
        let out = '';
        child.stdout.on('data', (chunk) => {
          out += chunk;
          const match = /listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(out);
          if (match) resolve(Number(match[1]));
        });
        child.once('exit', (code) => reject(new Error(`exited with ${code}`)));
      });
      const res = await request(port, { path: '/health' });
      assert.deepEqual(res.json, { ok: true, workspaceRoot: sandbox.root });
    } finally {
      child.kill('SIGKILL');
      sandbox.remove();
      fs.rmSync(folder, { recursive: true, force: true });
    }
  });

  const run = (args) =>
    new Promise((resolve) => {
      const child = spawn(process.execPath, [BUILT, ...args]);
      let stderr = '';
      child.stderr.on('data', (chunk) => (stderr += chunk));
      child.on('exit', (code) => resolve({ code, stderr }));
    });

  it('exits with a clear error for a missing workspace or a bad port', async () => {
    const missing = await run(['--workspace', '/nonexistent/skiff-workspace', '--http-port', '0']);
    assert.equal(missing.code, 2);
    assert.match(missing.stderr, /cannot use the workspace/);
    const noWorkspace = await run(['--http-port', '0']);
    assert.equal(noWorkspace.code, 2);
    assert.match(noWorkspace.stderr, /--workspace is required/);
    const sandbox = makeSandbox();
    const badPort = await run(['--workspace', sandbox.root, '--http-port', '70000']);
    sandbox.remove();
    assert.equal(badPort.code, 2);
    assert.match(badPort.stderr, /Invalid port/);
  });

  it('reports a port already in use and exits', async () => {
    const blocker = net.createServer().listen(0, '127.0.0.1');
    await new Promise((resolve) => blocker.once('listening', resolve));
    const sandbox = makeSandbox();
    try {
      const busy = await run([
        '--workspace',
        sandbox.root,
        '--http-port',
        String(blocker.address().port),
      ]);
      assert.equal(busy.code, 1);
      assert.match(busy.stderr, /cannot listen/);
    } finally {
      blocker.close();
      sandbox.remove();
    }
  });

  it('works in a workspace given through a link, and takes absolute paths under either name', async () => {
    const sandbox = makeSandbox();
    const linked = path.join(sandbox.base, 'linked-ws');
    fs.symlinkSync(sandbox.root, linked);
    fs.writeFileSync(path.join(sandbox.root, 'note.txt'), 'note\n');
    const skiff = await startSkiff({ sandbox: { ...sandbox, root: linked } });
    try {
      const health = await request(skiff.port, { path: '/health' });
      assert.equal(health.json.workspaceRoot, sandbox.root);
      for (const absolute of [path.join(linked, 'note.txt'), path.join(sandbox.root, 'note.txt')]) {
        const res = await skiff.invoke('read_text_file', { path: absolute });
        assert.equal(res.result?.content, 'note\n', absolute);
      }
      const sibling = await skiff.invoke('read_text_file', { path: `${linked}-x/note.txt` });
      assert.equal(sibling.status, 403);
    } finally {
      await skiff.stop();
    }
  });

  it('keeps serving after the process reading its log has gone', async () => {
    const skiff = await startSkiff();
    try {
      skiff.child.stdout.destroy();
      skiff.child.stderr.destroy();
      for (let i = 0; i < 3; i += 1) {
        const res = await skiff.invoke('write_file', { path: `after-${i}.txt`, content: 'x' });
        assert.equal(res.ok, true);
      }
      assert.equal(skiff.child.exitCode, null);
    } finally {
      await skiff.stop();
    }
  });

  it('accepts another allowed origin given on the command line, instead of the default', async () => {
    const skiff = await startSkiff({ args: ['--allow-origin', 'http://127.0.0.1:5173'] });
    try {
      const dev = await request(skiff.port, {
        path: '/health',
        headers: { Origin: 'http://127.0.0.1:5173' },
      });
      assert.equal(dev.status, 200);
      const shell = await request(skiff.port, {
        path: '/health',
        headers: { Origin: SHELL_ORIGIN },
      });
      assert.equal(shell.status, 403);
    } finally {
      await skiff.stop();
    }
  });
});
