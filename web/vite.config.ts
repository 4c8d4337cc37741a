import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve, sep } from 'node:path';
import react from '@vitejs/plugin-react';
import { defineConfig, type Plugin } from 'vite';

const webDir = import.meta.dirname;
const publicDir = resolve(webDir, 'public');

function filesUnder(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    return statSync(path).isDirectory() ? filesUnder(path) : [path];
  });
}

const htmlPages = filesUnder(publicDir).filter((file) => file.endsWith('.html'));

/**
 * `public/` holds the pages (built as entries) and the files served as they
 * are (manifest, crawler files, icons); the latter are copied unchanged.
 */
function copyStaticFiles(): Plugin {
  return {
    name: 'tidewell-copy-static',
    apply: 'build',
    generateBundle() {
      for (const file of filesUnder(publicDir)) {
        if (file.endsWith('.html')) continue;
        this.emitFile({
          type: 'asset',
          fileName: relative(publicDir, file).split(sep).join('/'),
          source: readFileSync(file),
        });
      }
    },
  };
}

export default defineConfig({
  root: publicDir,
  publicDir: false,
  plugins: [react(), copyStaticFiles()],
  server: { fs: { allow: [webDir, resolve(webDir, '..', 'node_modules')] } },
  build: {
    outDir: resolve(webDir, 'dist'),
    emptyOutDir: true,
    // Fonts and icons stay separate files so the shell and the Service can
    // serve and cache them individually.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    rollupOptions: {
      input: htmlPages,
      // The whole front end is one script: lazily loaded screens are inlined.
      output: {
        inlineDynamicImports: htmlPages.length === 1,
        // The one stylesheet is named after the bundle it belongs to.
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    root: webDir,
    environment: 'jsdom',
    globals: true,
    setupFiles: [resolve(webDir, 'test/setup.ts')],
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'dist/**'],
  },
});
