// The page skeleton that every module relies on, as [selector, text, attributes]:
// the selector names the element's place, tag and classes and must match exactly one
// element; text is its whitespace-collapsed text (icon ligatures included; null: not
// checked); every attribute must have the given value (true: present, without value).
const icon = (parent, name) => [`${parent} > span.material-symbols-rounded`, name, { 'aria-hidden': 'true' }];
const range = (min, max, value) => ({ type: 'range', min, max, value, step: '1' });

const head = [
  ['html', null, { lang: 'de' }],
  ['head > meta[charset]', null, { charset: 'UTF-8' }],
  ['head > meta[name="viewport"]', null, { content: 'width=device-width, initial-scale=1' }],
  ['head > meta[name="theme-color"]', null, { content: '#101112' }],
  ['head > meta[name="description"]', null, { content: 'Brelvane Desktop — lokale Track-Vorbereitung mit BPM, Tonart, Sample 0 und 24-Bit-WAV-Export.' }],
  ['head > title', 'Brelvane — Cadrel', {}],
  ['head > link[rel="icon"]', null, { type: 'image/png', href: 'assets/fav.png' }],
  ['head > link[rel="apple-touch-icon"]', null, { href: 'assets/fav.png' }],
  ['head > link[rel="preload"]', null, { href: 'material-symbols/MaterialSymbolsRounded.woff2', as: 'font', type: 'font/woff2', crossorigin: true }],
  ['body.app-body', null, {}],
];

const header = [
  ['#app-shell > header.app-header > div.app-brand > span.brand', null, { 'aria-label': 'Brelvane' }],
  ['.app-brand > span.brand > img.brand-logo', null, { src: 'assets/brand/brv_icon.png', alt: 'Brelvane' }],
  ['.app-brand > span.app-edition', 'CADREL', {}],
  ['.app-header > div.app-header-center', 'graphic_eq BRELVANE', {}],
  icon('.app-header-center', 'graphic_eq'),
  ['.app-header > div.account-nav > button#about-button.account-link.icon-link:only-child', 'info', { type: 'button', title: 'Über & Lizenzen', 'aria-label': 'Über & Lizenzen' }],
  icon('#about-button', 'info'),
];

const sidebar = [
  ['#app-shell > main.app-main > div.workspace.app-workspace > aside.library.app-sidebar > div.library-head', 'TRACKS Session 00 0 bereit', {}],
  ['.library-head > div > span.panel-kicker', 'TRACKS', {}],
  ['.library-head > div > strong', 'Session 00', {}],
  ['.library-head strong > span#count', '00', {}],
  ['.library-head > span#ready-count', '0 bereit', {}],
  ['.app-sidebar > section#dropzone.app-dropzone', null, { 'aria-label': 'Audiodateien hinzufügen' }],
  ['#dropzone > input#files', null, { type: 'file', hidden: true, multiple: true, accept: '.mp3,.wav,.wave,.flac,.ogg,.oga,.opus,.m4a,.aac,audio/mpeg,audio/wav,audio/flac,audio/ogg,audio/mp4,audio/aac' }],
  ['#dropzone > button#choose.add-track', 'add Track hinzufügen', { type: 'button' }],
  icon('#choose', 'add'),
  ['#choose > span:not(.material-symbols-rounded)', 'Track hinzufügen', {}],
  ['#dropzone > small', 'oder Audiodatei hier ablegen', {}],
  ['.app-sidebar > div#tracks:empty', '', {}],
  ['.app-sidebar > div#library-empty', 'graphic_eq Noch keine Tracks. MP3, WAV, FLAC, OGG/OPUS, M4A oder AAC hinzufügen.', {}],
  ['#library-empty > span.material-symbols-rounded.empty-lines', 'graphic_eq', { 'aria-hidden': 'true' }],
  ['#library-empty > p', 'Noch keine Tracks.', {}],
  ['#library-empty > small', 'MP3, WAV, FLAC, OGG/OPUS, M4A oder AAC hinzufügen.', {}],
  ['.app-sidebar > button#export-all.secondary.library-export', 'Session als ZIP download', { disabled: true }],
  icon('#export-all', 'download'),
];

const emptyEditor = [
  ['.app-workspace > section.editor.app-editor > div#editor-empty', null, {}],
  ['#editor-empty > div.empty-record', 'album', {}],
  icon('.empty-record', 'album'),
  ['#editor-empty > div.eyebrow', 'BRV', {}],
  ['#editor-empty > h2', 'Track hinzufügen und loslegen.', {}],
  ['#editor-empty > p', 'BPM, Tonart und Sample 0 werden automatisch analysiert. Die Audiodatei bleibt lokal auf deinem Gerät.', {}],
  ['#editor-empty > p > br', null, {}],
  ['#editor-empty > button.secondary.empty-add', 'add Track hinzufügen', { type: 'button', onclick: true }],
  icon('.empty-add', 'add'),
];

const heading = [
  ['.app-editor > div#editor-content', null, { hidden: true }],
  ['#editor-content > div.track-heading > div > div.eyebrow', 'TRACK VORBEREITEN', {}],
  ['.track-heading > div > h2#track-name', '', {}],
  ['.track-heading > div > p#track-meta', '', {}],
  ['.track-heading > div.track-heading-actions > button#reanalyze.secondary', 'refresh Erneut analysieren', { title: 'BPM und Tonart neu ermitteln; manuelle Werte werden bei Erfolg ersetzt.' }],
  icon('#reanalyze', 'refresh'),
  ['#reanalyze > span#reanalyze-label', 'Erneut analysieren', {}],
  ['.track-heading-actions > button#remove.icon-button', 'close', { 'aria-label': 'Track entfernen', title: 'Track entfernen' }],
  icon('#remove', 'close'),
];

const cards = [
  ['#editor-content > div.analysis-cards > div:first-child > label[for="bpm"]', 'TEMPO / BPM', {}],
  ['.analysis-cards > div:first-child > div.bpm-row > input#bpm', null, { type: 'number', min: '20', max: '400', step: '0.01' }],
  ['#bpm + div.headroom-segment.bpm-factor', '½ ×2', { role: 'group', 'aria-label': 'Tempo halbieren oder verdoppeln' }],
  ['.bpm-factor > button#half', '½', { type: 'button', title: 'Halbes Tempo' }],
  ['.bpm-factor > button#double', '×2', { type: 'button', title: 'Doppeltes Tempo' }],
  ['.analysis-cards > div:first-child > div.confidence-row > small#tempo-status', '', {}],
  ['#tempo-status + div#tempo-confidence.confidence', '', { role: 'meter', 'aria-label': 'Sicherheit der BPM-Erkennung', 'aria-valuemin': '0', 'aria-valuemax': '100', hidden: true }],
  ['#tempo-confidence > span:only-child:empty', '', {}],
  ['.analysis-cards > div.key-card:last-child > label[for="key"]', 'TONART / KEY', {}],
  // Empty in the skeleton; the main module fills the key menu at start.
  ['.key-card > div.bpm-row.key-row > select#key', null, {}],
  ['#key + button#key-info.key-info', 'info', { type: 'button', 'aria-expanded': 'false', 'aria-controls': 'key-more', title: 'Nächste und harmonisch passende Tonarten', hidden: true }],
  icon('#key-info', 'info'),
  ['#key-info + div.headroom-segment.bpm-factor', '♯ ♭', { role: 'group', 'aria-label': 'Tonart mit Kreuz oder b anzeigen' }],
  ['.key-row .bpm-factor > button#key-sharp', '♯', { type: 'button', 'aria-pressed': 'true', title: 'Tonart mit ♯ anzeigen (C#, F#, …)' }],
  ['.key-row .bpm-factor > button#key-flat', '♭', { type: 'button', 'aria-pressed': 'false', title: 'Tonart mit ♭ anzeigen (Db, Gb, …)' }],
  ['.key-card > div.confidence-row > small#key-status', '', {}],
  ['#key-status + div#key-confidence.confidence', '', { role: 'meter', 'aria-label': 'Sicherheit der Tonart-Erkennung', 'aria-valuemin': '0', 'aria-valuemax': '100', hidden: true }],
  ['#key-confidence > span:only-child:empty', '', {}],
  ['#key-confidence + small#key-tuning.key-tuning', '', { title: 'Gemessene Stimmung, Referenz 440 Hz', hidden: true }],
  ['.key-card > div#key-more.key-more', 'Nah Harmonisch', { hidden: true }],
  ['#key-more > div#key-next-group.key-group', 'Nah', {}],
  ['#key-next-group > small', 'Nah', {}],
  ['#key-next-group > span#key-next', '', {}],
  ['#key-more > div#key-harmonic-group.key-group', 'Harmonisch', {}],
  ['#key-harmonic-group > small', 'Harmonisch', {}],
  ['#key-harmonic-group > span#key-harmonic', '', {}],
  ['#editor-content > div#analysis-note.analysis-note', '', {}],
];

const wave = [
  ['#editor-content > div.wave-header > h3', 'Startpunkt & Grid', {}],
  ['.wave-header > div.wave-tools', '1×', { role: 'group', 'aria-label': 'Horizontaler Wellenform-Zoom' }],
  ['.wave-tools > label.wave-zoom-control', '1×', { for: 'wave-zoom', title: 'Horizontaler Zoom · Doppelklick setzt auf 1×' }],
  ['.wave-zoom-control > input#wave-zoom', null, { ...range('0', '100', '0'), 'aria-label': 'Horizontal in die Wellenform hineinzoomen; Doppelklick setzt auf 1×' }],
  ['.wave-zoom-control > output#wave-zoom-value', '1×', { for: 'wave-zoom' }],
  ['#editor-content > div.wave-stage > div.wave-wrap > canvas#wave', null, { 'aria-label': 'Wellenform. Ohne Loop den Startpunkt setzen; mit aktivem Loop den 4- oder 8-Takt-Bereich auf jedem Beat des Sample-0-Grids verschieben.' }],
  ['.wave-wrap > div.wave-legend > span#wave-start', '0:00', {}],
  ['.wave-legend > span#wave-end', '0:00', {}],
  ['.wave-stage > label.wave-gain-control', '1×', { for: 'wave-gain', title: 'Wellenformhöhe · Doppelklick setzt auf 1×' }],
  ['.wave-gain-control > input#wave-gain', null, { ...range('1', '32', '1'), 'aria-label': 'Wellenform vertikal vergrößern; Doppelklick setzt auf 1×' }],
  ['.wave-gain-control > output#wave-gain-value', '1×', { for: 'wave-gain' }],
];

const transport = [
  ['#editor-content > div.transport > button#play.play-button', 'play_arrow', { 'aria-label': 'Ab Schnitt abspielen' }],
  icon('#play', 'play_arrow'),
  ['.transport > button#loop-toggle.transport-toggle', 'repeat Loop', { type: 'button', 'aria-pressed': 'false', title: 'Loop aktivieren; in der Wellenform verschieben und auf Beat 1 / 2 / 3 / 4 des Sample-0-Grids einrasten' }],
  icon('#loop-toggle', 'repeat'),
  ['.transport > div.loop-size', '4T 8T', { role: 'group', 'aria-label': 'Loop-Länge' }],
  ['.loop-size > button#loop-4.active', '4T', { type: 'button', 'aria-pressed': 'true', title: '4 Takte / 16 Beats' }],
  ['.loop-size > button#loop-8:not(.active)', '8T', { type: 'button', 'aria-pressed': 'false', title: '8 Takte / 32 Beats' }],
  ['.transport > button#metronome.play-button.transport-icon.metronome-toggle', 'music_note', { type: 'button', 'aria-pressed': 'false', 'aria-label': 'Metronom', title: 'Metronom zum aktuellen BPM-Wert' }],
  icon('#metronome', 'music_note'),
  ['.transport > div#transport-mix.transport-mix-group', 'Audio 40% Klick 60%', { hidden: true }],
  ['#transport-mix > label.transport-mix:first-child', 'Audio 40%', { for: 'audio-volume', title: 'Doppelklick setzt auf 40 %' }],
  ['label[for="audio-volume"] > span', 'Audio', {}],
  ['label[for="audio-volume"] > input#audio-volume', null, { ...range('0', '100', '40'), 'aria-label': 'Audio-Lautstärke; Doppelklick setzt auf 40 %' }],
  ['label[for="audio-volume"] > output#audio-volume-value', '40%', {}],
  ['#transport-mix > label.transport-mix:last-child', 'Klick 60%', { for: 'metronome-volume', title: 'Doppelklick setzt auf 60 %' }],
  ['label[for="metronome-volume"] > span', 'Klick', {}],
  ['label[for="metronome-volume"] > input#metronome-volume', null, { ...range('0', '100', '60'), 'aria-label': 'Metronom-Lautstärke; Doppelklick setzt auf 60 %' }],
  ['label[for="metronome-volume"] > output#metronome-volume-value', '60%', {}],
  ['.transport > div.transport-status > span#loop-info', 'Loop aus', {}],
  ['.transport-status > span#trim-info', '', {}],
];

const trim = [
  ['#editor-content > div.trim-controls > div:first-child > label[for="sample"]', 'START BEI SAMPLE', {}],
  ['.trim-controls > div:first-child > div.sample-row > button#minus', 'remove', { 'aria-label': 'Ein Sample zurück' }],
  icon('#minus', 'remove'),
  ['#minus + input#sample', null, { type: 'number', min: '0', step: '1' }],
  ['#sample + button#plus', 'add', { 'aria-label': 'Ein Sample vor' }],
  icon('#plus', 'add'),
  ['.trim-controls > div:nth-child(2) > label[for="threshold"]', 'THRESHOLD', {}],
  ['.trim-controls > div:nth-child(2) > select#threshold', '−72 dB · empfindlich −60 dB · normal −48 dB · strikt', {}],
  ['#threshold > option:nth-child(1)[value="-72"]:not([selected])', '−72 dB · empfindlich', {}],
  ['#threshold > option:nth-child(2)[value="-60"]', '−60 dB · normal', { selected: true }],
  ['#threshold > option:nth-child(3)[value="-48"]:not([selected])', '−48 dB · strikt', {}],
  ['.trim-controls > button#auto-trim.secondary:last-child', 'SETZ SAMPLE 0', {}],
  ['#editor-content > p.hint', 'Loop-Länge: 4 Takte / 16 Beats oder 8 Takte / 32 Beats. Sample 0 bleibt der feste Grid-Anker für Metronom, Loop und Export. Beim Verschieben rastet der Loop auf jedem Beat ein. Mit dem Zoom-Slider kannst du bis auf wenige Millisekunden an die Wellenform heranzoomen.', {}],
];

const exportPanel = [
  ['#editor-content > div.export-panel > div.export-info > span.eyebrow', 'EXPORT · WAV / 24 BIT', {}],
  ['.export-info > p#filename', '', {}],
  ['.export-panel > div.export-actions > div.headroom-control > span.headroom-label', 'HEADROOM', {}],
  ['.headroom-control > div.headroom-segment', 'OFF −6 dB −8 dB', { role: 'group', 'aria-label': 'Optionaler Export-Headroom' }],
  ['.headroom-control button.active[data-headroom-db="0"]', 'OFF', { type: 'button', 'aria-pressed': 'true', title: 'Exportpegel unverändert lassen' }],
  ['.headroom-control button:not(.active)[data-headroom-db="-6"]', '−6 dB', { type: 'button', 'aria-pressed': 'false', title: 'Nur wenn nötig auf maximal −6 dBFS absenken' }],
  ['.headroom-control button:not(.active)[data-headroom-db="-8"]', '−8 dB', { type: 'button', 'aria-pressed': 'false', title: 'Nur wenn nötig auf maximal −8 dBFS absenken' }],
  ['.headroom-control > small#headroom-status', 'Unverändert', {}],
  ['.export-actions > button#export.primary', 'WAV exportieren download', {}],
  icon('#export', 'download'),
];

const statusBar = [
  ['#app-shell > div.app-statusbar > div:first-child > span.status-led:empty', '', {}],
  ['.app-statusbar > div:first-child > span:not(.status-led)', 'LOCAL PROCESSING', {}],
  ['.app-statusbar > span:nth-child(2)', 'Audio bleibt auf deinem Gerät', {}],
  ['.app-statusbar > span.status-version', 'BRV 1.1.0', {}],
];

const aboutAndToast = [
  ['body > div#about-modal.desktop-modal', null, { hidden: true }],
  ['#about-modal > div.desktop-modal-card > div.desktop-modal-head > div > div.eyebrow', 'BRELVANE', {}],
  ['.desktop-modal-head > div > h2', 'Über & Lizenzen', {}],
  ['.desktop-modal-head > button#about-close.icon-button', 'close', { type: 'button', 'aria-label': 'Über schließen' }],
  ['#about-close > span.material-symbols-rounded:not([aria-hidden])', 'close', {}],
  ['.desktop-modal-card > p:nth-of-type(1)', 'BRV verarbeitet deine Audiodateien vollständig lokal.', {}],
  ['.desktop-modal-card > p:nth-of-type(2)', 'Analyse: Essentia.js (AGPL-3.0) und der eigene Tonart-Gegencheck von Brelvane (AGPL-3.0). ZIP: fflate (MIT). Metadaten: music-metadata (MIT).', {}],
  ['.desktop-modal-card > div.desktop-license-links > a:nth-child(1)', 'Essentia-Lizenz', { href: 'vendor/ESSENTIA-LICENSE.txt', target: '_blank' }],
  ['.desktop-license-links > a:nth-child(2)', 'KeyFinder-Lizenz', { href: 'vendor/KEYFINDER-LICENSE.txt', target: '_blank' }],
  ['.desktop-license-links > a:nth-child(3)', 'fflate-Lizenz', { href: 'vendor/FFLATE-LICENSE.txt', target: '_blank' }],
  ['.desktop-license-links > a:nth-child(4):last-child', 'Metadata-Lizenzen', { href: 'vendor/METADATA-LICENSES.txt', target: '_blank' }],
  ['body > div#toast:empty', '', { role: 'status', 'aria-live': 'polite' }],
];

export const elementContract = [
  ...head,
  ...header,
  ...sidebar,
  ...emptyEditor,
  ...heading,
  ...cards,
  ...wave,
  ...transport,
  ...trim,
  ...exportPanel,
  ...statusBar,
  ...aboutAndToast,
];

// Split buttons built later move each export button's first text node into a label.
export const firstTextNodes = { export: 'WAV exportieren ', 'export-all': 'Session als ZIP ' };

export const styleSheets = [
  'material-symbols/symbols.css',
  'style.css',
  'transport.css',
  'desktop.css',
  'native.css',
  'loop-previews.css',
  'brv-export-profiles.css',
];

// The page's modules in their load order; the others join the page as they are written.
export const moduleScripts = [
  'i18n.js',
  'about-box.js',
  'headroom.js',
  'native-save.js',
  'app.js',
  'key-confidence-ui.js',
  'brv-export-profiles.js',
  'musical-length.js',
  'ui-controls.js',
  'wave-gestures.js',
];
