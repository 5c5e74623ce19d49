export { parseBuffer } from 'music-metadata';
