// Handing a file made in the page to the operator as a download.

/** How long the temporary object address of a download stays valid (ms): long enough for it to start. */
export const OBJECT_URL_LIFETIME_MS = 1000;

/**
 * Offers `content` (text) as a download named `name`, as a file of the media type with
 * "; charset=utf-8" appended (UTF-8, no byte-order mark). The object address is released a second later.
 */
export function downloadFile(name, content, mediaType) {
  const blob = new Blob([content], { type: `${mediaType}; charset=utf-8` });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), OBJECT_URL_LIFETIME_MS);
}
