#pragma once
// The level builder: turns the description of the player's level into scene objects, one clone per
// item under the parent of its group, with placement and movement settings applied, chooses the
// background and announces the level with LevelLoaded. Past the last authored level it draws levels
// from customLevelList, never the same one twice in a row.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "levels/Item.h"
#include "levels/LevelConfig.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Template.h"

namespace Root::Scripts::Levels {

class ConfigBuilderManager final : public hop::Component {
public:
    HOP_COMPONENT(ConfigBuilderManager)
    static constexpr const char* _levelDirectory = "Levels";
    static constexpr const char* _level = "Level_";
    // The extension the level editing tool names; descriptions here are stored as .json.
    static constexpr const char* _extension = ".asset";

    // Templates (each with an Item) that descriptions name by UniqueId.
    std::vector<std::shared_ptr<hop::Template>> itemList;
    hop::Ref<hop::GameObject> defaultParent;
    hop::Ref<hop::GameObject> trampolines;
    hop::Ref<hop::GameObject> interactiveElements;
    hop::Ref<hop::GameObject> platforms;
    // Authored level numbers drawn from past the last authored level.
    std::vector<int32_t> customLevelList;
    // Level number of a forced load (level editing); not a template setting.
    int32_t CurrentLevelIndex = 0;

    // Number of level descriptions in the folder.
    static int32_t LevelAmount();
    // Resource path of level n: "Levels/Level_<n>".
    static std::string LevelPath(int32_t levelIndex);

    void Init();
    void LoadNextLevel();
    void LoadLevel(bool force = false);
    void PickCustomLevel();
    std::shared_ptr<hop::Template> GetTemplateByUniqueId(const std::string& uniqueId);
    // The Item settings on a template's root object; false when it has none.
    static bool ReadItem(const hop::Template& t, Item& into);
    void LoadLevelConfig();
    // Builds a description already in memory as LoadLevelConfig builds a loaded one: background,
    // Clear(), then the clones. `file` names the description in messages. Raises no hub event.
    void BuildConfig(const LevelConfig& config, const std::string& file);
    void Clear();

    // Level editing.
    void Load(int32_t levelIndex);
    void AddLevel();
    void Save(int32_t levelIndex);
    // Writing a description is the editing tool's work; in the game this does nothing.
    void SaveLevelConfig() {}
    void ClearForEditor(hop::Transform* parent);

    int32_t CurrentLevel() const { return _currentLevelIndex; }
    const std::vector<hop::Ref<hop::GameObject>>& Items() const { return _itemList; }

    void Fields(hop::FieldVisitor& v) override;
    void OnDestroyed() override;

private:
    hop::Transform* ParentFor(PrefabType type) const;
    // The builder's item ids, read from the templates once per itemList.
    void ReadItemIds();

    int32_t _currentLevelIndex = 0;
    std::vector<hop::Ref<hop::GameObject>> _itemList;
    int32_t _prevLevelIndex = 0;
    // Points at customLevelList once Init has run: drawing reorders that list itself.
    std::vector<int32_t>* _customLevelList = nullptr;
    bool _firstLaunch = false;
    bool _subscribed = false;
    bool _warnedShortList = false;
    std::vector<std::string> _itemIds;
    std::vector<const hop::Template*> _itemIdsFor;
};

}  // namespace Root::Scripts::Levels
