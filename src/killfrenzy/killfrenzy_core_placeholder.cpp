// Filled by the kill frenzy generator.
