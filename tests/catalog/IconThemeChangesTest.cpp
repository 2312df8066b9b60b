/*
 * Feeds hand-built batches of changed paths to IconThemeChanges, together with the theme folders,
 * and checks which icon names they concern. Each batch goes in through add, and the answer is read
 * back through affects and isEmpty. One test covers changes to single icon files, the other
 * changes that concern no icon or all of them.
 */
#include <gtest/gtest.h>

#include "catalog/IconThemeChanges.h"

namespace vintrel {
namespace {

using Changes = system::FolderEvents::Changes;

// Each path is entered with false, as a file; the folder case below sets true by hand. Passing
// isComplete as false stands for a batch that lost events.
Changes files(std::vector<std::string> paths, bool isComplete = true) {
    Changes changes;
    for (auto& path : paths) changes.paths.push_back({std::move(path), false});
    changes.isComplete = isComplete;
    return changes;
}

const std::vector<std::string> themes{"/usr/share/icons", "/home/u/.icons"};

// Which entries' icons a batch of changes concerns: the tiles made anew are exactly these.
TEST(IconThemeChangesTest, AnIconFileConcernsTheEntriesThatNameItOrFallBackToIt) {
    IconThemeChanges changes;
    // The batch mixes icon files with near misses. "/usr/share/icons-not" begins with the text of
    // a theme folder without lying inside it, so a plain prefix comparison would wrongly report
    // "other".
    changes.add(files({"/usr/share/icons/hicolor/48x48/apps/gpicview.png", "/home/u/.icons/Mine/apps/Mixed.SVG",
                       "/usr/share/icons/hicolor/scalable/apps/org.example.Tool.svgz",
                       "/usr/share/icons/hicolor/icon-theme.cache", "/usr/share/icons/hicolor/.icon-theme.cache",
                       "/usr/share/icons/hicolor/48x48/apps/unpacking.png.dpkg-new",
                       "/usr/share/pixmaps/elsewhere.png", "/usr/share/icons-not/other.png"}),
                themes);
    struct Case {
        std::string entryIcon;
        bool affected;
    };
    const Case cases[] = {
        {"gpicview", true},
        {"gpicview-symbolic", true},  // the look-up falls back to "gpicview"
        {"gpic", false},
        {"Mixed", true},
        {"org.example.Tool", true},
        {"org.example", false},
        {"unpacking", false},          // not yet an icon file
        {"elsewhere", false},          // outside the theme folders
        {"other", false},
        {"icon-theme", false},         // a theme's cache names no icon
        {"/usr/share/icons/hicolor/48x48/apps/gpicview.png", true},
        {"/usr/share/pixmaps/gpicview.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(changes.affects(c.entryIcon), c.affected) << c.entryIcon;
    EXPECT_FALSE(changes.isEmpty());
}

TEST(IconThemeChangesTest, ACacheAloneConcernsNoIconWhileAThemesLayoutConcernsEveryOne) {
    IconThemeChanges cacheOnly;
    cacheOnly.add(files({"/usr/share/icons/hicolor/icon-theme.cache", "/elsewhere/index.theme"}), themes);
    EXPECT_TRUE(cacheOnly.isEmpty());
    EXPECT_FALSE(cacheOnly.affects("anything"));

    Changes folder;
    folder.paths.push_back({"/home/u/.icons/Mine/64x64", true});
    Changes lost = files({}, false);
    // An index.theme, a changed folder and an incomplete batch without paths each affect any
    // non-empty icon, even a file path outside the themes.
    for (const Changes& layout : {files({"/usr/share/icons/Mine/index.theme"}), folder, lost}) {
        IconThemeChanges changes;
        changes.add(layout, themes);
        EXPECT_TRUE(changes.affects("anything"));
        EXPECT_TRUE(changes.affects("/any/file.png"));
        EXPECT_FALSE(changes.affects(""));
    }
}

}  // namespace
}  // namespace vintrel
