// Bundles Skiff into one CommonJS file that runs on plain `node` with nothing beside it.
import { build } from 'esbuild';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

const here = (relative) => fileURLToPath(new URL(relative, import.meta.url));
const { version } = JSON.parse(readFileSync(here('./package.json'), 'utf8'));

await build({
  entryPoints: [here('./src/main.ts')],
  outfile: here('../resources/skiff/skiff-http.cjs'),
  bundle: true,
  platform: 'node',
  target: 'node20',
  format: 'cjs',
  sourcemap: false,
  legalComments: 'none',
  define: { SKIFF_VERSION: JSON.stringify(version) },
  logLevel: 'warning',
});
