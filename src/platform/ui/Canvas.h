#pragma once
// Canvas: the root of a UI tree on the reference screen. It is drawn and hit-tested while the component
// is enabled and its object active; switching the component off hides the tree but keeps its objects
// (and their routines) running. Root canvases are ordered by sortingOrder (higher on top), equal orders
// by creation. A canvas inside another one is part of its parent's tree, drawn in hierarchy order; its
// own switch hides its subtree and its sortingOrder is not used.

#include <cstdint>

#include "platform/engine/Component.h"

namespace hop {

class Canvas : public Component {
public:
    HOP_COMPONENT(Canvas)
    int32_t sortingOrder = 0;

    // Creation order, the tie-break between equal sorting orders.
    uint64_t Serial() const { return serial_; }
    // True when no ancestor holds a canvas.
    bool IsRoot() const;

    void Fields(FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    uint64_t serial_ = 0;
};

}  // namespace hop
