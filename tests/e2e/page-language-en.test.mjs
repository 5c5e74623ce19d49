// The page on an English desktop, in Chromium and in the host started with LANG and
// LANGUAGE set to en_US.
import { useSystemLanguage } from './harness/system-language.mjs';
import { registerLanguageTests } from './page-language.mjs';

useSystemLanguage('en-US');
registerLanguageTests('en');
