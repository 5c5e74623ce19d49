// In the desktop window an export's download link saves nothing: this module takes over
// scripted clicks on "blob:" download anchors, asks the host for a location in the native
// save dialog and has the host write the bytes there. Once per page load it also asks the
// host for an update check. In an ordinary browser (no page bridge) it does nothing.
//
// Saves run one at a time: the host remembers one chosen path for all of them, so a second
// export waits for the first one's dialog and write. Its Blob is taken at once, though,
// since the export action revokes the address later. The success text is this module's:
// it appears only once the file is written. A taken-over click() answers the save's
// promise, so that the export action can tell that the save is under way here. A name
// that ends neither in .wav nor in .zip is refused by the host with its own text.
//
// The bytes go to the host straight from the export's Blob, part by part, so that a large
// export is never held whole in the page: the module keeps the Blob behind each object
// address the page makes (an address not yet revoked keeps its Blob alive anyway).

import { toastOn, userName } from './toast.js';

// The fixed texts of write_pending_export, which answers in English only.
const GERMAN_HOST_TEXTS = new Map([
  ['Expected raw export bytes.', 'Rohe Exportdaten wurden erwartet.'],
  ['Could not lock export path state.', 'Exportpfad konnte nicht gesperrt werden.'],
  ['No export path selected.', 'Kein Exportpfad ausgewählt.'],
]);

// The page bridge's invoke function, or null outside the desktop window.
export function shellInvoke(page) {
  const invoke = page.__BRV_SHELL__?.invoke;
  return typeof invoke === 'function' ? invoke : null;
}

function extensionOf(name) {
  return name.slice(name.lastIndexOf('.') + 1).toLowerCase();
}

// page: the window (or a fake of it in tests): brvI18n, document, fetch, console and the timers.
export function createNativeSave(invoke, page) {
  let lastSave = Promise.resolve();
  const blobs = new Map();

  function language() {
    return page.brvI18n?.language === 'de' ? 'de' : 'en';
  }

  function localized(german, english) {
    return language() === 'de' ? german : english;
  }

  function nativeError(error) {
    const value = error?.message ? error.message : String(error);
    if (language() !== 'de') return value;
    return GERMAN_HOST_TEXTS.get(value) ?? value;
  }

  function toast(message) {
    toastOn(page, message);
  }

  // The export's Blob: the one behind the address when the page made it, else fetched
  // (an address made elsewhere). Settles as data, so that a failed read waits for its turn
  // like any other outcome.
  async function readExport(href) {
    if (blobs.has(href)) return { blob: blobs.get(href) };
    try {
      const response = await page.fetch(href);
      if (!response.ok) {
        throw new Error(localized(
          `Exportdaten konnten nicht gelesen werden (${response.status}).`,
          `Could not read export data (${response.status}).`,
        ));
      }
      return { blob: await response.blob() };
    } catch (error) {
      return { error };
    }
  }

  async function save(name, extension, reading) {
    try {
      const read = await reading;
      if (read.error) throw read.error;
      const chosen = await invoke('choose_export_path', { defaultName: name, extension, language: language() });
      if (!chosen) {
        toast(localized('Export abgebrochen.', 'Export canceled.'));
        return;
      }
      await invoke('write_pending_export', read.blob);
      toast(extension === 'zip'
        ? localized('ZIP exportiert.', 'ZIP exported.')
        : [localized('WAV exportiert: ', 'WAV exported: '), userName(name)]);
    } catch (error) {
      page.console.error('Native export failed', error);
      toast(`${localized('Export fehlgeschlagen: ', 'Export failed: ')}${nativeError(error)}`);
    }
  }

  // Answers a promise that settles when the save has ended (saved, cancelled or failed);
  // it never rejects.
  function saveDownload(anchor) {
    const name = anchor.download;
    const href = String(anchor.href);
    if (!name || !href.startsWith('blob:')) return Promise.resolve();
    const reading = readExport(href);
    const run = lastSave.then(() => save(name, extensionOf(name), reading));
    lastSave = run;
    return run;
  }

  function checkForUpdate() {
    invoke('check_for_update', { language: language() }).catch((error) => page.console.warn('Update check failed', error));
  }

  function rememberObjectUrls(urlApi) {
    const { createObjectURL, revokeObjectURL } = urlApi;
    urlApi.createObjectURL = (object) => {
      const address = createObjectURL.call(urlApi, object);
      if (object instanceof Blob) blobs.set(address, object);
      return address;
    };
    urlApi.revokeObjectURL = (address) => {
      blobs.delete(String(address));
      return revokeObjectURL.call(urlApi, address);
    };
  }

  // Only scripted click() calls pass through here; the user's own clicks on links do not.
  function takeOverDownloads(anchorPrototype) {
    const originalClick = anchorPrototype.click;
    anchorPrototype.click = function click(...args) {
      if (this.download && String(this.href).startsWith('blob:')) return saveDownload(this);
      return originalClick.apply(this, args);
    };
  }

  return { language, localized, nativeError, toast, saveDownload, checkForUpdate, rememberObjectUrls, takeOverDownloads };
}

const invoke = globalThis.window ? shellInvoke(window) : null;
if (invoke) {
  const nativeSave = createNativeSave(invoke, window);
  nativeSave.checkForUpdate();
  nativeSave.rememberObjectUrls(URL);
  nativeSave.takeOverDownloads(HTMLAnchorElement.prototype);
}
