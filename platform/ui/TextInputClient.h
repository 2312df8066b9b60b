#pragma once
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/ui/FieldEditor.h"

namespace vintrel::ui {

// A responder that takes text from input methods: committed text and pre-edit (marked) text.
// The window routes input-method events to its first responder when it is one.
class TextInputClient {
public:
    virtual ~TextInputClient() = default;
    virtual void insertText(const std::string& text) = 0;
    virtual void setMarkedText(const std::string& text, TextRange selectionInMarked) = 0;
    virtual void unmarkText() = 0;
    virtual bool hasMarkedText() const = 0;
    // Where the caret is, in window coordinates, for the input method's candidate window.
    virtual graphics::Rect caretRectInWindow() const { return {}; }
};

}  // namespace vintrel::ui
