// Filled by the kill frenzy wizard.
