// Filled by the properties dialog.
