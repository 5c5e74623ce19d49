// The intake and decoding tests look at tracks, or decode them themselves, while the page's
// processing queue would take and prepare the same tracks. `holdQueue` (a page function)
// parks the queue for the rest of the page's life: it drops one file whose contents are
// never read, so the queue waits at that file's decoding for good, then takes that track out
// of the list again. Tracks added afterwards stay queued. The queue asks for the file's
// contents within the drop's own dispatch, which is why the reader can be put back at once.
export function holdQueue() {
  return import('./app.js').then((app) => {
    const read = Blob.prototype.arrayBuffer;
    Blob.prototype.arrayBuffer = () => new Promise(() => {});
    try {
      const transfer = new DataTransfer();
      transfer.items.add(new File([], 'held.wav'));
      document.getElementById('dropzone').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    } finally {
      Blob.prototype.arrayBuffer = read;
    }
    const held = app.tracks.findIndex((track) => track.file.name === 'held.wav');
    if (app.tracks[held]?.status !== 'decoding') throw new Error('the queue did not start on the held file');
    app.tracks.splice(held, 1);
    app.render();
  });
}
