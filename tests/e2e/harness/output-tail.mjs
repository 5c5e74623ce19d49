// Keeps the last part of a child's output, to put into the error when the child misbehaves.
export function collectOutput(child, limit = 64 * 1024) {
  let text = '';
  const keep = (chunk) => {
    text = (text + chunk).slice(-limit);
  };
  child.stdout?.setEncoding('utf8').on('data', keep);
  child.stderr?.setEncoding('utf8').on('data', keep);
  return () => text;
}
