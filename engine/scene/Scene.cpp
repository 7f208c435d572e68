// Placeholder so the library has a translation unit until the first sources land.
