#pragma once

namespace tw {

// A panel of another folder on the title that answers the back key itself while it is the
// topmost one open (the battle mode panel closes its matching panel first). The title finds it
// on the panel's object, so menus never name that folder's classes.
class TitleBackKeyPanel {
public:
    virtual ~TitleBackKeyPanel() = default;
    virtual void backKey() = 0;
};

}  // namespace tw
