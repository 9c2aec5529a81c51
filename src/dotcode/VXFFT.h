// Process-wide FFT plans of the dot-lattice analysis.
#pragma once

// Builds the plans once; later and concurrent calls return when they exist.
void VXFFTInitTables();
