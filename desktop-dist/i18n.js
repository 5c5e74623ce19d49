// The translation layer. Every module writes German into the page; this module, first of
// all, decides the page language once and, in English mode, rewrites every text node and
// the translated attributes to English, now and after every later change of the page.
import { EN, EN_PATTERNS } from './i18n-english.js';

export const SUPPORTED_LANGUAGES = new Set(['de', 'en']);
export const TRANSLATED_ATTRIBUTES = ['title', 'aria-label', 'content', 'placeholder'];
const LOCALES = { de: 'de-DE', en: 'en-US' };

// Elements that show a name the user chose (a file name) keep it as it is.
export const USER_NAME_SELECTOR = '[translate="no"], #track-name, .track strong';

// The composite steps split and recombine a text many ways; the page's own texts are all
// far shorter than this, and a longer one (a licence text in the About box) is not theirs
// to piece together: splitting it would hold up the page for seconds.
const COMPOSITE_LIMIT = 2000;
const PROGRESS_SUFFIX = ' …';
const PART_SEPARATOR = ' · ';
const SENTENCE_BREAK = /(?<=[.!?])\s+/;
const SENTENCE_END = /[.!?…]$/;

const ELEMENT_NODE = 1;
const TEXT_NODE = 3;
const DOCUMENT_NODE = 9;
const SHOW_TEXT = 4;

// German when the page address asks for it ("?lang=de"), otherwise when the first of the
// preferred languages is German; English in every other case.
export function detectLanguage({ search = '', languages = [] } = {}) {
  const requested = new URLSearchParams(search).get('lang');
  if (SUPPORTED_LANGUAGES.has(requested)) return requested;
  const first = String(languages[0] ?? '').toLowerCase().split(/[-_]/)[0];
  return first === 'de' ? 'de' : 'en';
}

export function runtimeLanguage() {
  if (typeof window === 'undefined') return 'en';
  const languages = navigator.languages?.length ? navigator.languages : [navigator.language];
  return detectLanguage({ search: window.location.search, languages });
}

// An exact entry, else the first pattern rule that fits and changes the text.
function translateKnown(text) {
  const exact = EN.get(text);
  if (exact !== undefined) return exact;
  for (const rule of EN_PATTERNS) {
    const match = text.match(rule.expression);
    if (!match) continue;
    const english = rule.english(match, translateText);
    if (english !== text) return english;
  }
  return text;
}

function withProgressSuffix(text) {
  if (!text.endsWith(PROGRESS_SUFFIX)) return text;
  const head = text.slice(0, -PROGRESS_SUFFIX.length);
  const english = translateText(head);
  return english === head ? text : english + PROGRESS_SUFFIX;
}

function partByPart(text) {
  if (!text.includes(PART_SEPARATOR)) return text;
  const parts = text.split(PART_SEPARATOR);
  const english = parts.map((part) => translateText(part));
  return english.some((part, index) => part !== parts[index]) ? english.join(PART_SEPARATOR) : text;
}

// The word counts of the entries by their first word, longest first.
const ENTRY_WORD_COUNTS = new Map();
for (const key of EN.keys()) {
  const words = key.split(' ');
  ENTRY_WORD_COUNTS.set(words[0], [...(ENTRY_WORD_COUNTS.get(words[0]) ?? []), words.length].sort((a, b) => b - a));
}

// Whole texts that a writer ran together with a single blank, the first without a full
// stop ("Tonart nicht eindeutig BPM prüfen"): split at blanks into exact entries only, and
// give each its own English sentence. Null unless the whole sentence is covered.
function runTogetherTexts(sentence) {
  const words = sentence.split(' ');
  const covers = new Map();
  function cover(start) {
    if (start === words.length) return [];
    if (covers.has(start)) return covers.get(start);
    let found = null;
    for (const count of ENTRY_WORD_COUNTS.get(words[start]) ?? []) {
      const english = start + count <= words.length ? EN.get(words.slice(start, start + count).join(' ')) : undefined;
      const rest = english === undefined ? null : cover(start + count);
      if (rest) {
        found = [english, ...rest];
        break;
      }
    }
    covers.set(start, found);
    return found;
  }
  const pieces = cover(0);
  if (!pieces || pieces.length < 2) return null;
  return pieces.map((piece) => (SENTENCE_END.test(piece) ? piece : `${piece}.`)).join(' ');
}

// The longest run of sentences from start that is known as a whole, else the sentence at
// start made of run-together texts; null when neither.
function knownRun(sentences, start) {
  for (let end = sentences.length; end > start; end -= 1) {
    const run = sentences.slice(start, end).join(' ');
    const english = translateKnown(run);
    if (english !== run) return { english, end };
  }
  const english = runTogetherTexts(sentences[start]);
  return english === null ? null : { english, end: start + 1 };
}

function sentenceBySentence(text) {
  const sentences = text.split(SENTENCE_BREAK);
  const output = [];
  let changed = false;
  for (let start = 0; start < sentences.length; ) {
    const run = knownRun(sentences, start);
    changed ||= run !== null;
    output.push(run ? run.english : sentences[start]);
    start = run ? run.end : start + 1;
  }
  return changed ? output.join(' ') : text;
}

// "<label>: <message>", the label being the shortest that is followed by ": ".
function labelAndMessage(text) {
  const at = text.indexOf(': ', 1);
  if (at < 0) return text;
  const message = text.slice(at + 2);
  const english = translateText(message);
  return english === message ? text : `${text.slice(0, at)}: ${english}`;
}

function translateComposite(text) {
  if (text.length > COMPOSITE_LIMIT) return text;
  for (const step of [withProgressSuffix, partByPart, sentenceBySentence, labelAndMessage]) {
    const english = step(text);
    if (english !== text) return english;
  }
  return text;
}

export function translateText(value, language = 'en') {
  if (language !== 'en' || typeof value !== 'string' || value === '') return value;
  const [, lead, core, trail] = value.match(/^(\s*)([\s\S]*?)(\s*)$/);
  if (!core) return value;
  let english = translateKnown(core);
  if (english === core) english = translateComposite(core);
  return english === core ? value : lead + english + trail;
}

function isUserName(element) {
  return Boolean(element?.closest(USER_NAME_SELECTOR));
}

function translateTextNode(node) {
  if (isUserName(node.parentElement)) return;
  const english = translateText(node.nodeValue);
  if (english !== node.nodeValue) node.nodeValue = english;
}

function translateAttributes(element) {
  if (isUserName(element)) return;
  for (const name of TRANSLATED_ATTRIBUTES) {
    const value = element.getAttribute(name);
    if (value === null) continue;
    const english = translateText(value);
    if (english !== value) element.setAttribute(name, english);
  }
}

export function applyTranslations(root, language = 'en') {
  if (language !== 'en' || !root) return;
  if (root.nodeType === TEXT_NODE) {
    translateTextNode(root);
    return;
  }
  if (root.nodeType !== ELEMENT_NODE && root.nodeType !== DOCUMENT_NODE) return;
  if (root.nodeType === ELEMENT_NODE) translateAttributes(root);
  const document = root.ownerDocument ?? root;
  const texts = [];
  const walker = document.createTreeWalker(root, SHOW_TEXT);
  while (walker.nextNode()) texts.push(walker.currentNode);
  for (const text of texts) translateTextNode(text);
  for (const element of root.querySelectorAll('*')) translateAttributes(element);
}

// Every later change is translated as a microtask after the script that made it, before
// the page is painted. The layer's own writes come back once and change nothing more.
function observeChanges(root) {
  const observer = new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'childList') record.addedNodes.forEach((node) => applyTranslations(node));
      else applyTranslations(record.target);
    }
  });
  observer.observe(root, {
    subtree: true,
    childList: true,
    characterData: true,
    attributes: true,
    attributeFilter: TRANSLATED_ATTRIBUTES,
  });
}

function start() {
  const language = runtimeLanguage();
  document.documentElement.lang = language;
  window.brvI18n = Object.freeze({
    language,
    locale: LOCALES[language],
    translateText: (value) => translateText(value, language),
    apply: (root) => applyTranslations(root, language),
  });
  if (language !== 'en') return;
  applyTranslations(document);
  observeChanges(document.documentElement);
}

if (typeof window !== 'undefined' && typeof document !== 'undefined') start();
