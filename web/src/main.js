// Page entry: starts the application once the document is ready.
import { init } from './shell/init.js';

if (document.readyState === 'loading') {
  document.addEventListener('DOMContentLoaded', () => init(), { once: true });
} else {
  init();
}
