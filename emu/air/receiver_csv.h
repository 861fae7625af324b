// The receiver's servo outputs as a CSV trace (headless --receiver-csv).
#pragma once

// Opens the trace (atomically written); prints why and returns false when it
// cannot be created.
bool RXCSV_Open(const char *path);
// Puts the file in place; false when it could not be written.
bool RXCSV_Close();
