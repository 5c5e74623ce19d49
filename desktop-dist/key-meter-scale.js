// The key meter's display scale: a raw score (strength times agreement) is shown inside the
// range of the tier that the key status names, in either language of the page.
import { RATING_TIERS } from './tonal-analysis.js';

const ENGLISH_STATUS = {
  very: 'Very confident ✓',
  secure: 'Confidently detected',
  good: 'Good agreement',
  check: 'Please check',
};

const TIER_RANGES = new Map(
  Object.entries(RATING_TIERS).flatMap(([name, tier]) => [
    [tier.status, tier],
    [ENGLISH_STATUS[name], tier],
  ]),
);

// The tier range of a status text, or null for any other text.
export function tierRange(status) {
  return TIER_RANGES.get(status.trim()) ?? null;
}

// The shown score for a fill width such as "56%": the raw score limited to 0–100, placed in
// the tier's range.
export function shownKeyScore(width, { lo, hi }) {
  const raw = Math.min(100, Math.max(0, parseFloat(width) || 0)) / 100;
  return Math.round(lo + (hi - lo) * raw);
}

export function keyMeterTitle(status, language) {
  return `${language === 'en' ? 'Key' : 'Tonart'}: ${status}`;
}
