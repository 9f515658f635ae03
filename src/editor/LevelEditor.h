#pragma once
// The level editor's model: one level description being edited, the selection, every change as an
// undoable step, the layout check of the level as built, and saving in the level file layout. It
// drives the scene's level builder, so what is edited is the level as play builds it; the window
// (app/EditorWindow) only turns mouse and keys into these calls.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levels/LevelCheck.h"
#include "levels/LevelConfig.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Math.h"

namespace Root::Scripts::Levels {
class BackgroundData;
class ConfigBuilderManager;
}  // namespace Root::Scripts::Levels

namespace Root::Scripts::Editor {

// One template the builder can clone, as the palette offers it.
struct PaletteEntry {
    std::string uniqueId;
    Levels::PrefabType prefabType = Levels::PrefabType::Undefined;
    bool rotator = false, mover = false, shaker = false;  // components that take a settings record
};

class LevelEditor {
public:
    static constexpr size_t kUndoSteps = 256;

    explicit LevelEditor(Levels::ConfigBuilderManager& builder);

    // Opens level n of the assets' Levels folder; a level without a file starts empty (a start
    // trampoline, a goal and side walls). False with error set when the file is there but unreadable.
    bool Open(int32_t levelNumber, std::string& error);
    // Writes the level to Levels/Level_<SaveNumber()>.json under the assets folder, atomically.
    bool Save(std::string& error);
    // The file Save writes.
    std::string SaveFile() const;
    // The level as Save writes it.
    std::string Text();
    // True when the level differs from what was opened or last saved.
    bool Dirty();

    const Levels::LevelConfig& Level() const { return _level; }
    int32_t SaveNumber() const { return _saveNumber; }
    void SetSaveNumber(int32_t n);
    void SetIdealNumberShoots(int32_t n);
    void SetBackground(std::shared_ptr<Levels::BackgroundData> background);
    const std::vector<PaletteEntry>& Palette() const { return _palette; }

    // Selection, by index into the item list.
    const std::vector<int32_t>& Selection() const { return _selection; }
    bool IsSelected(int32_t item) const;
    void Select(int32_t item, bool add = false);
    void SelectAll();
    void ClearSelection() { _selection.clear(); }
    // Every item whose bounds meet the box.
    void SelectBox(hop::Vec2 a, hop::Vec2 b, bool add = false);
    // The item under a world point: the smallest of those whose bounds hold it (a coin before the
    // trampoline behind it), the later one in the list on a tie; -1 for none.
    int32_t Pick(hop::Vec2 world) const;
    // World bounds of an item as built (its colliders, a trampoline's landing zone left out).
    bool Bounds(int32_t item, hop::Vec3& min, hop::Vec3& max) const;

    // Grid step for placing and moving (0: none).
    float grid = 0;

    // Each of these is one undo step.
    int32_t Place(const std::string& uniqueId, hop::Vec2 at);
    void MoveSelection(hop::Vec2 delta);
    void RotateSelection(float degrees);
    void ScaleSelection(float factor);
    void DeleteSelection();
    void Copy();
    void Paste();
    void DuplicateSelection();

    // A drag is one step however many moves it makes: Begin, then Drag* calls, then End.
    void BeginDrag();
    // Moves the selection to its place at drag start plus delta (snapped to the grid).
    void DragMove(hop::Vec2 delta);
    // Turns the selection about its centre to its angle at drag start plus degrees (snap: a step).
    void DragRotate(float degrees, float snap);
    // Scales the selection by factor of its scale at drag start.
    void DragScale(float factor);
    void EndDrag();

    // Applies an edit made elsewhere (the inspector) to one item as one step.
    void ReplaceItem(int32_t item, const Levels::ItemData& data);

    bool Undo();
    bool Redo();
    size_t UndoDepth() const { return _undo.size(); }
    size_t RedoDepth() const { return _redo.size(); }

    // Rebuilds the level in the scene after a change and checks it; the window calls it once a frame
    // (it does nothing when nothing changed). Returns true when it rebuilt.
    bool Rebuild();
    // Marks the level for a rebuild even though it did not change (after a play-test).
    void Invalidate() { _built = false; }
    const std::vector<Levels::LevelProblem>& Problems() const { return _problems; }

private:
    struct Snapshot {
        std::vector<Levels::ItemData> items;
        std::vector<int32_t> selection;
        std::shared_ptr<Levels::BackgroundData> background;
        int32_t idealShots = 0;
    };
    Snapshot Take() const;
    void Restore(const Snapshot& s);
    // Records the state before a change; call before every change.
    void Step();
    void Changed() { _built = false; }
    hop::Vec2 SelectionCentre() const;
    void ReadPalette();
    const PaletteEntry* Entry(const std::string& uniqueId) const;
    hop::GameObject* Clone(int32_t item) const;
    float Snap(float v) const;

    Levels::ConfigBuilderManager& _builder;
    Levels::LevelConfig _level;
    int32_t _saveNumber = 1;
    std::string _savedText;
    std::vector<PaletteEntry> _palette;
    std::vector<int32_t> _selection;
    std::vector<Levels::ItemData> _clipboard;
    std::vector<Snapshot> _undo, _redo;
    bool _dragging = false;
    std::vector<Levels::ItemData> _dragStart;
    bool _dragChanged = false;
    bool _built = false;
    // Clone of each item (null where the builder skipped it), as of the last rebuild.
    std::vector<hop::Ref<hop::GameObject>> _clones;
    std::vector<Levels::LevelProblem> _problems;
};

}  // namespace Root::Scripts::Editor
