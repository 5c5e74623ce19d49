// The page on a German desktop, in Chromium and in the host started with LANG and
// LANGUAGE set to de_DE.
import { useSystemLanguage } from './harness/system-language.mjs';
import { registerLanguageTests } from './page-language.mjs';

useSystemLanguage('de-DE');
registerLanguageTests('de');
