/*
 * Edits one level in memory and shows it as objects built in the scene. An edit saves a snapshot
 * for undo, changes the item list and calls Changed(); Rebuild() then builds the level and reads
 * back its clones and problems, so several edits between two calls cost one build. The selection,
 * the clones and the copy made at the start of a drag all refer to items by their index in the
 * list. Drags work from that copy, so a whole drag is one undo step.
 */
#include "editor/LevelEditor.h"

#include <algorithm>
#include <cmath>

#include "core/Hub.h"
#include "levels/BackgroundData.h"
#include "levels/Backgrounds.h"
#include "levels/ConfigBuilderManager.h"
#include "levels/Item.h"
#include "levels/LevelWriter.h"
#include "platform/engine/Files.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Template.h"

namespace Root::Scripts::Editor {

using Levels::ItemData;
using Levels::PrefabType;

namespace {

std::string LevelPathOf(int32_t n) { return Levels::ConfigBuilderManager::LevelPath(n); }

// The item as placed, turned by `degrees` about z.
hop::Quat Turned(hop::Quat q, float degrees) { return (hop::Quat::Euler(0, 0, degrees) * q).Normalized(); }

// `d` placed at `to`; a mover's far point keeps its offset from the item's place at `from`, so the
// path keeps its shape.
ItemData MovedTo(ItemData d, const ItemData& from, hop::Vec3 to) {
    d.SetPosition(to);
    if (!from.MoverData().Present()) return d;
    Levels::MoverData m = from.MoverData();
    // An item at (1, 2) with its far point at (1, 5), moved to (3, 2), gets the far point (3, 5).
    // The offset is taken from the item as it was at the start, so repeated calls in one drag do
    // not add up.
    m.TargetPos = m.TargetPos + hop::Vec2{to.x - from.Position().x, to.y - from.Position().y};
    ItemData out(d.PrefabType(), d.UniqueId(), d.Position(), d.Rotation(), d.Scale(), d.RotatorData(), m,
                 d.ShakerData());
    // The rotator and shaker stay present or absent as they were; the mover is present, since the
    // early return has dealt with the other case.
    out.SetRecordsPresent(d.RotatorData().Present(), true, d.ShakerData().Present());
    return out;
}

}  // namespace

// The palette is read once here; after a change to the builder's itemList, ReadPalette must be
// called again.
LevelEditor::LevelEditor(Levels::ConfigBuilderManager& builder) : _builder(builder) { ReadPalette(); }

void LevelEditor::ReadPalette() {
    _palette.clear();
    for (const auto& t : _builder.itemList) {
        if (!t) continue;
        Levels::Item item;
        // Items are placed and looked up by id, so a template without a readable item or an id
        // cannot be offered.
        if (!Levels::ConfigBuilderManager::ReadItem(*t, item) || item.UniqueId().empty()) continue;
        PaletteEntry e;
        e.uniqueId = item.UniqueId();
        e.prefabType = item.PrefabType();
        // Remembered so that a placed item gets just the records its template has components for.
        e.rotator = hop::RootHasComponent(*t, "Rotator");
        e.mover = hop::RootHasComponent(*t, "Mover");
        e.shaker = hop::RootHasComponent(*t, "Shaker");
        _palette.push_back(std::move(e));
    }
}

// The pointer leads into _palette and is good only until ReadPalette runs again. With duplicate
// ids the first entry wins.
const PaletteEntry* LevelEditor::Entry(const std::string& uniqueId) const {
    for (const PaletteEntry& e : _palette)
        if (e.uniqueId == uniqueId) return &e;
    return nullptr;
}

bool LevelEditor::Open(int32_t levelNumber, std::string& error) {
    // Level numbers start at 1, so a request for 0 or -3 opens level 1.
    _saveNumber = std::max(1, levelNumber);
    const std::string file = hop::Resources::FilePath(LevelPathOf(_saveNumber), ".json");
    Levels::LevelConfig level;
    if (hop::Resources::Exists(LevelPathOf(_saveNumber))) {
        if (!level.LoadFile(file, error)) return false;
    } else {
        // A new level: the start low, the goal at the top, side walls between.
        level.Id = "Level_" + std::to_string(_saveNumber);
        level.backgroundData = hop::Resources::Load<Levels::BackgroundData>("backgrounds/Dawn");
        _level = std::move(level);
        _savedText.clear();
        _level.ItemDataList.clear();
        auto add = [&](const char* id, float x, float y) {
            const PaletteEntry* e = Entry(id);
            // An id the palette lacks is left out, so a new level can still be opened when the
            // builder has no such template.
            if (!e) return;
            ItemData d(e->prefabType, id, {x, y, 0}, hop::Quat::Identity(), hop::Vec3::One(), {}, {}, {});
            d.SetRecordsPresent(e->rotator, e->mover, e->shaker);
            _level.ItemDataList.push_back(d);
        };
        add("StartTrampoline", 0, -3.5f);
        add("Goal", 0, 8.5f);
        // Gives rows at -4.5, -1.5, 1.5, 4.5, 7.5 and 10.5, twelve walls in all. These values are
        // exact in a float, so the last row is not lost to rounding.
        for (float y = -4.5f; y <= 10.5f; y += 3) {
            add("Wall", -3.0f, y);
            add("Wall", 3.0f, y);
        }
        // Walls stand still: their mover's far point is their own place.
        for (ItemData& d : _level.ItemDataList)
            if (d.MoverData().Present())
                d = ItemData(d.PrefabType(), d.UniqueId(), d.Position(), d.Rotation(), d.Scale(), d.RotatorData(),
                             Levels::MoverData({d.Position().x, d.Position().y}, 2, false), d.ShakerData());
        _selection.clear();
        _undo.clear();
        _redo.clear();
        Changed();
        return true;
    }
    _level = std::move(level);
    // The level as this editor writes it, not the file's own bytes, so a file that is merely laid
    // out differently does not open as changed.
    _savedText = Text();
    // The selection and the snapshots belong to the level that was open before; an undo would
    // otherwise bring its items into this one.
    _selection.clear();
    _undo.clear();
    _redo.clear();
    Changed();
    return true;
}

std::string LevelEditor::SaveFile() const { return hop::Resources::FilePath(LevelPathOf(_saveNumber), ".json"); }

std::string LevelEditor::Text() { return Levels::WriteLevelText(_level); }

// Compares whole texts rather than keeping a flag, so undoing back to the saved state counts as
// unchanged again. Each call writes out the full level text.
bool LevelEditor::Dirty() { return Text() != _savedText; }

bool LevelEditor::Save(std::string& error) {
    std::string text = Text();
    if (!hop::WriteFileAtomically(SaveFile(), text, error)) return false;
    // Remembered only once the write has succeeded, so a failed save leaves the level marked as
    // changed.
    _savedText = std::move(text);
    return true;
}

void LevelEditor::SetSaveNumber(int32_t n) {
    if (n < 1 || n == _saveNumber) return;
    _saveNumber = n;
    _savedText.clear();  // a different file: not saved there yet
}

void LevelEditor::SetIdealNumberShoots(int32_t n) {
    if (n == _level.IdealNumberShoots) return;
    Step();
    _level.IdealNumberShoots = std::max(0, n);
}

void LevelEditor::SetBackground(std::shared_ptr<Levels::BackgroundData> background) {
    // Compares pointers, so choosing the background already in use adds no undo step.
    if (background == _level.backgroundData) return;
    Step();
    _level.backgroundData = std::move(background);
    Changed();
}

// --- selection ---

bool LevelEditor::IsSelected(int32_t item) const {
    return std::find(_selection.begin(), _selection.end(), item) != _selection.end();
}

// With add, an item already selected is taken out again. An index of -1, as Pick returns for empty
// space, clears the selection unless add is set.
void LevelEditor::Select(int32_t item, bool add) {
    if (!add) _selection.clear();
    if (item < 0 || item >= static_cast<int32_t>(_level.ItemDataList.size())) return;
    if (add && IsSelected(item)) std::erase(_selection, item);
    else if (!IsSelected(item)) _selection.push_back(item);
}

void LevelEditor::SelectAll() {
    _selection.clear();
    for (int32_t i = 0; i < static_cast<int32_t>(_level.ItemDataList.size()); ++i) _selection.push_back(i);
}

hop::GameObject* LevelEditor::Clone(int32_t item) const {
    // The clones are those of the last Rebuild(), so an item added since then has none and gives
    // null.
    return item >= 0 && item < static_cast<int32_t>(_clones.size()) ? _clones[item].Get() : nullptr;
}

bool LevelEditor::Bounds(int32_t item, hop::Vec3& min, hop::Vec3& max) const {
    if (hop::GameObject* g = Clone(item); g && Levels::ItemBounds(g, min, max)) return true;
    if (item < 0 || item >= static_cast<int32_t>(_level.ItemDataList.size())) return false;
    // Not built (an unknown id): a small box at its place, so it can still be picked and removed.
    const hop::Vec3 p = _level.ItemDataList[item].Position();
    min = p - hop::Vec3{0.25f, 0.25f, 0};
    max = p + hop::Vec3{0.25f, 0.25f, 0};
    return true;
}

void LevelEditor::SelectBox(hop::Vec2 a, hop::Vec2 b, bool add) {
    if (!add) _selection.clear();
    // The corners may come in any order, depending on which way the box was drawn.
    const float x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x), y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
    for (int32_t i = 0; i < static_cast<int32_t>(_level.ItemDataList.size()); ++i) {
        hop::Vec3 mn, mx;
        // Overlap is enough, and touching edges count: a box from x 0 to 2 reaches an item
        // spanning 1.5 to 3, but not one spanning 2.1 to 3.
        if (Bounds(i, mn, mx) && mx.x >= x0 && mn.x <= x1 && mx.y >= y0 && mn.y <= y1 && !IsSelected(i))
            _selection.push_back(i);
    }
}

int32_t LevelEditor::Pick(hop::Vec2 p) const {
    int32_t best = -1;
    float bestArea = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(_level.ItemDataList.size()); ++i) {
        hop::Vec3 mn, mx;
        if (!Bounds(i, mn, mx) || p.x < mn.x || p.x > mx.x || p.y < mn.y || p.y > mx.y) continue;
        const float area = (mx.x - mn.x) * (mx.y - mn.y);
        // The smallest box under the point wins, so a 0.5 by 0.5 item can be picked in front of a
        // 4 by 4 one. On equal areas the later item wins.
        if (best < 0 || area <= bestArea) best = i, bestArea = area;
    }
    return best;
}

// --- changes ---

LevelEditor::Snapshot LevelEditor::Take() const {
    // The save number is not part of a snapshot, so undo never changes which file is written. The
    // background is shared, not copied.
    return {_level.ItemDataList, _selection, _level.backgroundData, _level.IdealNumberShoots};
}

void LevelEditor::Restore(const Snapshot& s) {
    _level.ItemDataList = s.items;
    _selection = s.selection;
    _level.backgroundData = s.background;
    _level.IdealNumberShoots = s.idealShots;
    Changed();
}

// Must be called before the change, as it records the state to go back to. A new change also drops
// the redo list, whose states no longer follow from this one.
void LevelEditor::Step() {
    _undo.push_back(Take());
    if (_undo.size() > kUndoSteps) _undo.erase(_undo.begin());
    _redo.clear();
}

bool LevelEditor::Undo() {
    // During a drag the newest snapshot belongs to that drag, and EndDrag may still take it back.
    if (_dragging || _undo.empty()) return false;
    _redo.push_back(Take());
    // Restored before the pop, because the snapshot is read in place from the list.
    Restore(_undo.back());
    _undo.pop_back();
    return true;
}

bool LevelEditor::Redo() {
    if (_dragging || _redo.empty()) return false;
    // Needs no trimming: redo only gives back steps that Undo took off the list.
    _undo.push_back(Take());
    Restore(_redo.back());
    _redo.pop_back();
    return true;
}

// With a grid of 0.5, 1.3 becomes 2.6 steps, rounds to 3 and gives 1.5. A grid of 0 or less turns
// snapping off.
float LevelEditor::Snap(float v) const { return grid > 0 ? std::round(v / grid) * grid : v; }

int32_t LevelEditor::Place(const std::string& uniqueId, hop::Vec2 at) {
    const PaletteEntry* e = Entry(uniqueId);
    if (!e) return -1;
    Step();
    const hop::Vec3 p{Snap(at.x), Snap(at.y), 0};
    // The mover's far point is the item's own place, so a new mover has no path until one is set.
    ItemData d(e->prefabType, uniqueId, p, hop::Quat::Identity(), hop::Vec3::One(), {},
               Levels::MoverData({p.x, p.y}, 2, false), {});
    d.SetRecordsPresent(e->rotator, e->mover, e->shaker);
    _level.ItemDataList.push_back(d);
    const auto index = static_cast<int32_t>(_level.ItemDataList.size()) - 1;
    _selection = {index};
    Changed();
    return index;
}

// The mean of the item positions, not the middle of their bounds, so many items on one side pull
// it that way.
hop::Vec2 LevelEditor::SelectionCentre() const {
    hop::Vec2 c;
    for (int32_t i : _selection)
        c = c + hop::Vec2{_level.ItemDataList[i].Position().x, _level.ItemDataList[i].Position().y};
    return _selection.empty() ? c : c * (1.0f / static_cast<float>(_selection.size()));
}

void LevelEditor::MoveSelection(hop::Vec2 delta) {
    if (_selection.empty()) return;
    // Run as a complete drag, so that a single move shares the drag's snapping, mover handling and
    // undo step.
    BeginDrag();
    DragMove(delta);
    EndDrag();
}

void LevelEditor::RotateSelection(float degrees) {
    if (_selection.empty()) return;
    BeginDrag();
    DragRotate(degrees, 0);
    EndDrag();
}

void LevelEditor::ScaleSelection(float factor) {
    if (_selection.empty()) return;
    BeginDrag();
    DragScale(factor);
    EndDrag();
}

void LevelEditor::BeginDrag() {
    _dragging = true;
    _dragChanged = false;
    _dragStart = _level.ItemDataList;
    // Pushed directly rather than through Step(), which would clear the redo list and might drop
    // the oldest step even if the drag then changes nothing. EndDrag does both once a change is
    // known.
    _undo.push_back(Take());  // taken back at the end if the drag changed nothing
}

void LevelEditor::DragMove(hop::Vec2 delta) {
    if (!_dragging) return;
    // The selection and the item count must stay the same until EndDrag, since these indices also
    // read _dragStart.
    for (int32_t i : _selection) {
        const hop::Vec3 p = _dragStart[i].Position();
        // The delta counts from the start of the drag, not from the last call. The resulting place
        // is snapped, not the delta: with a grid of 0.5, an item at 0.3 moved by 0.5 lands on 1.
        _level.ItemDataList[i] =
            MovedTo(_level.ItemDataList[i], _dragStart[i], {Snap(p.x + delta.x), Snap(p.y + delta.y), p.z});
    }
    _dragChanged = true;
    Changed();
}

void LevelEditor::DragRotate(float degrees, float snap) {
    if (!_dragging) return;
    // With a snap of 15, a turn of 22 degrees becomes 15 and one of 23 becomes 30.
    if (snap > 0) degrees = std::round(degrees / snap) * snap;
    // Several items turn about their common centre; one turns in place.
    hop::Vec2 c;
    for (int32_t i : _selection) c = c + hop::Vec2{_dragStart[i].Position().x, _dragStart[i].Position().y};
    // The lower limit of 1 avoids a division by zero when nothing is selected.
    c = c * (1.0f / static_cast<float>(std::max<size_t>(1, _selection.size())));
    const float r = degrees * hop::kDeg2Rad, cs = std::cos(r), sn = std::sin(r);
    for (int32_t i : _selection) {
        const ItemData& from = _dragStart[i];
        ItemData d = _level.ItemDataList[i];
        const hop::Vec3 p = from.Position();
        const float dx = p.x - c.x, dy = p.y - c.y;
        // Turns the offset from the centre: an item 2 to the right of it goes 2 above it after 90
        // degrees. The new place is not snapped to the grid, which would distort the group.
        d = MovedTo(d, from, {c.x + dx * cs - dy * sn, c.y + dx * sn + dy * cs, p.z});
        d.SetRotation(Turned(from.Rotation(), degrees));
        _level.ItemDataList[i] = d;
    }
    _dragChanged = true;
    Changed();
}

void LevelEditor::DragScale(float factor) {
    // Written as a negation so that NaN is refused along with zero and negative factors.
    if (!_dragging || !(factor > 0)) return;
    for (int32_t i : _selection) {
        ItemData d = _level.ItemDataList[i];
        // Scales from the size at the start of the drag, so calls with 1.5 and then 2 give double
        // size, not triple. Positions stay, so each item grows in place.
        d.SetScale(_dragStart[i].Scale() * factor);
        _level.ItemDataList[i] = d;
    }
    _dragChanged = true;
    Changed();
}

void LevelEditor::EndDrag() {
    if (!_dragging) return;
    _dragging = false;
    if (!_dragChanged) {
        // Takes back the snapshot from BeginDrag, so a mere click leaves neither an empty undo
        // step nor a lost redo list.
        _undo.pop_back();
        return;
    }
    if (_undo.size() > kUndoSteps) _undo.erase(_undo.begin());
    _redo.clear();
}

void LevelEditor::ReplaceItem(int32_t item, const ItemData& data) {
    if (item < 0 || item >= static_cast<int32_t>(_level.ItemDataList.size())) return;
    Step();
    _level.ItemDataList[item] = data;
    Changed();
}

void LevelEditor::DeleteSelection() {
    if (_selection.empty()) return;
    // Taken while the items are still selected, so an undo brings back the selection too.
    Step();
    std::vector<int32_t> gone = _selection;
    // Highest index first, because each erase shifts the items after it: with 1 and 3 selected,
    // erasing 1 first would move item 3 to index 2.
    std::sort(gone.rbegin(), gone.rend());
    for (int32_t i : gone) _level.ItemDataList.erase(_level.ItemDataList.begin() + i);
    _selection.clear();
    Changed();
}

void LevelEditor::Copy() {
    _clipboard.clear();
    std::vector<int32_t> order = _selection;
    // Sorted so that pasted items keep their order in the level, whatever order they were selected
    // in.
    std::sort(order.begin(), order.end());
    for (int32_t i : order) _clipboard.push_back(_level.ItemDataList[i]);
}

void LevelEditor::Paste() {
    if (_clipboard.empty()) return;
    Step();
    _selection.clear();
    // Pasted a little up and right of the originals, so they are seen as new.
    const hop::Vec2 offset{grid > 0 ? grid : 0.25f, grid > 0 ? grid : 0.25f};
    for (ItemData d : _clipboard) {
        d.SetPosition(d.Position() + hop::Vec3{offset.x, offset.y, 0});
        _level.ItemDataList.push_back(d);
        _selection.push_back(static_cast<int32_t>(_level.ItemDataList.size()) - 1);
    }
    // With a grid of 0.5, an item copied at (1, 1) is pasted at (1.5, 1.5) and then at (2, 2).
    _clipboard.clear();
    for (int32_t i : _selection) _clipboard.push_back(_level.ItemDataList[i]);  // the next paste goes further
    Changed();
}

void LevelEditor::DuplicateSelection() {
    if (_selection.empty()) return;
    // Copy and Paste both overwrite the clipboard, so it is put back afterwards and duplicating
    // does not lose what was copied before.
    auto keep = _clipboard;
    Copy();
    Paste();
    _clipboard = std::move(keep);
}

// --- the level in the scene ---

bool LevelEditor::Rebuild() {
    // The result tells the caller whether the scene objects were replaced by this call.
    if (_built) return false;
    _built = true;
    _builder.BuildConfig(_level, SaveFile());
    // The editor shows the level's own background, also on the last level (which play replaces).
    Levels::Backgrounds::Set.Raise(_level.backgroundData.get());
    // Must follow BuildConfig, as the clones and the problems are both read from what the builder
    // has just built.
    std::vector<hop::GameObject*> clones = Levels::BuiltClones(_level, _builder);
    _clones.assign(clones.begin(), clones.end());
    _problems = Levels::CheckBuiltLevel(_level, _builder);
    return true;
}

}  // namespace Root::Scripts::Editor
