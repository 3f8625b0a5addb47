// The process's pseudo-random numbers: L'Ecuyer's combined generator with a
// Bays-Durham shuffle (ran2 of Numerical Recipes in C, second edition).
//
// The state is process-wide and unguarded: only the user-interface thread
// draws numbers.
#pragma once

// Sets the seed.  A seed of 0 or below restarts the shuffle table on the next
// draw; a positive seed keeps the table and the second generator as they are.
void sran2(long lSeed);
// The next number in the open interval (0, 1).
float ran2();
