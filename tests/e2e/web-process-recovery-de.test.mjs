// The page's recovery after its web process ended, on a German desktop.
import { registerRecoveryTests } from './web-process-recovery.mjs';

registerRecoveryTests('de');
