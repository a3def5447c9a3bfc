// Filled by the map canvas.
