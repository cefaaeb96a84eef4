#include "board/PicItemObject.h"

#include "board/TileSlide.h"

namespace tw {

// Tile and line objects are children of the board object; they are destroyed only through
// their look or with the board, whose controller drops the looks first, so _node stays valid.

PicItemObject::~PicItemObject() {
    if (Node* n = node()) n->destroy();
}

Node* PicItemObject::node() const { return _node && !_node->isDestroyed() ? _node : nullptr; }

Node* PicItemObject::_pictureNode() const {
    Node* n = node();
    if (!n) return nullptr;
    Node* pic = n->child("pic");
    return pic ? pic : n;
}

void PicItemObject::showPicture(const std::string& resourcePath) {
    if (Node* p = _pictureNode()) p->setSprite(resourcePath);
}

void PicItemObject::playAnimation(const std::string& state) {
    Node* n = node();
    if (!n) return;
    n->playState(state);
    // The selected tile is drawn larger; above its neighbours its outline shows whole.
    n->setOrder(state == "PicSelected" ? _baseOrder + 5 : _baseOrder);
}

void PicItemObject::setVisible(bool visible) {
    if (Node* n = node()) n->setActive(visible);
}

void PicItemObject::slideFrom(WorldPoint offset, float seconds) {
    Node* n = node();
    if (!n) return;
    TileSlide* slide = n->controller<TileSlide>();
    if (!slide) slide = n->addController<TileSlide>();
    if (slide) slide->begin(Vec2{offset.x, offset.y}, seconds);
}

void PicItemObject::place(WorldPoint pos, float width, float height) {
    Node* n = node();
    if (!n) return;
    n->setPosition(Vec2{pos.x, pos.y});
    n->setScale(Vec2{_baseScale.x * width, _baseScale.y * height});
}

LineObject::~LineObject() {
    if (Node* n = node()) n->destroy();
}

Node* LineObject::node() const { return _node && !_node->isDestroyed() ? _node : nullptr; }

void LineObject::setPoints(WorldPoint from, WorldPoint to) {
    if (Node* n = node()) n->setLinePoints({Vec2{from.x, from.y}, Vec2{to.x, to.y}});
}

void LineObject::setWidth(float width) {
    if (Node* n = node()) n->setLineWidth(width);
}

void LineObject::setVisible(bool visible) {
    if (Node* n = node()) n->setActive(visible);
}

}  // namespace tw
