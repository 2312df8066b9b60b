#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>
#include <chrono>

#include "UiTestSupport.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/FilePanel.h"
#include "support/TemporaryFolder.h"

namespace vintrel::ui::test {
namespace {

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class FilePanelTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        defaults = foundation::UserDefaults::inMemory();
        foundation::UserDefaults::setStandard(defaults);
        FilePanel::setPresenter([this](const FilePanel::Request& request, FilePanel::Choose choose) {
            requests.push_back(request);
            this->choose = std::move(choose);
        });
        FilePanel::setTextLookup([](std::string_view english) {
            return english == "JSON Document" ? std::string("Документ JSON") : std::string(english);
        });
        harness = makeHarness();
    }
    void TearDown() override {
        harness.reset();
        FilePanel::setPresenter(nullptr);
        FilePanel::setTextLookup(nullptr);
        foundation::UserDefaults::setStandard(nullptr);
        UiTest::TearDown();
    }
    // Runs the panel's completion.
    std::optional<FilePanelResult> answer(std::optional<std::string> chosen) {
        std::optional<FilePanelResult> result;
        done = [&](const FilePanelResult& r) { result = r; };
        choose(std::move(chosen));
        harness->drain();
        return result;
    }
    void save(std::string bytes = "{\"backup\":1}") {
        FilePanel::save(window, {"Vintrel-backup.json", {FileContentType::json}, std::move(bytes), "Export"},
                        [this](const FilePanelResult& r) { done(r); });
    }
    void open() {
        FilePanel::open(window, {{FileContentType::json, FileContentType::plainText}, "Import"},
                        [this](const FilePanelResult& r) { done(r); });
    }
    static FilePanelError::Code errorCode(const FilePanelResult& r) { return std::get<FilePanelError>(r).code(); }

    std::unique_ptr<WindowTestHarness> harness;
    std::vector<FilePanel::Request> requests;
    FilePanel::Choose choose;
    std::function<void(const FilePanelResult&)> done = [](const FilePanelResult&) {};
    test_support::TemporaryFolder folder;
    std::shared_ptr<foundation::UserDefaults> defaults;
};

TEST_F(FilePanelTest, SaveAsksForAJsonNameAndWritesTheBytesWhereTheUserChose) {
    save();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FilePanel::Request::Kind::save);
    EXPECT_EQ(requests[0].title, "Export");
    EXPECT_EQ(requests[0].proposedName, "Vintrel-backup.json");
    EXPECT_EQ(requests[0].nameFilters, (std::vector<std::string>{"Документ JSON (*.json)"}));
    EXPECT_EQ(requests[0].defaultSuffix, "json");
    EXPECT_EQ(requests[0].parent, window);
    EXPECT_TRUE(FilePanel::isPanelOpen());

    const std::string target = folder.path() + "/mine.json";
    auto result = answer(target);
    ASSERT_TRUE(result && std::holds_alternative<foundation::FileUrl>(*result));
    EXPECT_EQ(std::get<foundation::FileUrl>(*result).path(), target);
    EXPECT_EQ(contents(target), "{\"backup\":1}");
    EXPECT_FALSE(FilePanel::isPanelOpen());
}

TEST_F(FilePanelTest, AFailedSaveReportsItAndLeavesWhatWasThere) {
    const std::string existingFolder = folder.path() + "/Backups";
    std::filesystem::create_directory(existingFolder);
    std::ofstream(existingFolder + "/keep.json") << "old";
    for (const std::string& chosen : {existingFolder, folder.path() + "/missing/dir/x.json", std::string("sftp://host/x.json")}) {
        SCOPED_TRACE(chosen);
        save();
        auto result = answer(chosen);
        ASSERT_TRUE(result && std::holds_alternative<FilePanelError>(*result));
        EXPECT_EQ(errorCode(*result), FilePanelError::Code::couldNotSave);
        EXPECT_NE(std::get<FilePanelError>(*result).message().find("could not be saved"), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(existingFolder));
    EXPECT_EQ(contents(existingFolder + "/keep.json"), "old");
}

TEST_F(FilePanelTest, OpenAnswersOnlyARegularLocalFile) {
    const std::string file = folder.path() + "/backup.json";
    std::ofstream(file) << "{}";
    const std::string fifo = folder.path() + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::optional<std::string> chosen;
        std::optional<FilePanelError::Code> error;
    };
    const std::vector<Case> cases{
        {file, std::nullopt},
        {"file://" + file, std::nullopt},
        {fifo, FilePanelError::Code::notARegularFile},
        {folder.path(), FilePanelError::Code::notARegularFile},
        {"/dev/null", FilePanelError::Code::notARegularFile},
        {"https://example.org/backup.json", FilePanelError::Code::notARegularFile},
        {folder.path() + "/absent.json", FilePanelError::Code::notARegularFile},
        {std::nullopt, FilePanelError::Code::userCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chosen.value_or("cancel"));
        open();
        EXPECT_EQ(requests.back().kind, FilePanel::Request::Kind::open);
        EXPECT_EQ(requests.back().nameFilters,
                  (std::vector<std::string>{"Backup Files (*.json *.txt)", "Документ JSON (*.json)", "Plain Text (*.txt)"}));
        auto result = answer(c.chosen);
        ASSERT_TRUE(result);
        if (c.error) {
            ASSERT_TRUE(std::holds_alternative<FilePanelError>(*result));
            EXPECT_EQ(errorCode(*result), *c.error);
        } else {
            ASSERT_TRUE(std::holds_alternative<foundation::FileUrl>(*result));
            EXPECT_EQ(std::get<foundation::FileUrl>(*result).path(), file);
        }
    }
}

TEST_F(FilePanelTest, WhileOpenOurWindowsTakeNoInputAndTheParentLeavingCancelsIt) {
    auto view = RecordingView::create({10, 10, 100, 100});
    window->contentView()->addSubview(view);
    std::vector<FilePanelResult> results;
    FilePanel::open(window, {{FileContentType::json}, "Import"}, [&](const FilePanelResult& r) { results.push_back(r); });
    harness->click({20, 20});
    harness->pressKey('a', 0, "a");
    EXPECT_TRUE(view->log.empty());

    // A second panel while one is open is answered as cancelled.
    FilePanel::save(window, {"x.json", {FileContentType::json}, "{}", "Export"}, [&](const FilePanelResult& r) { results.push_back(r); });
    harness->drain();
    ASSERT_EQ(results.size(), 1u);

    window->orderOut();
    harness->drain();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(errorCode(results[1]), FilePanelError::Code::userCancelled);
    EXPECT_FALSE(FilePanel::isPanelOpen());
    // A parent on its way off screen is not handed the keyboard.
    EXPECT_FALSE(window->isKeyWindow());
    // The dialog's late answer is ignored.
    choose(folder.path() + "/late.json");
    harness->drain();
    EXPECT_EQ(results.size(), 2u);

    window->orderFront();
    harness->click({20, 20});
    EXPECT_EQ(view->log, (std::vector<std::string>{"down", "up"}));
}

TEST_F(FilePanelTest, WhenThePanelEndsTheParentHasTheKeyboardAgainWithItsFirstResponder) {
    auto field = RecordingView::create({10, 10, 100, 30}, true);
    window->contentView()->addSubview(field);
    window->makeKeyWindow();
    window->makeFirstResponder(field);
    for (bool cancels : {true, false}) {
        open();
        // The dialog takes the keyboard while it is open.
        window->makeFirstResponder(nullptr);
        window->resignKeyWindow();
        std::ofstream(folder.path() + "/chosen.json") << "{}";
        answer(cancels ? std::nullopt : std::optional<std::string>(folder.path() + "/chosen.json"));
        EXPECT_TRUE(window->isKeyWindow()) << cancels;
        EXPECT_EQ(window->firstResponder(), field) << cancels;
    }
}

// A panel opens where the user last saved or opened a file, not in the program's working
// directory; a folder since removed, a failed choice or a cancel leave home or the last one.
TEST_F(FilePanelTest, APanelOpensInTheFolderOfTheLastFileChosenElseAtHome) {
    const std::string home = folder.path() + "/home";
    const std::string backups = folder.path() + "/Backups";
    const std::string other = folder.path() + "/Other";
    for (const auto& made : {home, backups, other}) std::filesystem::create_directory(made);
    std::ofstream(other + "/old.json") << "{}";
    const char* savedHome = std::getenv("HOME");
    const std::string previousHome = savedHome ? savedHome : "";
    ::setenv("HOME", home.c_str(), 1);

    enum class Step { save, open };
    const struct {
        Step step;
        std::optional<std::string> chosen;
        std::string opensIn;  // the folder this panel opened in
    } steps[] = {
        {Step::open, std::nullopt, home},                      // nothing chosen yet
        {Step::save, backups + "/one.json", home},
        {Step::open, other + "/old.json", backups},            // the export's folder
        {Step::save, folder.path() + "/missing/x.json", other},  // the import's folder; this save fails
        {Step::open, other + "/absent.json", other},            // nor does a failed open count
        {Step::save, std::nullopt, other},
        {Step::open, std::nullopt, other},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.chosen.value_or("cancel"));
        if (s.step == Step::save) save();
        else open();
        EXPECT_EQ(requests.back().folder, s.opensIn);
        answer(s.chosen);
    }
    // The folder is gone: home again.
    std::filesystem::remove_all(other);
    open();
    EXPECT_EQ(requests.back().folder, home);
    answer(std::nullopt);
    // A value that names no absolute folder is no place to open.
    defaults->setString(FilePanel::lastFolderDefaultsKey, "relative/dir");
    open();
    EXPECT_EQ(requests.back().folder, home);
    answer(std::nullopt);

    if (savedHome) ::setenv("HOME", previousHome.c_str(), 1);
    else ::unsetenv("HOME");
}

// The dialog itself, in English and in Russian: each column after the name is as wide as its
// longest text (a size of a few bytes, a folder's kind, a date written out), the name has the
// rest of the list, and nothing asks for a horizontal scroll. The toolkit keeps the column
// widths a dialog had in its own settings and gives them to the next one: narrow ones left by
// an earlier dialog must not cut the next one's texts.
TEST_F(FilePanelTest, TheDialogShowsEveryColumnWhole) {
    std::ofstream(folder.path() + "/small.json") << std::string(449, 'x');
    std::ofstream(folder.path() + "/larger.json") << std::string(38000, 'x');
    std::filesystem::create_directory(folder.path() + "/A folder");
    // The toolkit's settings go there rather than to the user's own.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(folder.path() + "/A folder"));
    defaults->setString(FilePanel::lastFolderDefaultsKey, folder.path());
    FilePanel::setPresenter(nullptr);
    const auto openDialog = [&]() -> QTreeView* {
        open();
        QFileDialog* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) dialog = found;
        auto* list = dialog ? dialog->findChild<QTreeView*>("treeView") : nullptr;
        // The folder is read on the file system model's own thread: wait until the list holds it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (list && list->model()->rowCount(list->rootIndex()) < 3 && std::chrono::steady_clock::now() < deadline)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::processEvents();
        return list;
    };
    const auto close = [&](QTreeView* list) {
        qobject_cast<QFileDialog*>(list->window())->reject();
        harness->drain();
    };
    for (const std::string language : {"en", "ru"}) {
        SCOPED_TRACE(language);
        FilePanel::setTextLookup([](std::string_view english) { return std::string(english); },
                                 [language] { return language; });
        // A dialog whose columns were left narrow.
        QTreeView* earlier = openDialog();
        ASSERT_NE(earlier, nullptr);
        for (int column = 1; column < earlier->header()->count(); ++column) earlier->header()->resizeSection(column, 30);
        close(earlier);

        QTreeView* list = openDialog();
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(list->rootIndex()), 3);
        const QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column)
            for (int row = 0; row < 3; ++row) {
                const QModelIndex cell = list->model()->index(row, column, list->rootIndex());
                EXPECT_GE(header->sectionSize(column), list->sizeHintForIndex(cell).width())
                    << "column " << column << " cuts " << cell.data().toString().toStdString();
            }
        EXPECT_GE(header->sectionSize(0), 120);
        EXPECT_LE(header->length(), list->viewport()->width());
        close(list);
        EXPECT_FALSE(FilePanel::isPanelOpen());
    }
}

}  // namespace
}  // namespace vintrel::ui::test
