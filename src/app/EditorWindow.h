#pragma once
// The level editor's window: `hopline --edit N`. The game's scene and renderer with the editor's
// panels drawn over it in Dear ImGui; the editing itself is editor/LevelEditor.

namespace hop {

struct Options;

// Runs the editor on level *o.edit until its window closes; the process exit code.
int RunEditor(const Options& o);

}  // namespace hop
