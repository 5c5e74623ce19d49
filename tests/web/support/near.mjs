import assert from 'node:assert/strict';

// Asserts that a measured number lies within tolerance of the expected one.
export const near = (actual, expected, tolerance, what) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not within ${tolerance} of ${expected}`);
