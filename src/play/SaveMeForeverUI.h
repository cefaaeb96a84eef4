#pragma once
#include <cstdint>
#include <string>

#include "engine/Node.h"
#include "engine/SingleInstance.h"

namespace tw {

// The repeated save-me offer (the scene's "saveMeForeverPanel"): each time it shows, its
// price text reads "x_rubies" filled with 10 x the number of repeated offers made.
// Props: "rubiesTxt" (default "saveMeForeverRubiesTxt").
class SaveMeForeverUI : public SingleInstance<SaveMeForeverUI> {
public:
    void awake() override;
    void onEnable() override;

    // Writes the current price into rubiesTxt.
    void updatePrice();
    // "x_rubies" of the current language filled with the price.
    static std::string priceText(int rubies);

    Node* rubiesTxt = nullptr;

private:
};

}  // namespace tw
