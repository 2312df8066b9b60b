#pragma once
#include <functional>

namespace vintrel::layers {

// Groups layer changes. Animations added while a transaction is open start together when the
// outermost transaction commits (their begin times are resolved then); a nested transaction
// takes effect with the outermost one. A completion block runs on the main queue once every
// animation added inside its transaction (nested ones included) has finished or been removed,
// or straight after the commit when there was none. Main thread only.
class Transaction {
public:
    static void begin();
    // Closes the innermost transaction; a commit without an open transaction does nothing.
    static void commit();
    static bool isOpen();

    // There are no implicit animations, so this only records the wish for code that asks;
    // an inner transaction inherits it until it sets its own.
    static void setDisableActions(bool disable);
    static bool disableActions();

    // The innermost transaction's completion block (replacing an earlier one). Outside any
    // transaction it is posted to the main queue at once, as nothing can be waited for.
    static void setCompletionBlock(std::function<void()> completion);
};

// A transaction as a scope: begins on construction, commits on destruction.
class ScopedTransaction {
public:
    explicit ScopedTransaction(bool disableActions = false);
    ~ScopedTransaction();
    ScopedTransaction(const ScopedTransaction&) = delete;
    ScopedTransaction& operator=(const ScopedTransaction&) = delete;

    void setDisableActions(bool disable) { Transaction::setDisableActions(disable); }
    void setCompletionBlock(std::function<void()> completion) {
        Transaction::setCompletionBlock(std::move(completion));
    }
};

}  // namespace vintrel::layers
