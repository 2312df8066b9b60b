#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <tuple>

#include "catalog/ApplicationCatalog.h"
#include "catalog/BundleScanMemo.h"
#include "catalog/CatalogTestSupport.h"

namespace vintrel {
namespace {

using catalog_test::makeBundle;
using catalog_test::writeFile;

using Row = std::tuple<std::string, std::string, std::optional<std::string>>;

std::vector<Row> rows(const std::vector<ApplicationCatalogDescriptor>& descriptors) {
    std::vector<Row> result;
    for (const auto& d : descriptors) result.emplace_back(d.url.absoluteString(), d.name, d.bundleIdentifier);
    return result;
}

// A root with plain bundles, one in a subfolder, one reached through the root's own link, a
// damaged description and a folder without one.
class BundleScanMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = tmp / "Applications";
        for (const char* name : {"Keep", "Grow", "Swap", "Gone"}) makeBundle(root, std::string(name) + ".app", {std::string("id.") + name});
        makeBundle(root + "/Tools", "Deep.app", {"id.deep"});
        std::filesystem::create_symlink(makeBundle(tmp / "Elsewhere", "Outside.app", {"id.outside"}), root + "/Outside.app");
        makeBundle(root, "Broken.app", catalog_test::BundleRecipe::withoutInfoPlist());
        writeFile(root + "/Damaged.app/Contents/Info.plist", "<plist><dict><key>");
    }

    std::vector<Row> freshScan() const {
        BundleScanMemo fresh;
        return rows(ApplicationCatalog::installedApplicationDescriptors({root}, fresh));
    }
    std::string plist(const std::string& bundle) const { return root + "/" + bundle + ".app/Contents/Info.plist"; }

    catalog_test::TemporaryFolder tmp;
    std::string root;
};

TEST_F(BundleScanMemoTest, ARescanReadsOnlyChangedDescriptionsAndFindsWhatAFreshScanFinds) {
    // Every file counts as long settled.
    BundleScanMemo memo({.now = [] { return foundation::Date::now().addingTimeInterval(3600); }});
    const auto first = rows(ApplicationCatalog::installedApplicationDescriptors({root}, memo));
    EXPECT_EQ(first, freshScan());
    EXPECT_EQ(first.size(), 6u);
    EXPECT_EQ(memo.descriptionsReadByLastScan(), 8u);

    // Unchanged: only what failed to open as a bundle is tried again.
    EXPECT_EQ(rows(ApplicationCatalog::installedApplicationDescriptors({root}, memo)), first);
    EXPECT_EQ(memo.descriptionsReadByLastScan(), 2u);

    // Rewritten in place at another size; replaced by a file of the same size; removed; added.
    makeBundle(root, "Grow.app", {"id.grown.longer"});
    const std::string swapped = makeBundle(tmp / "Staging", "Swap.app", {"id.Swab"}) + "/Contents/Info.plist";
    ASSERT_EQ(std::filesystem::file_size(swapped), std::filesystem::file_size(plist("Swap")));
    ASSERT_EQ(std::rename(swapped.c_str(), plist("Swap").c_str()), 0);
    std::filesystem::remove_all(root + "/Gone.app");
    makeBundle(root, "New.app", {"id.new"});

    const auto changed = rows(ApplicationCatalog::installedApplicationDescriptors({root}, memo));
    EXPECT_EQ(changed, freshScan());
    EXPECT_EQ(memo.descriptionsReadByLastScan(), 2u + 3u);
    auto identifierOf = [&](const std::string& name) -> std::optional<std::string> {
        for (const auto& [url, shown, identifier] : changed)
            if (shown == name) return identifier;
        return "missing";
    };
    EXPECT_EQ(identifierOf("Grow"), "id.grown.longer");
    EXPECT_EQ(identifierOf("Swap"), "id.Swab");
    EXPECT_EQ(identifierOf("Gone"), "missing");
    EXPECT_EQ(identifierOf("New"), "id.new");
}

// A second write in the same clock tick can leave size and times as they were, so a file
// changed moments ago is read again until it settles.
TEST_F(BundleScanMemoTest, ADescriptionChangedMomentsAgoIsReadAgain) {
    BundleScanMemo memo;
    ApplicationCatalog::installedApplicationDescriptors({root}, memo);
    const auto size = std::filesystem::file_size(plist("Keep"));
    makeBundle(root, "Keep.app", {"id.Peek"});  // rewritten in place, at the same size
    ASSERT_EQ(std::filesystem::file_size(plist("Keep")), size);
    const auto again = rows(ApplicationCatalog::installedApplicationDescriptors({root}, memo));
    EXPECT_EQ(memo.descriptionsReadByLastScan(), 8u);
    EXPECT_EQ(again, freshScan());
    EXPECT_NE(std::find_if(again.begin(), again.end(), [](const Row& row) { return std::get<2>(row) == "id.Peek"; }),
              again.end());
}

}  // namespace
}  // namespace vintrel
