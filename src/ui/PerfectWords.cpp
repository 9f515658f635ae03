/*
 * Shows a randomly picked word picture when TryToShow is raised. ChooseWord sets the sprite and
 * records the word, Show grows the image from zero scale, and a routine then waits out the
 * lifetime before switching the canvas off. The _isActive flag spans growth and wait, and requests
 * during that time are dropped.
 */
#include "ui/PerfectWords.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/RectTransform.h"

namespace Root::Scripts::UI {

HOP_REGISTER_COMPONENT(PerfectWords);

void WordStruct::Fields(hop::FieldVisitor& v) {
    v("text", text);
    v("sprite", sprite);
}

void PerfectWords::Fields(hop::FieldVisitor& v) {
    v("targetScale", targetScale);
    v("appearanceRate", appearanceRate);
    v("lifetime", lifetime);
    v("curve", curve);
    v("words", words);
    v("canvas", canvas);
    v("canvasGroup", canvasGroup);
    v("image", image);
    v("visualEffect", _visualEffect);
}

void PerfectWords::OnCreated() {
    // An effect set through the fields wins; otherwise the one on this same object is used, if
    // there is one.
    if (!_visualEffect) _visualEffect = GetGameObject()->GetComponent<Elements::VisualEffect>();
    _candidates.reserve(words.size());
    _prevWords.reserve(3);
}

void PerfectWords::OnEnabled() { TryToShow.Subscribe<&PerfectWords::OnTryToShow>(this); }

void PerfectWords::OnDisabled() { TryToShow.Unsubscribe<&PerfectWords::OnTryToShow>(this); }

void PerfectWords::OnTryToShow() {
    if (_isActive) return;
    // Must run before Show, because it puts the new picture on the image that Show scales.
    if (!ChooseWord()) return;
    Show();
    if (Elements::VisualEffect* effect = _visualEffect.Get())
        if (hop::Image* i = image.Get())
            if (hop::RectTransform* rt = i->GetGameObject()->GetComponent<hop::RectTransform>())
                effect->Play(rt->WorldPosition());
}

const WordStruct* PerfectWords::ChooseWord() {
    if (words.empty()) return nullptr;
    // Kept storage: choosing a word in play allocates nothing.
    std::vector<const WordStruct*>& candidates = _candidates;
    candidates.clear();
    for (const WordStruct& w : words) {
        bool recent = false;
        for (const WordStruct& p : _prevWords) recent = recent || p.text == w.text;
        if (!recent) candidates.push_back(&w);
    }
    // With texts A, B and C and A, B shown last, only C is left. With just A and B, both are
    // recent, so the full list is used again.
    if (candidates.empty())
        for (const WordStruct& w : words) candidates.push_back(&w);
    const WordStruct* picked = candidates[hop::Random::Range(0, static_cast<int>(candidates.size()))];
    SetSprite(picked->sprite);
    // Drops the oldest entry first, so the history holds at most two after the push. The picked
    // pointer stays valid because it points into words, not into the history.
    ValidatePrevWords();
    _prevWords.push_back(*picked);
    // Points to the stored copy, which the next choice may move or erase; callers should not keep
    // it.
    return &_prevWords.back();
}

void PerfectWords::ValidatePrevWords() {
    if (_prevWords.size() >= 2) _prevWords.erase(_prevWords.begin());
}

void PerfectWords::SetSprite(const std::shared_ptr<hop::Texture>& picture) {
    if (hop::Image* i = image.Get()) {
        i->SetSprite(picture);
        i->SetNativeSize();
    }
}

void PerfectWords::Show() {
    hop::Image* i = image.Get();
    if (!i) return;
    hop::Transform& t = i->GetTransform();
    t.SetLocalScale({0, 0, 0});
    // Stops an earlier growth, which would otherwise scale the same transform alongside the new
    // one.
    _sequence.Kill();
    _sequence = hop::Sequence::Create();
    // A rate of 20 gives 0.5 seconds of growth; a rate of zero or below gives a duration of 0
    // instead of a division by zero.
    _sequence.Append(hop::Tweens::Scale(t, targetScale, appearanceRate > 0 ? 10 / appearanceRate : 0))
        .SetEase(curve)
        .SetLink(this)
        .OnStart([this] {
            // Set when the sequence starts, not when Show is called, and left false if there is no
            // image.
            _isActive = true;
            if (hop::Canvas* c = canvas.Get()) c->SetEnabled(true);
        })
        .OnComplete([this] { OnCompleteSequence(); });
}

void PerfectWords::OnCompleteSequence() {
    // An older wait left running would hide the new word too early.
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = StartRoutine(WaitAndDoAction(lifetime, [this] {
        _isActive = false;
        if (hop::Canvas* c = canvas.Get()) c->SetEnabled(false);
    }));
}

hop::Routine PerfectWords::WaitAndDoAction(float time, std::function<void()> action) {
    // A time of zero or less skips the loop, and the action runs without waiting a frame.
    while (time > 0) {
        time -= hop::Time::DeltaTime();
        co_await hop::NextFrame{};
    }
    if (action) action();
}

}  // namespace Root::Scripts::UI
