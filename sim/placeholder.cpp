// Anchor until the first module lands.
