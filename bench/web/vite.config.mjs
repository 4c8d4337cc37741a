import react from '@vitejs/plugin-react';
import { resolve } from 'node:path';
import { defineConfig } from 'vite';

const here = import.meta.dirname;

/** Builds the benchmark page: the production board over a seeded week. */
export default defineConfig({
  root: resolve(here, 'page'),
  base: './',
  logLevel: 'warn',
  plugins: [react()],
  build: { outDir: process.env.TW_BENCH_OUT ?? resolve(here, 'dist'), emptyOutDir: true },
});
