#pragma once
// A clean scene with helpers to build UI trees and to press, drag and release through the engine loop.

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "support/TestSupport.h"

namespace uitest {

class UiFixture : public ::testing::Test {
public:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override {
        if (hop::Input::PointerHeld()) hop::Input::Push({hop::PointerType::Up, {}});
        hop::Input::ClearEvents();
        hop::Engine::Reset();
    }

    hop::GameObject* NewCanvas(const std::string& name, int sortingOrder = 0) {
        hop::GameObject* o = hop::Engine::ActiveScene()->CreateObject(name);
        o->AddComponent<hop::Canvas>()->sortingOrder = sortingOrder;
        return o;
    }
    // An element centred on its anchors' point (anchors and pivot at the centre unless changed).
    hop::GameObject* NewRect(const std::string& name, hop::GameObject* parent, hop::Vec2 position, hop::Vec2 size) {
        hop::GameObject* o = hop::Engine::ActiveScene()->CreateObject(name, &parent->GetTransform());
        auto* rt = o->AddComponent<hop::RectTransform>();
        rt->sizeDelta = size;
        rt->SetAnchoredPosition(position);
        return o;
    }
    hop::Image* NewImage(const std::string& name, hop::GameObject* parent, hop::Vec2 position, hop::Vec2 size) {
        return NewRect(name, parent, position, size)->AddComponent<hop::Image>();
    }
    // An image that stretches over its whole parent.
    hop::Image* NewFullImage(const std::string& name, hop::GameObject* parent) {
        hop::GameObject* o = NewRect(name, parent, {}, {});
        auto* rt = o->GetComponent<hop::RectTransform>();
        rt->anchorMin = {0, 0};
        rt->anchorMax = {1, 1};
        return o->AddComponent<hop::Image>();
    }

    // Screen centre of the reference screen.
    static constexpr hop::Vec2 kCenter{540, 960};

    void Down(hop::Vec2 p) { hop::Input::Push({hop::PointerType::Down, p}); }
    void MoveTo(hop::Vec2 p) { hop::Input::Push({hop::PointerType::Move, p}); }
    void Up(hop::Vec2 p) { hop::Input::Push({hop::PointerType::Up, p}); }
    void Frame() { hop::Engine::Frame(1.0f / 60.0f); }

    hoptest::TempDir dir_;
};

}  // namespace uitest
