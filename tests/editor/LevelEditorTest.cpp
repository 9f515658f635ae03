/*
 * Exercises the level editor together with the code that plays its files: levels are opened,
 * changed, saved, read back with LevelConfig and built by the ConfigBuilderManager of the main
 * scene. The fixture works on a temporary copy of the assets and ties the editor to that scene's
 * builder. Many checks compare the level's written text, since equal text stands for an equal
 * level. Pick and Problems look at the built level, so the tests call Rebuild after an edit before
 * asking them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "core/PlayerProfile.h"
#include "editor/LevelEditor.h"
#include "levels/ConfigBuilderManager.h"
#include "levels/LevelWriter.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using Root::Scripts::PlayerProfile;
using Root::Scripts::Editor::LevelEditor;
using Root::Scripts::Levels::ConfigBuilderManager;
using Root::Scripts::Levels::LevelConfig;
using Root::Scripts::Levels::PrefabType;
using Root::Scripts::Levels::WriteLevelText;

namespace {

// The editor on the main scene, over a copy of the assets so that saving touches nothing real.
class LevelEditorTest : public ::testing::Test {
protected:
    // The order matters: the assets must be copied before the engine is pointed at them, and the
    // layers and current level set before the scene loads. A failed ASSERT here skips the test
    // body, though TearDown still runs and copes with an editor that was never made.
    void SetUp() override {
        std::filesystem::copy(HOPLINE_ASSETS_DIR, assets(), std::filesystem::copy_options::recursive);
        hoptest::ResetEngine(assets());
        ASSERT_TRUE(hoptest::UseProjectLayers());
        PlayerProfile::SetCurrentLevel(1);
        hop::Engine::LoadScene("scenes/Main");
        ASSERT_NE(hop::Engine::ActiveScene(), nullptr) << hop::Engine::SceneError();
        // Gives the scene's components their first frames before the builder is looked up and
        // handed to the editor.
        hoptest::RunFrames(2);
        builder = hop::Engine::ActiveScene()->FindFirst<ConfigBuilderManager>();
        ASSERT_NE(builder, nullptr);
        editor = std::make_unique<LevelEditor>(*builder);
    }
    void TearDown() override {
        // The editor was made from a reference to the scene's builder, so it has to go before the
        // engine drops the scene.
        editor.reset();
        hop::Engine::Reset();
    }
    // A folder inside the temporary one, which the recursive copy creates.
    std::string assets() const { return dir.Path() + "/assets"; }
    static std::string Read(const std::string& file) {
        std::string text;
        hop::ReadTextFile(file, text);
        return text;
    }

    hoptest::TempDir dir;
    ConfigBuilderManager* builder = nullptr;
    std::unique_ptr<LevelEditor> editor;
};

// Runs over all shipped levels. Writing, reading and writing again must reach a fixed point, so
// opening and saving a level does not cause changes in its file.
TEST_F(LevelEditorTest, SavingALevelAndLoadingItForPlayGivesTheSameLevelAndTheSameBytes) {
    for (int n = 1; n <= ConfigBuilderManager::LevelAmount(); ++n) {
        SCOPED_TRACE(n);
        std::string error;
        ASSERT_TRUE(editor->Open(n, error)) << error;
        ASSERT_TRUE(editor->Save(error)) << error;
        const std::string saved = Read(editor->SaveFile());
        // What play reads from the saved file is what the editor had.
        LevelConfig played;
        ASSERT_TRUE(played.LoadFile(editor->SaveFile(), error)) << error;
        // Play's own loader reads the file and the result is written once more. A field the loader
        // or the writer dropped or altered would show as a difference in the text.
        EXPECT_EQ(WriteLevelText(played), saved);
        // Fatal, because the loop below indexes both lists with the same i.
        ASSERT_EQ(played.ItemDataList.size(), editor->Level().ItemDataList.size());
        for (size_t i = 0; i < played.ItemDataList.size(); ++i) {
            const auto& a = played.ItemDataList[i];
            const auto& b = editor->Level().ItemDataList[i];
            EXPECT_EQ(a.UniqueId(), b.UniqueId());
            // Position and rotation get a small tolerance because one side has been through the
            // file's decimal text and the other has not. The text itself is compared exactly
            // above.
            EXPECT_NEAR((a.Position() - b.Position()).Length(), 0, 0.0006f);
            EXPECT_NEAR(hop::Quat::Angle(a.Rotation(), b.Rotation()), 0, 0.01f);
            EXPECT_EQ(a.MoverData().Present(), b.MoverData().Present());
        }
        // Opened again and saved unchanged: not one byte moves.
        ASSERT_TRUE(editor->Open(n, error)) << error;
        // Opening must not count as a change, even though the editor has just read a file it wrote
        // itself.
        EXPECT_FALSE(editor->Dirty());
        ASSERT_TRUE(editor->Save(error)) << error;
        EXPECT_EQ(Read(editor->SaveFile()), saved);
    }
}

// Type names and numbers are both accepted on input, but the writer settles on numbers:
// "Trampoline" comes out as 1, and 3 stays 3.
TEST(LevelWriterTest, PrefabTypeIsReadByNameOrNumberAndWrittenAsTheLevelFormatsNumber) {
    hoptest::TempDir dir;
    dir.Write("Level_1.json", R"({"ItemDataList": [{"prefabType": "Trampoline", "uniqueId": "Trampoline"},
                                                    {"prefabType": 3, "uniqueId": "Wall"}]})");
    std::string error;
    LevelConfig read;
    ASSERT_TRUE(read.LoadFile(dir.File("Level_1.json"), error)) << error;
    const std::string text = WriteLevelText(read);
    // The search text also pins the key order and the spacing, with prefabType first and uniqueId
    // after it.
    EXPECT_NE(text.find(R"({"prefabType": 1, "uniqueId": "Trampoline")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"({"prefabType": 3, "uniqueId": "Wall")"), std::string::npos) << text;

    // The writer's output is fed back in, so this time both types are read from numbers.
    dir.Write("Level_2.json", text);
    LevelConfig again;
    ASSERT_TRUE(again.LoadFile(dir.File("Level_2.json"), error)) << error;
    ASSERT_EQ(again.ItemDataList.size(), 2u);
    EXPECT_EQ(again.ItemDataList[0].PrefabType(), PrefabType::Trampoline);
    // The type follows from the number 3 and not from the item's id, which is "Wall".
    EXPECT_EQ(again.ItemDataList[1].PrefabType(), PrefabType::Platform);
    EXPECT_EQ(WriteLevelText(again), text);
}

// Places each palette entry in turn and saves after each one, so the file grows item by item and a
// failure points at the entry that caused it.
TEST_F(LevelEditorTest, EveryTemplatePlacedComesBackFromItsFileWithItsSettingsRecords) {
    std::string error;
    ASSERT_TRUE(editor->Open(90, error)) << error;  // no such file: a new level
    // With an empty palette the loop below would pass without checking anything.
    ASSERT_FALSE(editor->Palette().empty());
    float y = -2;
    for (const auto& entry : editor->Palette()) {
        SCOPED_TRACE(entry.uniqueId);
        // Each item goes 0.75 higher than the last, the first at -1.25 and the second at -0.5, so
        // an item mistaken for its neighbour fails the height check. Place returns the new item's
        // index, and a negative one means that nothing was placed.
        const int32_t i = editor->Place(entry.uniqueId, {0.5f, y += 0.75f});
        ASSERT_GE(i, 0);
        ASSERT_TRUE(editor->Save(error)) << error;
        LevelConfig back;
        ASSERT_TRUE(back.LoadFile(editor->SaveFile(), error)) << error;
        ASSERT_EQ(back.ItemDataList.size(), editor->Level().ItemDataList.size());
        // The editor's index is used on the loaded list, which works because saving keeps the
        // order of the items.
        const auto& d = back.ItemDataList[static_cast<size_t>(i)];
        EXPECT_EQ(d.UniqueId(), entry.uniqueId);
        EXPECT_EQ(d.PrefabType(), entry.prefabType);
        EXPECT_NEAR(d.Position().y, y, 0.0006f);
        // The palette entry tells which settings records its template carries. A record must be
        // present in the file exactly when the entry says so.
        EXPECT_EQ(d.RotatorData().Present(), entry.rotator);
        EXPECT_EQ(d.MoverData().Present(), entry.mover);
        EXPECT_EQ(d.ShakerData().Present(), entry.shaker);
    }
    // It plays: the builder builds every item of the saved file.
    editor->Rebuild();
    EXPECT_EQ(builder->Items().size(), editor->Level().ItemDataList.size());
}

// Applies a chain of different edits, keeps the text after each, then walks the history back and
// forth against those texts.
TEST_F(LevelEditorTest, EveryChangeUndoesToTheStartAndRedoesToTheEnd) {
    std::string error;
    ASSERT_TRUE(editor->Open(2, error)) << error;
    const std::string start = editor->Text();
    // The steps build on each other and cannot be reordered freely. The move has no Select of its
    // own and relies on the selection that Place leaves, and scale and duplicate work on what the
    // rotate step selected.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"place",
         [&] {
             editor->Place("Coin", {0.4f, 2.2f});
         }},
        {"move",
         [&] {
             editor->MoveSelection({0.5f, -0.25f});
         }},
        {"rotate",
         [&] {
             editor->Select(3);
             editor->RotateSelection(15);
         }},
        {"scale", [&] { editor->ScaleSelection(1.5f); }},
        {"duplicate", [&] { editor->DuplicateSelection(); }},
        {"paste",
         [&] {
             editor->Select(1);
             editor->Copy();
             editor->Paste();
         }},
        {"delete",
         [&] {
             editor->Select(0);
             editor->Select(5, true);
             editor->DeleteSelection();
         }},
        {"drag",
         [&] {
             editor->Select(2);
             // Two moves between BeginDrag and EndDrag stand for a pointer passing through several
             // positions. They must be undone together.
             editor->BeginDrag();
             editor->DragMove({0.1f, 0});
             editor->DragMove({1, 1});
             editor->EndDrag();
         }},
        {"ideal shots", [&] { editor->SetIdealNumberShoots(7); }},
    };
    // The entry at k is the text after k changes, so nine changes give ten entries, with the
    // opened level at 0.
    std::vector<std::string> states{start};
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        states.push_back(editor->Text());
        // A change without effect would make its undo and redo checks pass for nothing.
        EXPECT_NE(states.back(), states[states.size() - 2]) << "the change changed nothing";
    }
    // The Select and Copy calls inside the changes add no steps either, or the depth would be more
    // than nine.
    EXPECT_EQ(editor->UndoDepth(), changes.size());  // a drag is one step
    // Starts at 9 and expects the text of state 8, and ends at 1 with the text as opened.
    for (size_t k = states.size() - 1; k > 0; --k) {
        ASSERT_TRUE(editor->Undo());
        EXPECT_EQ(editor->Text(), states[k - 1]) << "undo " << k;
    }
    // With the history used up, Undo reports false and leaves the level as it is.
    EXPECT_FALSE(editor->Undo());
    EXPECT_EQ(editor->Text(), start);
    for (size_t k = 1; k < states.size(); ++k) {
        ASSERT_TRUE(editor->Redo());
        EXPECT_EQ(editor->Text(), states[k]) << "redo " << k;
    }
    EXPECT_FALSE(editor->Redo());
}

TEST_F(LevelEditorTest, DragsSnapToTheGridAndTurnInStepsAndAMoverPathTravelsAlong) {
    std::string error;
    ASSERT_TRUE(editor->Open(3, error)) << error;
    // The first item with a moving record: its far point keeps its offset.
    int32_t mover = -1;
    for (size_t i = 0; i < editor->Level().ItemDataList.size() && mover < 0; ++i)
        if (editor->Level().ItemDataList[i].MoverData().Present()) mover = static_cast<int32_t>(i);
    // The rest needs a level with a mover in it. Should level 3 lose its movers, the test stops
    // here and does not index with -1.
    ASSERT_GE(mover, 0);
    // A copy and not a reference, because the drags below change the item in place.
    const auto before = editor->Level().ItemDataList[mover];
    editor->grid = 0.25f;
    editor->Select(mover);
    editor->BeginDrag();
    editor->DragMove({0.3f, 0.13f});
    editor->DragMove({0.61f, 0.13f});
    editor->EndDrag();
    editor->BeginDrag();
    // The 22 degrees asked for become 15, the nearest multiple of the step.
    editor->DragRotate(22, 15);  // Shift: 15-degree steps
    editor->EndDrag();
    const auto& after = editor->Level().ItemDataList[mover];
    // The position itself must lie on the grid, not just the distance dragged: 0.75 / 0.25 is 3
    // and passes, while 0.61 / 0.25 is 2.44 and fails.
    for (float v : {after.Position().x, after.Position().y})
        EXPECT_NEAR(v / 0.25f, std::round(v / 0.25f), 1e-3f) << v << " is off the grid";
    EXPECT_NEAR(hop::Quat::Angle(after.Rotation(), before.Rotation()), 15, 0.01f);
    // Measured from the result, since snapping makes the real move differ from the drag. The
    // target is stored as a position of its own, so it has to shift by this same amount for the
    // path to keep its shape.
    const hop::Vec2 moved{after.Position().x - before.Position().x, after.Position().y - before.Position().y};
    EXPECT_NEAR(after.MoverData().TargetPos.x - before.MoverData().TargetPos.x, moved.x, 1e-4f);
    EXPECT_NEAR(after.MoverData().TargetPos.y - before.MoverData().TargetPos.y, moved.y, 1e-4f);
}

TEST_F(LevelEditorTest, PickingAndTheLayoutCheckWorkOnTheLevelAsBuilt) {
    std::string error;
    ASSERT_TRUE(editor->Open(1, error)) << error;
    // Picking and the layout check go by the built objects, so the level has to be built first.
    editor->Rebuild();
    EXPECT_TRUE(editor->Problems().empty());
    // Level 1 has a coin at (0, 1) over nothing else: a click there picks it.
    const int32_t coin = editor->Pick({0.05f, 1.0f});
    ASSERT_GE(coin, 0);
    EXPECT_EQ(editor->Level().ItemDataList[coin].UniqueId(), "Coin");
    // A point with no item under it gives -1.
    EXPECT_EQ(editor->Pick({-1.5f, 6.5f}), -1);
    // A cube dropped onto it is an overlap the check names on the new item.
    const int32_t cube = editor->Place("Cube", {0, 1});
    // The new cube is not part of the built level until this call, and the overlap would go
    // unnoticed.
    editor->Rebuild();
    ASSERT_FALSE(editor->Problems().empty());
    EXPECT_EQ(editor->Problems().front().item, cube);
    // The box runs from (-0.6, 0.6) to (0.6, 1.4), around the coin and the cube that share the
    // point (0, 1).
    editor->SelectBox({-0.6f, 0.6f}, {0.6f, 1.4f});
    EXPECT_EQ(editor->Selection().size(), 2u);
}

TEST_F(LevelEditorTest, KeepsAtLeastTwoHundredUndoSteps) {
    std::string error;
    ASSERT_TRUE(editor->Open(1, error)) << error;
    editor->Select(1);
    const float x0 = editor->Level().ItemDataList[1].Position().x;
    // More steps than the history keeps, so the oldest must fall out.
    for (int i = 0; i < 300; ++i) editor->MoveSelection({0.01f, 0});
    EXPECT_GE(editor->UndoDepth(), 200u);
    size_t undone = 0;
    while (editor->Undo()) ++undone;
    EXPECT_EQ(undone, LevelEditor::kUndoSteps);
    // The oldest steps are the ones let go.
    EXPECT_NEAR(editor->Level().ItemDataList[1].Position().x, x0 + 0.01f * static_cast<float>(300 - undone), 1e-3f);
}

}  // namespace

// Counts how often the file of level 1 is opened, to show that repeated builds reuse what was read
// and that a save from the editor still reaches play.
TEST_F(LevelEditorTest, PlayReadsALevelFileOnceAndAgainWhenTheEditorSavesIt) {
    // Files as old as shipped ones: a cache may trust them.
    namespace fs = std::filesystem;
    const fs::path levels = fs::path(assets()) / "Levels";
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(levels / "Level_1.json", old);
    fs::last_write_time(levels, old);
    int reads = 0;
    // The hook sees the file operations and returns 0 to let them go ahead. Matching the end of
    // the path leaves out the temporary folder's name.
    hop::FileFaults::Set([&](std::string_view op, const std::string& file) {
        if (op == "open" && file.ends_with("/Levels/Level_1.json")) ++reads;
        return 0;
    });
    // Loads level 1 as play does and returns the number of items built, after a frame for the load
    // to take effect.
    auto build = [&] {
        builder->CurrentLevelIndex = 1;
        builder->LoadLevel(true);
        hoptest::RunFrames(1);
        return builder->Items().size();
    };
    const size_t items = build();
    EXPECT_EQ(build(), items);
    // It may even be 0, because the fixture ran the scene on level 1 before the hook was set.
    EXPECT_LE(reads, 1);
    const int before = reads;
    EXPECT_EQ(ConfigBuilderManager::LevelAmount(), 40);

    std::string error;
    ASSERT_TRUE(editor->Open(1, error)) << error;
    editor->Place("Coin", {0, 3});
    ASSERT_TRUE(editor->Save(error)) << error;
    // The extra coin proves that the build used the saved file and not the level kept from before.
    EXPECT_EQ(build(), items + 1);
    EXPECT_EQ(reads, before + 2);  // the editor's own read, then play's
    // A level saved under a new number counts at once.
    editor->SetSaveNumber(41);
    ASSERT_TRUE(editor->Save(error)) << error;
    EXPECT_EQ(ConfigBuilderManager::LevelAmount(), 41);
    // The hook holds a reference to the local counter and must be gone before this function
    // returns.
    hop::FileFaults::Set(nullptr);
}
