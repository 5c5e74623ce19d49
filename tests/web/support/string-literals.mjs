// The string and template literals of a script, in source order, with their escapes
// resolved; a template's placeholders stand as PLACEHOLDER, and the literals inside a
// placeholder are found too. Comments and regular expression literals are passed over.
// As much of JavaScript as the page's own modules use: a "/" after a value (a name, a
// number, a literal, ")" or "]") divides, anywhere else it starts a regular expression.
export const PLACEHOLDER = '\u0000';

const KEYWORDS_BEFORE_VALUE = new Set(['return', 'typeof', 'case', 'do', 'else', 'in', 'of', 'new', 'delete', 'void', 'throw', 'yield', 'await', 'instanceof']);
const SIMPLE_ESCAPES = { n: '\n', t: '\t', r: '\r', b: '\b', f: '\f', v: '\v', 0: '\0' };

export function stringLiterals(source) {
  const found = [];
  let at = 0;
  // The last token before `at`: a word, a one-character punctuator, or "value" for a literal.
  let previous = '';

  function endOf(mark, from) {
    const end = source.indexOf(mark, from);
    return end < 0 ? source.length : end;
  }

  function escape() {
    const next = source[at + 1];
    at += 2;
    if (next in SIMPLE_ESCAPES) return SIMPLE_ESCAPES[next];
    if (next === '\n') return '';
    if (next === 'x') {
      at += 2;
      return String.fromCharCode(parseInt(source.slice(at - 2, at), 16));
    }
    if (next === 'u') {
      const braced = source[at] === '{';
      const end = braced ? source.indexOf('}', at) : at + 4;
      const code = parseInt(source.slice(braced ? at + 1 : at, end), 16);
      at = braced ? end + 1 : end;
      return String.fromCodePoint(code);
    }
    return next;
  }

  function quoted(quote) {
    let text = '';
    at += 1;
    while (at < source.length && source[at] !== quote) text += source[at] === '\\' ? escape() : source[at++];
    at += 1;
    return text;
  }

  function template() {
    let text = '';
    at += 1;
    while (at < source.length && source[at] !== '`') {
      if (source[at] === '\\') {
        text += escape();
      } else if (source.startsWith('${', at)) {
        at += 2;
        text += PLACEHOLDER;
        scan(true);
      } else {
        text += source[at++];
      }
    }
    at += 1;
    return text;
  }

  function skipRegularExpression() {
    let inClass = false;
    for (at += 1; at < source.length && source[at] !== '\n'; at++) {
      const c = source[at];
      if (c === '\\') at += 1;
      else if (c === '[') inClass = true;
      else if (c === ']') inClass = false;
      else if (c === '/' && !inClass) break;
    }
    at += 1;
    while (/\w/.test(source[at] ?? '')) at += 1;
  }

  function regularExpressionMayStart() {
    if (previous === '' || KEYWORDS_BEFORE_VALUE.has(previous)) return true;
    return previous.length === 1 && !/[\w$)\]}]/.test(previous);
  }

  // Up to the end, or past the "}" that closes a placeholder.
  function scan(placeholder) {
    let depth = 0;
    while (at < source.length) {
      const c = source[at];
      if (source.startsWith('//', at)) {
        at = endOf('\n', at);
      } else if (source.startsWith('/*', at)) {
        at = endOf('*/', at + 2) + 2;
      } else if (c === '"' || c === "'") {
        found.push(quoted(c));
        previous = 'value';
      } else if (c === '`') {
        found.push(template());
        previous = 'value';
      } else if (c === '/' && regularExpressionMayStart()) {
        skipRegularExpression();
        previous = 'value';
      } else if (/\s/.test(c)) {
        at += 1;
      } else if (/[\w$]/.test(c)) {
        const word = /^[\w$]+/.exec(source.slice(at, at + 64))[0];
        at += word.length;
        previous = word;
      } else {
        at += 1;
        previous = c;
        if (c === '{') depth += 1;
        if (c === '}' && depth-- === 0 && placeholder) return;
      }
    }
  }

  scan(false);
  return found;
}
