// Keeps a library whose folder has no module yet a valid archive.
