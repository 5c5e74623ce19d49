// The one-line element lookup by id that the page modules share.
export const $ = (id) => document.getElementById(id);
