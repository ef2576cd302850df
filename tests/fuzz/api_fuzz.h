// What the API fuzz target tells the program that replays its corpus.
#ifndef TAVRIN_TESTS_FUZZ_API_FUZZ_H
#define TAVRIN_TESTS_FUZZ_API_FUZZ_H

// New beats seen by the inputs run so far in this process.
long long ApiFuzzBeatsSeen();

#endif  // TAVRIN_TESTS_FUZZ_API_FUZZ_H
