#pragma once
// Praise words: when the ball reaches the goal, a word picture grows from nothing over the play field
// with a particle effect, stays for lifetime seconds and goes. The word is drawn at random from words,
// never one of the two shown last.

#include <string>
#include <vector>

#include "core/Hub.h"
#include "elements/VisualEffect.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/graphics/Texture.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace Root::Scripts::UI {

struct WordStruct {
    // Tells words apart for the no-repeat rule; not shown.
    std::string text;
    std::shared_ptr<hop::Texture> sprite;

    void Fields(hop::FieldVisitor& v);
};

class PerfectWords final : public hop::Component {
public:
    HOP_COMPONENT(PerfectWords)
    static constexpr auto& TryToShow = PerfectWordsEvents::TryToShow;

    float targetScale = 1;
    // The growth lasts 10 / appearanceRate seconds.
    float appearanceRate = 1;
    float lifetime = 1;
    hop::EaseSetting curve;
    std::vector<WordStruct> words;
    hop::Ref<hop::Canvas> canvas;
    hop::Ref<hop::CanvasGroup> canvasGroup;
    hop::Ref<hop::Image> image;

    void OnTryToShow();
    // Picks a word none of the last two shown share a text with and remembers it; null when words is
    // empty. With fewer than three distinct words the rule cannot hold: then any word may come.
    const WordStruct* ChooseWord();
    void SetSprite(const std::shared_ptr<hop::Texture>& picture);
    void Show();

    bool IsActive() const { return _isActive; }
    const std::vector<WordStruct>& PrevWords() const { return _prevWords; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void ValidatePrevWords();
    void OnCompleteSequence();
    hop::Routine WaitAndDoAction(float time, std::function<void()> action);

    hop::Ref<Elements::VisualEffect> _visualEffect;
    hop::Sequence _sequence;
    std::vector<WordStruct> _prevWords;          // the last two shown, oldest first
    std::vector<const WordStruct*> _candidates;  // scratch of ChooseWord
    bool _isActive = false;
    hop::RoutineHandle _waitCor;
};

}  // namespace Root::Scripts::UI
