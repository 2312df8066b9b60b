#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace vintrel {

// The open block's title editor: closed → open (begin) → closed (end, or a save that the
// store took or that changed nothing); a refused save keeps it open with the error and the
// focus. Main thread only.
class ExpandedBlockTitleEditor {
public:
    // The longest title, counted in graphemes (what the user sees as characters).
    static constexpr std::size_t maximumLength = 128;

    struct Environment {
        // Whether an editor may open now (the block is presented and its panel shows).
        std::function<bool()> canBegin;
        std::function<std::string()> displayedTitle;
        // Answers an error text, or none when the store took the title; empty: renaming does nothing.
        std::function<std::optional<std::string>(const std::string&)> rename;
        std::function<void(bool isRenaming)> onRenameStateChanged;
        std::function<void()> onChange;
    };

    explicit ExpandedBlockTitleEditor(Environment environment) : environment_(std::move(environment)) {}
    ~ExpandedBlockTitleEditor() { *alive_ = false; }
    ExpandedBlockTitleEditor(const ExpandedBlockTitleEditor&) = delete;
    ExpandedBlockTitleEditor& operator=(const ExpandedBlockTitleEditor&) = delete;

    bool isRenaming() const { return isRenaming_; }
    const std::string& draft() const { return draft_; }
    const std::optional<std::string>& error() const { return error_; }
    bool isFocused() const { return isFocused_; }

    // Opens the editor on the displayed title; it takes the focus a turn later.
    void begin();
    void end();
    // True when the editor is (or may be) closed; false with the error shown.
    bool save();
    void setDraft(std::string draft);
    void setFocused(bool focused);

    // Replaces the environment (the overlay's callbacks change with every pass).
    Environment& environment() { return environment_; }

private:
    void changed() {
        if (environment_.onChange) environment_.onChange();
    }

    Environment environment_;
    bool isRenaming_ = false;
    std::string draft_;
    std::optional<std::string> error_;
    bool isFocused_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace vintrel
