#pragma once
#include <string>

#include "engine/Controller.h"

namespace tw {

// A lobby panel that fills itself the first time it is shown in a visit (the same content for
// the rest of it) and is closed by its own button, bound as "<type>.ClickCloseMe".
class LobbyListPanel : public Controller {
public:
    void ClickCloseMe();

    void onEnable() final;

protected:
    void bindCloseButton(const std::string& type);
    virtual void fill() = 0;

private:
    bool _filled = false;
};

}  // namespace tw
