#pragma once
#include <memory>
#include <utility>

namespace vintrel::ui {

// An action for a control or a gesture recognizer that reaches its owner weakly: `body` runs
// with the owner and the sender while the owner lives, and the action does nothing after. A
// control inside its owner's own subtree holds its action, so an action that captured the
// owner strongly would keep the owner, and with it the whole subtree, alive for ever.
//     button->setAction(weakAction(self, [](Sheet& sheet, Control&) { sheet.dismiss(); }));
template <class Owner, class Body>
auto weakAction(const std::shared_ptr<Owner>& owner, Body body) {
    return [weak = std::weak_ptr<Owner>(owner), body = std::move(body)](auto& sender) {
        if (auto strong = weak.lock()) body(*strong, sender);
    };
}

}  // namespace vintrel::ui
