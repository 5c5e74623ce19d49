// A promise that is given up after `ms`: it then rejects with `message`, and a later answer
// of the one given up is not looked at.
export function withinLimit(promise, ms, message) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(message)), ms);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}
