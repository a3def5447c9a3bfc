// Filled by the city map reader.
