#pragma once
#include <utility>

#include "platform/foundation/Observable.h"

namespace vintrel {

// Read-and-observe access to one of an owner's observable properties; only the owner sets it.
template <class T>
class ObservableView {
public:
    using Token = typename foundation::Observable<T>::Token;
    using Observer = typename foundation::Observable<T>::Observer;

    explicit ObservableView(foundation::Observable<T>& property) : property_(&property) {}

    const T& value() const { return property_->value(); }
    // The observer hears every change (never a re-assignment of an equal value) until
    // removeObserver(token).
    Token observe(Observer observer) const { return property_->observe(std::move(observer)); }
    bool removeObserver(Token token) const { return property_->removeObserver(token); }

private:
    foundation::Observable<T>* property_;
};

}  // namespace vintrel
