#pragma once
#include <string>

#include "board/PicItemLook.h"
#include "engine/Node.h"

namespace tw {

// A tile's look over a scene object made from the tile template. Destroying the look
// destroys the object.
class PicItemObject : public PicItemLook {
public:
    // baseScale: the template's own scale, which a cell's size multiplies.
    PicItemObject(Node& node, Vec2 baseScale)
        : _node(&node), _id(node.id()), _baseOrder(node.order()), _baseScale(baseScale) {}
    ~PicItemObject() override;

    void showPicture(const std::string& resourcePath) override;
    void playAnimation(const std::string& state) override;
    void setVisible(bool visible) override;
    void slideFrom(WorldPoint offset, float seconds) override;
    void place(WorldPoint pos, float width, float height) override;

    Node* node() const;

private:
    // The picture sprite: the template's child "pic" when it has one, else the object.
    Node* _pictureNode() const;

    Node* _node;
    NodeId _id;
    int _baseOrder;
    Vec2 _baseScale;
};

// One connection-line object over a line node.
class LineObject : public LineLook {
public:
    explicit LineObject(Node& node) : _node(&node), _id(node.id()) {}
    ~LineObject() override;

    void setPoints(WorldPoint from, WorldPoint to) override;
    void setVisible(bool visible) override;
    void setWidth(float width) override;
    Node* node() const;

private:
    Node* _node;
    NodeId _id;
};

}  // namespace tw
