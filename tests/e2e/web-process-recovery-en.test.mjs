// The page's recovery after its web process ended, on an English desktop: the host starts
// with LANG and LANGUAGE set to en_US.
import { useSystemLanguage } from './harness/system-language.mjs';
import { registerRecoveryTests } from './web-process-recovery.mjs';

useSystemLanguage('en-US');
registerRecoveryTests('en');
