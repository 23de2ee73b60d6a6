// A text handed to the virtual PC's module as a C string.

// `use` called with `text` as a C string, freed after.
export function withString(dravel, text, use) {
  const pointer = dravel.allocateUTF8(text);
  try {
    return use(pointer);
  } finally {
    dravel._free(pointer);
  }
}
