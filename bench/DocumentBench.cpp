// Decoding, validating and encoding a large layout document: 2,000 applications on 40 pages
// of 9 × 6 cells, and 100 blocks holding 12 application cells each.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "document/BlockKinds.h"
#include "document/DashboardBackupCodec.h"
#include "document/DashboardDocument.h"
#include "document/DocumentJson.h"
#include "platform/foundation/JsonValue.h"

namespace {

using namespace vintrel;

// Makes a repeatable ID, so application 7 named in a block, on a page or among the recents is the
// same application. `space` keeps the kinds apart: 1 applications, 2 pages, 3 placements, 4
// blocks. uuid(4, 10) gives 00000004-0000-4000-8000-00000000000A. The parse result is dereferenced
// unchecked, which holds while both numbers are non-negative, as the format then yields a
// well-formed 36-character text that fits the buffer.
foundation::Uuid uuid(int space, int n) {
    char text[40];
    std::snprintf(text, sizeof text, "%08X-0000-4000-8000-%012X", space, n);
    return *foundation::Uuid::parse(text);
}

// Builds the same document on each run apart from anything the defaults bring, as IDs, names and
// dates all derive from loop indices. The counts depend on one another: applications plus blocks
// must fit into pages times cells per page.
DashboardDocument largeDocument() {
    constexpr int kApplications = 2000;
    constexpr int kBlocks = 100;
    constexpr int kPages = 40;
    constexpr int kCellsPerBlock = 12;

    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    const GridSize grid = d.settings.gridSize;
    for (int i = 0; i < kApplications; ++i) {
        ApplicationReference a;
        a.id = ApplicationID(uuid(1, i));
        a.bundleIdentifier = "tessival.bench.app" + std::to_string(i);
        a.lastKnownURL = foundation::FileUrl::fromPath("/Applications/Bench App " + std::to_string(i) + ".app", true);
        a.lastKnownName = "Bench App " + std::to_string(i);
        a.firstDiscoveredAt = foundation::Date(700000000.0 + i * 0.5);
        // Every tenth application, 200 in all, gets a custom name, so the data holds records both
        // with and without one.
        if (i % 10 == 0) a.customName = "Custom " + std::to_string(i);
        d.applications.push_back(a);
    }
    // Runs on from the blocks' cells into the page placements, so no two placements share an ID:
    // the blocks take 0 to 1199, the pages 1200 to 3299.
    int placementNumber = 0;
    for (int b = 0; b < kBlocks; ++b) {
        BlockRecord block;
        block.id = BlockID(uuid(4, b));
        block.kind = std::string(BlockKinds::standardGroup);
        block.title = "Block " + std::to_string(b);
        block.content = BlockContent::manual();
        // Cells fill four to a row, so c = 11 lands at column 3, row 2. The 100 blocks take
        // applications 0 to 1199 in turn; the modulus would wrap only if the blocks held more than
        // 2,000 cells.
        for (int c = 0; c < kCellsPerBlock; ++c)
            block.content.placements.push_back(BlockApplicationPlacement{
                PlacementID(uuid(3, placementNumber++)), ApplicationID(uuid(1, (b * kCellsPerBlock + c) % kApplications)),
                GridPoint{c % 4, c / 4}});
        block.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
        block.expandedPresentation = BlockPresentationDescriptor::expandedGrid();
        block.configuration = BlockConfigurationPayload::empty();
        d.blocks.push_back(block);
    }
    // The pages must all exist before the first place() call, which indexes into them and adds
    // none.
    for (int p = 0; p < kPages; ++p) d.pages.push_back(DashboardPage{PageID(uuid(2, p)), {}});
    // Row by row, page by page: the applications first, then the blocks.
    const int cellsPerPage = static_cast<int>(grid.columns * grid.rows);
    // Counts cells across all pages. With 54 cells a page, slot 100 is cell 46 of page 1, at
    // column 1, row 5. The 2,100 items need 39 pages, so the last of the 40 stays empty.
    int slot = 0;
    auto place = [&](DashboardItemReference item) {
        auto& page = d.pages[slot / cellsPerPage];
        int cell = slot % cellsPerPage;
        page.placements.push_back(GridPlacement{PlacementID(uuid(3, placementNumber++)), item,
                                                GridPoint{cell % grid.columns, cell / grid.columns}, GridSpan{1, 1}});
        ++slot;
    };
    for (int i = 0; i < kApplications; ++i) place(DashboardItemReference::application(ApplicationID(uuid(1, i))));
    for (int b = 0; b < kBlocks; ++b) place(DashboardItemReference::block(BlockID(uuid(4, b))));
    // Steps of 7 give 24 different applications, 0 to 161, all within the 2,000.
    for (int i = 0; i < 24; ++i) d.recentApplicationIDs.push_back(ApplicationID(uuid(1, i * 7)));
    d.validate();
    return d;
}

// Built on the first call and then shared by the benchmarks as one const object, so all of them
// measure the same data.
const DashboardDocument& document() {
    static const DashboardDocument d = largeDocument();
    return d;
}

// The encoded form of document(), made once and kept; its size is also the basis for the
// throughput figures.
const std::string& fileBytes() {
    static const std::string bytes = DocumentJson::encodeFile(document());
    return bytes;
}

void BM_DecodeDocumentFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DocumentJson::decodeFile(fileBytes()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes().size()));
}
BENCHMARK(BM_DecodeDocumentFile)->Unit(benchmark::kMillisecond);

void BM_ValidateDocument(benchmark::State& state) {
    for (auto _ : state) document().validate();
}
BENCHMARK(BM_ValidateDocument)->Unit(benchmark::kMillisecond);

void BM_EncodeDocumentFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(DocumentJson::encodeFile(document()));
    // Encoding is rated by the size of the file it produces, which makes its bytes per second
    // comparable with those of decoding.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fileBytes().size()));
}
BENCHMARK(BM_EncodeDocumentFile)->Unit(benchmark::kMillisecond);

// Validates the freshly decoded copy instead of the shared document. That copy lives inside the
// loop, so its destruction is timed too.
void BM_RoundTrip(benchmark::State& state) {
    for (auto _ : state) {
        DashboardDocument d = DocumentJson::decodeFile(fileBytes());
        d.validate();
        benchmark::DoNotOptimize(DocumentJson::encodeFile(d));
    }
}
BENCHMARK(BM_RoundTrip)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The two halves of each file step, to tell the JSON text work from the document's own.
void BM_ParseJsonText(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vintrel::foundation::parseJson(fileBytes()));
}
BENCHMARK(BM_ParseJsonText)->Unit(benchmark::kMillisecond);

void BM_WriteJsonText(benchmark::State& state) {
    // Built ahead of the loop, so that only the writing of text is timed.
    const auto tree = vintrel::DocumentJson::encode(document());
    for (auto _ : state) benchmark::DoNotOptimize(vintrel::foundation::writeJson(tree));
}
BENCHMARK(BM_WriteJsonText)->Unit(benchmark::kMillisecond);

// The way the file used to be written: the document's JSON value built whole, then written.
void BM_EncodeThroughJsonValue(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vintrel::foundation::writeJson(vintrel::DocumentJson::encode(document())));
}
BENCHMARK(BM_EncodeThroughJsonValue)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

void BM_BackupEncode(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(vintrel::DashboardBackupCodec::encode(document()));
}
BENCHMARK(BM_BackupEncode)->Unit(benchmark::kMillisecond);

void BM_BackupDecode(benchmark::State& state) {
    // Encoded once outside the loop, which leaves decoding alone in the measured time.
    const auto archive = vintrel::DashboardBackupCodec::encode(document());
    for (auto _ : state) benchmark::DoNotOptimize(vintrel::DashboardBackupCodec::decode(archive));
}
BENCHMARK(BM_BackupDecode)->Unit(benchmark::kMillisecond);

}  // namespace
