// The export headroom as the page offers it, without DOM: the three choices, their status
// text, and the Worker wrapper that hands the choice to export workers only.
export const HEADROOM_CHOICES_DB = Object.freeze([0, -6, -8]);
export const UNCHANGED_STATUS = 'Unverändert';

// The file export-worker.js at the start or after a slash, followed by a query or the end.
export const EXPORT_WORKER_ADDRESS = /(?:^|\/)export-worker\.js(?:\?|$)/;

// Anything but 0, −6 or −8 counts as 0.
export function headroomSetting(value) {
  const decibels = Number(value);
  return HEADROOM_CHOICES_DB.includes(decibels) ? decibels : 0;
}

export function headroomStatus(decibels) {
  return decibels === 0 ? UNCHANGED_STATUS : `Peak max. \u2212${-decibels} dBFS · nur Absenkung`;
}

// A request object goes out as a shallow copy carrying the headroom; lists and plain values
// pass unchanged.
export function withHeadroom(message, decibels) {
  if (typeof message !== 'object' || message === null || Array.isArray(message)) return message;
  return { ...message, headroomDb: decibels };
}

// A stand-in for the Worker constructor: it makes the real worker with the same arguments
// (also for subclasses) and gives an export worker a postMessage that adds the headroom read
// at the moment of posting. The prototype is the real one, so instance tests still hold.
export function headroomWorker(RealWorker, currentHeadroom) {
  function Worker(...args) {
    const worker = Reflect.construct(RealWorker, args, new.target ?? Worker);
    if (EXPORT_WORKER_ADDRESS.test(String(args[0]))) {
      const post = worker.postMessage;
      worker.postMessage = function postWithHeadroom(message, ...rest) {
        return post.call(this, withHeadroom(message, currentHeadroom()), ...rest);
      };
    }
    return worker;
  }
  Worker.prototype = RealWorker.prototype;
  return Worker;
}
