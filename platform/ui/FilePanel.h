#pragma once
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/foundation/FileUrl.h"

namespace vintrel::ui {

class Window;

// The kinds of file a panel offers; each brings its pattern and media type.
enum class FileContentType { json, plainText };

// Why a panel gave no file. `userCancelled` is the user closing it (nothing to report).
class FilePanelError : public std::exception {
public:
    enum class Code { userCancelled, couldNotSave, notARegularFile };
    FilePanelError(Code code, std::string message) : code_(code), message_(std::move(message)) {}
    Code code() const { return code_; }
    bool isUserCancelled() const { return code_ == Code::userCancelled; }
    // Localised through the panel's text lookup.
    const std::string& message() const { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    Code code_;
    std::string message_;
};

// The chosen file, or why there is none.
using FilePanelResult = std::variant<foundation::FileUrl, FilePanelError>;

// Save and open panels over our windows. Both return at once; `done` runs later on the main
// queue, exactly once. The dialog is the toolkit's own (not another program's chooser, which
// could stack below our windows), above all of ours and centred on the parent; while it is
// open our other windows take no input, and the parent leaving the screen closes it as
// cancelled. A panel opens in the folder of the last file a panel saved or opened (kept in
// the user defaults under "FilePanelLastFolder"), else in the home folder. Main thread only.
class FilePanel {
public:
    struct SaveOptions {
        std::string proposedName;  // a bare name gets the first type's extension
        std::vector<FileContentType> types;
        std::string bytes;  // written atomically to the chosen place
        std::string title;
    };
    struct OpenOptions {
        std::vector<FileContentType> types;
        std::string title;
    };
    using Completion = std::function<void(const FilePanelResult&)>;

    static void save(const std::shared_ptr<Window>& parent, SaveOptions options, Completion done);
    static void open(const std::shared_ptr<Window>& parent, OpenOptions options, Completion done);
    static bool isPanelOpen();

    // Access to a chosen file outside a sandbox: Linux has no such grant; nothing to start.
    static bool startAccessingSecurityScopedResource(const foundation::FileUrl&) { return false; }
    static void stopAccessingSecurityScopedResource(const foundation::FileUrl&) {}

    // The panel's own texts (filter labels, errors) in the user's language: `lookup` takes
    // the English text, `language` answers the language code for the dialog's own strings.
    // Unset: English.
    static void setTextLookup(std::function<std::string(std::string_view)> lookup,
                              std::function<std::string()> language = {});

    // The user default that keeps the folder of the last file chosen.
    static constexpr std::string_view lastFolderDefaultsKey = "FilePanelLastFolder";

    // Who shows panels. The presenter gets the request and calls `choose` once with the
    // chosen path or URL text, or nothing for a cancel; the default shows the dialog. Tests
    // install their own.
    struct Request {
        enum class Kind { save, open } kind;
        std::string title;
        std::string proposedName;
        std::vector<std::string> nameFilters;  // "JSON Document (*.json)", …
        std::string defaultSuffix;             // "json" for a save
        std::shared_ptr<Window> parent;
        std::string folder;                    // where the dialog opens
    };
    using Choose = std::function<void(std::optional<std::string> chosen)>;
    using Presenter = std::function<void(const Request& request, Choose choose)>;
    static void setPresenter(Presenter presenter);

    // For Window: a window leaves the screen.
    static void windowOrderedOut(const Window& window);
};

}  // namespace vintrel::ui
