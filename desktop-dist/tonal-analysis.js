// Decisions of the tempo, tuning and key analysis. Pure functions and constants, imported by
// the page and compiled into the analysis worker at build time, so that both decide alike.

// The analysis worker always works on a mono signal at this rate.
export const ANALYSIS_RATE = 44100;

// x rounded to the nearest integer, halves upward.
const nearest = Math.round;
const sum = (values) => values.reduce((total, value) => total + value, 0);
const range = (values) => Math.max(...values) - Math.min(...values);

function unique(values) {
  return [...new Set(values)];
}

// ---------------------------------------------------------------------------------------------
// Progress of the worker: tempo sections fill 5 to below 30 percent, tonal sections 35 to below 95.

export function sectionLabel(index, count) {
  return `Abschnitt ${index + 1}/${count} analysieren`;
}

export function tempoProgress(index, count) {
  return { type: 'progress', value: 5 + (25 * index) / count, label: sectionLabel(index, count) };
}

export function tonalProgress(index, count) {
  return { type: 'progress', value: 35 + (60 * index) / count, label: sectionLabel(index, count) };
}

// ---------------------------------------------------------------------------------------------
// Tempo sections: up to four windows spread over the whole signal.

export function tempoSections(length, rate, maxSections = 4, maxSeconds = 30) {
  const valid = Number.isInteger(length) && length >= 0 && rate > 0 && Number.isInteger(maxSections) && maxSections >= 1 && maxSeconds > 0;
  if (!valid) throw new Error('Invalid tempo section parameters');
  if (length === 0) return [];
  const count = Math.min(maxSections, Math.max(1, Math.floor(length / rate / 20)));
  if (count === 1) return [{ start: 0, end: length }];
  const size = Math.max(1, Math.min(nearest(rate * maxSeconds), Math.floor(length / count)));
  const span = length - size;
  return Array.from({ length: count }, (_, index) => {
    const start = nearest((span * index) / (count - 1));
    return { start, end: Math.min(length, start + size) };
  });
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  if (sorted.length === 0) return 0;
  return (sorted[Math.floor(sorted.length / 2)] + sorted[Math.floor((sorted.length - 1) / 2)]) / 2;
}

// Brings a tempo into 0.67 to 1.5 times the target; half and double tempos of one beat then agree.
export function alignTempo(candidate, target) {
  let aligned = candidate;
  while (aligned / target < 0.67) aligned *= 2;
  while (aligned / target > 1.5) aligned /= 2;
  return aligned;
}

export function isValidTempo(entry) {
  return Number.isFinite(entry?.bpm) && entry.bpm > 0;
}

function confidenceOf(entry) {
  const confidence = Number(entry.confidence);
  return Number.isNaN(confidence) ? 0 : confidence;
}

const clusterTolerance = (centre) => Math.max(0.6, centre * 0.005);

function clusterAround(seed, seedIndex, valid) {
  const aligned = valid.map((entry) => ({ entry, bpm: alignTempo(entry.bpm, seed.bpm) }));
  const near = (centre) => aligned.filter((item) => Math.abs(item.bpm - centre) <= clusterTolerance(centre));
  const first = near(seed.bpm);
  const cluster = near(median(first.map((item) => item.bpm)));
  const tempos = cluster.map((item) => item.bpm);
  return {
    aligned,
    cluster,
    centre: median(tempos),
    spread: range(tempos),
    confidence: sum(cluster.map((item) => Math.max(0, confidenceOf(item.entry)))),
    seedIndex,
  };
}

// Section count wins before confidence, so one unusual intro cannot outvote agreeing sections.
function betterCluster(rawMedian) {
  return (a, b) =>
    b.cluster.length - a.cluster.length ||
    b.confidence - a.confidence ||
    a.spread - b.spread ||
    Math.abs(a.centre - rawMedian) - Math.abs(b.centre - rawMedian) ||
    a.seedIndex - b.seedIndex;
}

const EMPTY_TEMPO_SUMMARY = {
  bpm: 0,
  tempoConfidence: 0,
  tempoSectionConsensus: false,
  tempoSectionAgreement: 0,
  tempoSectionMatches: 0,
  tempoSectionCount: 0,
  tempoOutlierCount: 0,
  spread: 0,
  tempoOverallSpread: 0,
  tempoVariable: false,
};

export function summarizeTempoSections(estimates = []) {
  const valid = estimates.filter(isValidTempo);
  const n = valid.length;
  if (n === 0) return { ...EMPTY_TEMPO_SUMMARY, inliers: [], sectionResults: [] };
  const rawMedian = median(valid.map((entry) => entry.bpm));
  const winner = valid.map((seed, index) => clusterAround(seed, index, valid)).sort(betterCluster(rawMedian))[0];
  const size = winner.cluster.length;
  const agreement = size / n;
  const consensus = size >= Math.min(2, n) && agreement >= 2 / 3 && winner.spread <= Math.max(1, winner.centre * 0.008);
  const overallSpread = range(winner.aligned.map((item) => item.bpm));
  const inliers = winner.cluster.map((item) => item.entry);
  return {
    bpm: winner.centre,
    tempoConfidence: Math.max(0, ...inliers.map(confidenceOf)),
    tempoSectionConsensus: consensus,
    tempoSectionAgreement: agreement,
    tempoSectionMatches: size,
    tempoSectionCount: n,
    tempoOutlierCount: n - size,
    spread: consensus ? winner.spread : overallSpread,
    tempoOverallSpread: overallSpread,
    tempoVariable: !consensus && overallSpread > 2,
    inliers,
    sectionResults: winner.aligned.map((item) => ({
      bpm: item.entry.bpm,
      alignedBpm: item.bpm,
      confidence: confidenceOf(item.entry),
      inlier: winner.cluster.includes(item),
      start: item.entry.start,
      end: item.entry.end,
    })),
  };
}

// The second method only confirms the raw tempo or offers another value; it never changes it.
export function secondMethodAgreement(secondBpm, rawBpm) {
  const percivalRaw = secondBpm > 0 ? alignTempo(secondBpm, rawBpm) : 0;
  const tempoDifference = percivalRaw > 0 ? Math.abs(percivalRaw - rawBpm) : Infinity;
  return {
    percivalBpm: nearest(percivalRaw),
    percivalRaw,
    tempoConsensus: tempoDifference <= Math.max(0.35, rawBpm * 0.003),
    tempoDifference,
  };
}

// ---------------------------------------------------------------------------------------------
// Practical BPM: a whole number, or a half when the beat ticks clearly support it.

// Median distance of the ticks from the grid of this tempo through the first tick, shifted by
// the median phase; single misplaced ticks do not count.
export function gridError(ticks, bpm) {
  const period = 60 / bpm;
  const offsetFromGrid = (value) => value - nearest(value / period) * period;
  const residuals = ticks.map((tick) => offsetFromGrid(tick - ticks[0]));
  const phase = median(residuals);
  return median(residuals.map((residual) => Math.abs(offsetFromGrid(residual - phase))));
}

function usableTicks(section) {
  const ticks = Array.from(section?.ticks ?? []).filter(Number.isFinite).sort((a, b) => a - b);
  return ticks.length >= 16 && ticks[ticks.length - 1] - ticks[0] >= 8 ? ticks : null;
}

export function choosePracticalBpm(raw, sections = []) {
  if (!Number.isFinite(raw) || raw <= 0) return { bpm: 0, rawBpm: raw, halfBpmJustified: false };
  const usable = sections.map(usableTicks).filter(Boolean);
  const score = (bpm) => (usable.length ? median(usable.map((ticks) => gridError(ticks, bpm))) : Infinity);
  const wholes = unique([Math.floor(raw), Math.ceil(raw)]).filter((bpm) => bpm > 0);
  const integer = wholes
    .map((bpm) => ({ bpm, error: score(bpm) }))
    .sort((a, b) => a.error - b.error || Math.abs(a.bpm - raw) - Math.abs(b.bpm - raw) || a.bpm - b.bpm)[0];
  const half = Math.floor(raw) + 0.5;
  const halfError = score(half);
  const halfBeats = (wholeError, halfOnly) => wholeError - halfOnly >= 0.008 && halfOnly <= 0.75 * wholeError;
  const supporting = usable.filter((ticks) =>
    halfBeats(Math.min(...wholes.map((bpm) => gridError(ticks, bpm))), gridError(ticks, half)),
  ).length;
  const justified =
    usable.length >= 1 && Math.abs(half - raw) <= 0.35 && halfBeats(integer.error, halfError) && supporting / usable.length >= 2 / 3;
  return {
    bpm: justified ? half : integer.bpm,
    rawBpm: raw,
    halfBpmJustified: justified,
    tempoGridEvidence: {
      sections: usable.length,
      integer: integer.bpm,
      integerError: integer.error,
      half,
      halfError,
      halfSupportingSections: supporting,
    },
  };
}

// The tempo fields of a result without any valid tempo section.
export const NO_TEMPO = Object.freeze({
  bpm: 0,
  tempoConfidence: 0,
  spread: 0,
  tempoOverallSpread: 0,
  tempoVariable: false,
  tempoSectionConsensus: false,
  tempoSectionAgreement: 0,
  tempoSectionMatches: 0,
  tempoSectionCount: 0,
  tempoOutlierCount: 0,
  tempoConsensus: false,
});

// Tempo fields of the result from the beat tracker's section estimates and the second method's.
export function tempoResult(estimates, secondEstimates) {
  const summary = summarizeTempoSections(estimates);
  if (summary.tempoSectionCount === 0) return { ...NO_TEMPO, ticks: [] };
  const { inliers, sectionResults, bpm: raw, ...sectionFields } = summary;
  const practical = choosePracticalBpm(raw, inliers);
  return {
    ...practical,
    ...sectionFields,
    tempoSections: sectionResults,
    ...secondMethodAgreement(summarizeTempoSections(secondEstimates).bpm, raw),
    ticks: inliers.flatMap((entry) => entry.ticks ?? []).sort((a, b) => a - b),
  };
}

// ---------------------------------------------------------------------------------------------
// Tonal sections, audibility and tuning.

export function tonalSections(length, rate, seconds = 15) {
  if (!Number.isInteger(length) || length < 0 || !(rate > 0) || !(seconds > 0)) {
    throw new Error('Invalid tonal section parameters');
  }
  const size = Math.max(1, nearest(rate * seconds));
  const ranges = [];
  for (let start = 0; start < length; start += size) ranges.push({ start, end: Math.min(length, start + size) });
  const last = ranges[ranges.length - 1];
  // A short rest joins the section before it, so that no sample is dropped or counted twice.
  if (ranges.length > 1 && last.end - last.start < rate * 3) {
    ranges.pop();
    ranges[ranges.length - 1].end = length;
  }
  return ranges;
}

// Above −80 dBFS RMS.
export function audible(samples) {
  let squares = 0;
  for (let index = 0; index < samples.length; index += 1) squares += samples[index] * samples[index];
  return samples.length > 0 && squares / samples.length > 1e-8;
}

const ACTIVITY_BLOCK = 4096;

export function activeDuration(samples, rate) {
  let active = 0;
  for (let start = 0; start < samples.length; start += ACTIVITY_BLOCK) {
    const block = samples.subarray(start, start + ACTIVITY_BLOCK);
    if (audible(block)) active += block.length;
  }
  return active / rate;
}

export function cents(frequency) {
  return 1200 * Math.log2(frequency / 440);
}

// Folds an offset in cents onto the 100-cent circle, into [−50, 50).
export function wrap(offset) {
  return ((((offset + 50) % 100) + 100) % 100) - 50;
}

// The library's tuning series is cumulative: only its last value describes the whole window.
export function finalTuning(values) {
  const last = values?.length ? values[values.length - 1] : 0;
  return Number.isFinite(last) && last > 0 ? last : 0;
}

// Two frame sizes must agree within 5 cents, so that a biased value of the narrower frame does
// not pass as a trustworthy tuning.
export function consistentTuning(first, second) {
  const measured = (value) => Number.isFinite(value) && value > 0;
  if (!measured(first) || !measured(second)) return 0;
  const difference = wrap(cents(second) - cents(first));
  return Math.abs(difference) <= 5 ? first * 2 ** (difference / 2400) : 0;
}

const NO_TUNING = Object.freeze({ tuningFrequency: 0, tuningSpreadCents: null, tuningVariable: false });

// Weighted medoid of the measurements on the 100-cent circle.
export function summarizeTuning(measurements) {
  const positive = (value) => Number.isFinite(value) && value > 0;
  const points = (measurements ?? [])
    .filter((measurement) => positive(measurement?.frequency) && positive(measurement.weight))
    .map((measurement) => ({ offset: wrap(cents(measurement.frequency)), weight: measurement.weight }));
  if (points.length === 0) return { ...NO_TUNING };
  const distance = (a, b) => Math.abs(wrap(a - b));
  const cost = (point) => sum(points.map((other) => distance(point.offset, other.offset) * other.weight));
  let centre = points[0];
  for (const point of points) if (cost(point) < cost(centre)) centre = point;
  const spread = Math.max(...points.map((point) => distance(point.offset, centre.offset)));
  return { tuningFrequency: 440 * 2 ** (centre.offset / 1200), tuningSpreadCents: spread, tuningVariable: spread > 10 };
}

// A section whose own measurements disagree is analysed against 440 Hz.
export function referenceFrequency(tuning) {
  return tuning.tuningVariable || !(tuning.tuningFrequency > 0) ? 440 : tuning.tuningFrequency;
}

// Sparse sections (1 to 3 pitch classes) and sections with a key of their own carry a reliable
// tuning; dense sections without a key do not.
export function tuningCounts(pitchClasses, sectionKey) {
  return (pitchClasses >= 1 && pitchClasses <= 3) || sectionKey !== '';
}

// ---------------------------------------------------------------------------------------------
// Chroma: tonal gate and correlation with key profiles.

export const NOTES = Object.freeze(['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']);

// By interval above the tonic: Krumhansl–Kessler probe-tone ratings, then Temperley's weights.
export const KEY_PROFILES = Object.freeze({
  Major: [
    [6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88],
    [5, 2, 3.5, 2, 4.5, 4, 2, 4.5, 2, 3.5, 1.5, 4],
  ],
  Minor: [
    [6.33, 2.68, 3.52, 5.38, 2.6, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17],
    [5, 2, 3.5, 4.5, 2, 4, 2, 4.5, 3.5, 2, 1.5, 4],
  ],
});

// The key extractor runs once with each of these profile types.
export const KEY_PROFILE_TYPES = Object.freeze(['bgate', 'krumhansl', 'temperley']);

// The library's pitch profile starts at A; the chroma starts at C.
export function chromaIndex(libraryBin) {
  return (libraryBin + 9) % 12;
}

// Sparse (one or two pitch classes) and nearly flat, noise-like chroma get no key estimate.
export function tonalGate(chroma) {
  const peak = chroma ? Math.max(...chroma) : 0;
  if (!(peak > 0)) return { pitchClasses: 0, chromaContrast: 0, tonal: false };
  const pitchClasses = chroma.filter((value) => value >= 0.2 * peak).length;
  const chromaContrast = peak / (sum(chroma) / 12);
  return { pitchClasses, chromaContrast, tonal: pitchClasses >= 3 && chromaContrast >= 1.3 };
}

export function correlation(a, b) {
  const meanA = sum(a) / a.length;
  const meanB = sum(b) / b.length;
  let products = 0;
  let squaresA = 0;
  let squaresB = 0;
  a.forEach((value, index) => {
    products += (value - meanA) * (b[index] - meanB);
    squaresA += (value - meanA) ** 2;
    squaresB += (b[index] - meanB) ** 2;
  });
  return squaresA === 0 || squaresB === 0 ? 0 : products / Math.sqrt(squaresA * squaresB);
}

// Mean correlation of the chroma with both profiles of each of the 24 keys, C Major first.
export function keyScores(chroma) {
  const scores = new Map();
  NOTES.forEach((note, tonic) => {
    for (const mode of ['Major', 'Minor']) {
      const rotated = KEY_PROFILES[mode].map((profile) => chroma.map((_, pitch) => profile[(pitch - tonic + 12) % 12]));
      scores.set(`${note} ${mode}`, sum(rotated.map((profile) => correlation(chroma, profile))) / rotated.length);
    }
  });
  return scores;
}

// ---------------------------------------------------------------------------------------------
// Key names, key summary and merge.

export const MIN_KEY_STRENGTH = 0.3;

const FLAT_ALIASES = { Db: 'C#', Eb: 'D#', Gb: 'F#', Ab: 'G#', Bb: 'A#' };

// Rewrites a leading flat tonic followed by a blank to its sharp.
export function normalizeKey(text) {
  return text.replace(/^(Db|Eb|Gb|Ab|Bb)(?= )/, (flat) => FLAT_ALIASES[flat]);
}

export function canonicalKey(value) {
  const name = typeof value === 'string' ? normalizeKey(value) : '';
  return /^[A-G]#? (Major|Minor)$/.test(name) ? name : '';
}

function estimateName(estimate) {
  if (estimate.name) return canonicalKey(estimate.name);
  const mode = { major: 'Major', minor: 'Minor' }[estimate.scale];
  return mode ? canonicalKey(`${estimate.key} ${mode}`) : '';
}

const byName = (a, b) => (a < b ? -1 : a > b ? 1 : 0);

export function summarizeKeys(estimates) {
  const positive = (value) => Number.isFinite(value) && value > 0;
  const kept = (estimates ?? [])
    .map((estimate) => ({ name: estimateName(estimate), strength: estimate.strength, weight: estimate.weight }))
    .filter((estimate) => estimate.name && positive(estimate.strength) && positive(estimate.weight));
  const votes = new Map();
  for (const estimate of kept) votes.set(estimate.name, (votes.get(estimate.name) ?? 0) + estimate.strength * estimate.weight);
  const ranking = [...votes.keys()].sort((a, b) => votes.get(b) - votes.get(a) || byName(a, b));
  const candidate = ranking[0] ?? '';
  const support = kept.filter((estimate) => estimate.name === candidate);
  const allWeight = sum(kept.map((estimate) => estimate.weight));
  const supportWeight = sum(support.map((estimate) => estimate.weight));
  const agreement = allWeight > 0 ? supportWeight / allWeight : 0;
  const strength = supportWeight > 0 ? sum(support.map((estimate) => estimate.strength * estimate.weight)) / supportWeight : 0;
  const first = votes.get(candidate) ?? 0;
  const margin = first > 0 ? (first - (votes.get(ranking[1]) ?? 0)) / first : 0;
  // A weak but credible candidate is still reported (flagged as ambiguous); only practically
  // absent tonal evidence leaves the key empty.
  const key = candidate && strength >= MIN_KEY_STRENGTH ? candidate : '';
  return {
    key,
    keyCandidate: candidate,
    keyAgreement: agreement,
    keyStrength: strength,
    keyMargin: margin,
    keyAmbiguous: !candidate || agreement < 0.5 || strength < 0.5 || margin < 0.1,
    alternatives: ranking.filter((name) => name !== key).slice(0, 3),
  };
}

// The track's key from all sections' estimates, widened by the accumulated correlation scores.
export function trackKeySummary(estimates, segmentKeys, scores) {
  const summary = summarizeKeys(estimates);
  const byScore = [...scores.entries()].sort((a, b) => b[1] - a[1]).map(([name]) => name);
  return {
    ...summary,
    alternatives: unique([...summary.alternatives, ...byScore])
      .filter((name) => name !== summary.key)
      .slice(0, 3),
    keyVariable: new Set(segmentKeys.filter(Boolean)).size > 1,
  };
}

function keyCheck(secondary) {
  if (secondary === undefined || secondary === null) return { status: 'unavailable', key: '' };
  if (typeof secondary === 'string') return secondary ? { status: 'ok', key: secondary } : { status: 'unknown', key: '' };
  return secondary;
}

// Joins the worker's result with the independent key cross-check, which confirms or contradicts
// the key and may add one alternative, but never replaces it.
export function mergeKeyAnalysis(primary, secondary) {
  const check = keyCheck(secondary);
  const key = canonicalKey(primary.key);
  const extra = canonicalKey(check.key);
  const candidate = canonicalKey(primary.keyCandidate) || key;
  return {
    ...primary,
    key,
    essentiaKey: candidate,
    keyFinderKey: extra,
    keyFinderStatus: check.status,
    keyFinderError: check.status === 'error' ? String(check.error ?? '') : '',
    keyConsensus: key !== '' && key === extra,
    keyConflict: candidate !== '' && extra !== '' && candidate !== extra,
    alternatives: unique([...(primary.alternatives ?? []), extra].map(canonicalKey))
      .filter((name) => name && name !== key)
      .slice(0, 3),
  };
}

// ---------------------------------------------------------------------------------------------
// Key evidence and tuning display. Heuristics for a quick decision, not probabilities: stability
// over the song, agreement, strength, margin and the independent cross-check together.

export const NO_KEY_STATUS = 'Tonart nicht eindeutig';

// The rating tiers of key and tempo, best first: status text and the score range [lo, hi].
export const RATING_TIERS = Object.freeze({
  very: Object.freeze({ status: 'Sehr sicher ✓', lo: 85, hi: 100 }),
  secure: Object.freeze({ status: 'Sicher erkannt', lo: 65, hi: 84 }),
  good: Object.freeze({ status: 'Gute Übereinstimmung', lo: 45, hi: 64 }),
  check: Object.freeze({ status: 'Bitte kurz prüfen', lo: 15, hi: 44 }),
});

// A margin of 0.35 already counts as a clear lead.
const FULL_MARGIN = 0.35;
const TUNING_TOLERANCE_CENTS = 10;

export function clamp01(value) {
  if (typeof value !== 'number' || !Number.isFinite(value)) return 0;
  return Math.min(1, Math.max(0, value));
}

// A score inside the range [lo, hi] at the position x (0–1).
export function tierScore(lo, hi, x) {
  return nearest(lo + (hi - lo) * clamp01(x));
}

// How much of the song's audible time the tonal sections spend in the track's key. Without a key
// or without a usable section the overall agreement stands in.
export function sectionSupport(result) {
  const key = canonicalKey(result?.key);
  const segments = Array.isArray(result?.tonalSegments) ? result.tonalSegments : [];
  const usable = segments.filter(
    (segment) => canonicalKey(segment?.key) && Number.isFinite(segment.activeSeconds) && segment.activeSeconds > 0,
  );
  if (!key || !usable.length) return { agreement: clamp01(result?.keyAgreement), matches: 0, total: 0 };
  const matching = usable.filter((segment) => canonicalKey(segment.key) === key);
  return {
    agreement: sum(matching.map((segment) => segment.activeSeconds)) / sum(usable.map((segment) => segment.activeSeconds)),
    matches: matching.length,
    total: usable.length,
  };
}

function keyTier({ A, S, M, P, C, conflict }) {
  if (conflict) return RATING_TIERS.check;
  if (A >= 0.6 && S >= 0.6 && P >= 0.8 && ((C && M >= 0.03) || (P >= 0.9 && A >= 0.7 && M >= 0.1))) return RATING_TIERS.very;
  if (A >= 0.55 && S >= 0.55 && P >= 0.7 && (C || M >= 0.08)) return RATING_TIERS.secure;
  if (A >= 0.5 && S >= 0.5 && P >= 0.55) return RATING_TIERS.good;
  return RATING_TIERS.check;
}

export function keyEvidence(result) {
  if (!result?.key) return { status: NO_KEY_STATUS, score: null, sectionAgreement: 0 };
  const support = sectionSupport(result);
  const evidence = {
    A: clamp01(result.keyAgreement),
    S: clamp01(result.keyStrength),
    M: clamp01(result.keyMargin),
    P: support.agreement,
    C: Boolean(result.keyConsensus),
    conflict: Boolean(result.keyConflict),
  };
  const { A, S, M, P, C, conflict } = evidence;
  const quality = clamp01(0.4 * P + 0.25 * A + 0.2 * S + 0.15 * clamp01(M / FULL_MARGIN) + (C ? 0.08 : 0) - (conflict ? 0.3 : 0));
  const tier = keyTier(evidence);
  return {
    status: tier.status,
    score: tierScore(tier.lo, tier.hi, quality),
    sectionAgreement: P,
    sectionMatches: support.matches,
    sectionCount: support.total,
  };
}

export function keyEvidenceStatus(result) {
  return keyEvidence(result).status;
}

export function keyEvidenceScore(result) {
  return keyEvidence(result).score;
}

// The tuning as shown: 440 within 10 cents of it, else the whole Hz; 0 for no measurement.
export function practicalTuning(frequency) {
  if (typeof frequency !== 'number' || !Number.isFinite(frequency) || frequency <= 0) return 0;
  return Math.abs(cents(frequency)) <= TUNING_TOLERANCE_CENTS + 1e-9 ? 440 : nearest(frequency);
}
