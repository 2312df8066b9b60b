#pragma once
#include <string>

#include "platform/layers/Animation.h"

namespace vintrel::layers {

// An animation of one property, named by its key path (see LayerProperties::value).
class PropertyAnimation : public Animation {
public:
    const std::string& keyPath() const { return keyPath_; }
    void setKeyPath(std::string keyPath) { keyPath_ = std::move(keyPath); }

protected:
    explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
    PropertyAnimation(const PropertyAnimation&) = default;

private:
    std::string keyPath_;
};

}  // namespace vintrel::layers
