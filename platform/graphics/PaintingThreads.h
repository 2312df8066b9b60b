#pragma once

namespace vintrel::graphics {

// How many threads a large draw may share its rows among, the drawing thread included: a
// screen-sized image drawn, enlarged or filled goes in bands to a few threads kept for the
// whole process, parked while nothing draws. Every band is computed as the drawing thread
// alone computes it, so the pixels are the same whatever the number. At most
// defaultPaintingThreads(), the default; 1 draws on the drawing thread alone (benchmarks and
// tests compare the two).
void setPaintingThreads(int threads);
int paintingThreads();
// One per hardware thread, at most eight. A frame waits for its bands, so every core it may
// use shortens it (a show's first frame at scale 2 on eight cores took 5–6 ms less than on
// four); past eight, the bands share the memory's bandwidth more than the work.
int defaultPaintingThreads();
// How many draws so far were shared out among more threads than the drawing one, for tests
// to tell that they were.
unsigned long long sharedDraws();

}  // namespace vintrel::graphics
