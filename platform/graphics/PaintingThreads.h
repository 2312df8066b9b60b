#pragma once

namespace vintrel::graphics {

// How many threads a large draw may share its rows among, the drawing thread included: a
// screen-sized image drawn, enlarged or filled goes in bands to a few threads kept for the
// whole process, parked while nothing draws. Every band is computed as the drawing thread
// alone computes it, so the pixels are the same whatever the number. At most four, the
// default; 1 draws on the drawing thread alone (benchmarks and tests compare the two).
void setPaintingThreads(int threads);
int paintingThreads();
// How many draws so far were shared out among more threads than the drawing one, for tests
// to tell that they were.
unsigned long long sharedDraws();

}  // namespace vintrel::graphics
