// The metadata probe logs through the `debug` package; in the page its output would go
// nowhere useful, so the bundle gets this silent stand-in.
export default function createDebug() {
  const log = () => {};
  log.enabled = false;
  log.extend = () => log;
  return log;
}
