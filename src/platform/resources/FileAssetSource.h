#pragma once
#include <string>

#include "engine/AssetSource.h"

namespace tw {

// Assets as files under one root folder (the app decides which: the build's assets/ or an
// installed copy). Both backends use it.
class FileAssetSource : public AssetSource {
public:
    explicit FileAssetSource(std::string root);

    std::optional<std::vector<uint8_t>> readBytes(std::string_view path) const override;
    std::optional<std::string> readText(std::string_view path) const override;
    std::string describe(std::string_view path) const override;

    const std::string& root() const { return _root; }

private:
    std::string _root;
};

}  // namespace tw
