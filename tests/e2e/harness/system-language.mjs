// The desktop language that the engines start with: German, the language the page is
// written in, unless a test file asks for another with useSystemLanguage('en-US') before
// its first test (each engine starts once per file).
let systemLanguage = 'de-DE';

export function useSystemLanguage(tag) {
  systemLanguage = tag;
}

// Chromium's preferred languages.
export function chromiumLanguage() {
  return systemLanguage;
}

// The host reads the desktop's language from the environment, as a desktop session sets it.
export function languageEnvironment(env) {
  const posix = systemLanguage.replace('-', '_');
  const { LC_ALL, LC_MESSAGES, ...rest } = env;
  return { ...rest, LANG: `${posix}.UTF-8`, LANGUAGE: posix };
}
