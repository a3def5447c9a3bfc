// Filled by the map properties model.
