import { defineConfig } from 'vitest/config';

// One script and one style sheet under assets/, no inline code: the host serves
// dist/ from its own URI scheme under a strict content security policy.
export default defineConfig({
  base: './',
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    modulePreload: false,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    rollupOptions: { output: { entryFileNames: 'assets/index.js', assetFileNames: 'assets/[name][extname]' } },
  },
  test: {
    environment: 'jsdom',
    globals: true,
    include: ['src/**/*.test.ts'],
  },
});
