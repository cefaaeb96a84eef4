#pragma once
#include <memory>
#include <string>

#include "board/BoardTypes.h"
#include "board/PicItemLook.h"

namespace tw {

class BoardHost;

// One tile object: the kind it shows and the cell it stands for. Its visuals go through a
// PicItemLook (may be null: then only the model state changes).
class PicItem {
public:
    PicItem(BoardHost& host, std::unique_ptr<PicItemLook> look, WorldPoint position);
    PicItem(const PicItem&) = delete;
    PicItem& operator=(const PicItem&) = delete;

    // Set kind and cell and show the picture now.
    void loadPic(int pIndex, int newX, int newY);
    // Set kind and cell now; show the picture t seconds of game time later.
    void loadPicDelay(int pIndex, int newX, int newY, float t);
    // Show the picture of the current kind from the collection in use at this moment.
    void _reloadPic();
    void setSelected();    // animation state "PicSelected"
    void setNoSelected();  // animation state "PicIdle"
    void setVisible(bool visible);
    // The board was laid out anew: the tile stands at pos, drawn width x height.
    void moveTo(WorldPoint pos, float width, float height);

    int getPicIndex() const { return _picIndex; }
    int getX() const { return _x; }
    int getY() const { return _y; }
    GridPoint getBoardPos() const { return GridPoint{static_cast<float>(_x), static_cast<float>(_y)}; }
    WorldPoint getPosition() const { return _position; }
    bool isVisible() const { return _visible; }
    bool isSelectedLook() const { return _selectedLook; }
    PicItemLook* look() const { return _look.get(); }

    // "pics/" + collection + "/" + kind.
    static std::string picturePath(const std::string& collection, int kind);

    int _picIndex = 1;
    int _x = 0;
    int _y = 0;

private:
    BoardHost& _host;
    std::unique_ptr<PicItemLook> _look;
    WorldPoint _position;
    bool _visible = true;
    bool _selectedLook = false;
    // Delayed reloads hold a weak reference, so a reload due after the tile is gone does nothing.
    std::shared_ptr<char> _alive = std::make_shared<char>(0);
};

}  // namespace tw
