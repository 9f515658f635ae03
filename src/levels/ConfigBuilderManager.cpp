/*
 * Chooses which level to play and builds its description into scene objects. Init, and later the
 * hub's LoadNextLevel event, run LoadLevel, which takes the player's level or, past the authored
 * count, a draw from PickCustomLevel. LoadLevelConfig then fetches the description, and
 * BuildConfig requests the background, clears the old clones, builds the new ones and logs rule
 * problems. _currentLevelIndex carries the choice between these steps, so it must be set before
 * LoadLevelConfig runs.
 */
#include "levels/ConfigBuilderManager.h"

#include <algorithm>
#include <cctype>

#include "core/Hub.h"
#include "core/PlayerProfile.h"
#include "elements/Mover.h"
#include "elements/Rotator.h"
#include "elements/Shaker.h"
#include "levels/BackgroundData.h"
#include "levels/Backgrounds.h"
#include "levels/Item.h"
#include "levels/LevelCheck.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Files.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Resources.h"

namespace Root::Scripts::Levels {

HOP_REGISTER_COMPONENT(ConfigBuilderManager);

namespace {

std::string FileOf(const std::string& levelPath) { return hop::Resources::FilePath(levelPath, ".json"); }

std::string ItemPlace(const std::string& file, size_t index, const ItemData& d) {
    return file + ": item " + std::to_string(index) + " (\"" + d.UniqueId() + "\")";
}

}  // namespace

void ConfigBuilderManager::Fields(hop::FieldVisitor& v) {
    v("itemList", itemList);
    v("defaultParent", defaultParent);
    v("trampolines", trampolines);
    v("interactiveElements", interactiveElements);
    v("platforms", platforms);
    v("customLevelList", customLevelList);
}

std::string ConfigBuilderManager::LevelPath(int32_t levelIndex) {
    return std::string(_levelDirectory) + "/" + _level + std::to_string(levelIndex);
}

// Counts the names made of the level prefix and digits, and keeps the count in function statics
// shared by all callers.
int32_t ConfigBuilderManager::LevelAmount() {
    // The count is kept while the folder's list of names is unchanged (a file added, removed or renamed
    // changes the folder): it is asked for on every build.
    static std::string countedFolder;
    static hop::FileStamp countedStamp;
    static int32_t counted = 0;
    const std::string folder = hop::Resources::FilePath(_levelDirectory, "");
    // Stamped before the listing, so a file added while the folder is being read leaves an older
    // stamp and the next call counts again.
    hop::FileStamp stamp = hop::StampOf(folder);
    if (folder == countedFolder && stamp.Same(countedStamp)) return counted;

    // Counted by the files, not by the ones that load: a broken description still holds its number, and
    // the levels after it keep theirs.
    int32_t n = 0;
    const std::string prefix = std::string(_levelDirectory) + "/" + _level;
    for (const std::string& p : hop::Resources::List(_levelDirectory, ".json")) {
        // With the prefix Levels/Level_, the name Levels/Level_12 counts while Levels/Level_ and
        // Levels/Level_3b do not. The length test is needed because the digit test would pass on
        // an empty rest.
        if (p.size() <= prefix.size() || p.compare(0, prefix.size(), prefix) != 0) continue;
        bool digits = std::all_of(p.begin() + static_cast<std::ptrdiff_t>(prefix.size()), p.end(),
                                  [](unsigned char c) { return std::isdigit(c) != 0; });
        if (digits) ++n;
    }
    countedFolder = folder;
    countedStamp = stamp;
    counted = n;
    return n;
}

void ConfigBuilderManager::Init() {
    _currentLevelIndex = PlayerProfile::CurrentLevel();
    _customLevelList = &customLevelList;
    // Init may run again; the flag keeps the handler from being subscribed twice.
    if (!_subscribed) {
        Hub::LoadNextLevel.Subscribe<&ConfigBuilderManager::LoadNextLevel>(this);
        _subscribed = true;
    }
    LoadLevel(false);
}

void ConfigBuilderManager::OnDestroyed() {
    if (_subscribed) Hub::LoadNextLevel.Unsubscribe<&ConfigBuilderManager::LoadNextLevel>(this);
    _subscribed = false;
}

void ConfigBuilderManager::LoadNextLevel() { LoadLevel(false); }

void ConfigBuilderManager::LoadLevel(bool force) {
    // A forced load takes the public CurrentLevelIndex instead of the player's progress.
    int32_t n = force ? CurrentLevelIndex : PlayerProfile::CurrentLevel();
    _currentLevelIndex = n;
    // With 30 descriptions, level 30 is still loaded by its number and level 31 is drawn.
    if (n > LevelAmount()) {
        PickCustomLevel();
        return;
    }
    LoadLevelConfig();
    Hub::LevelLoaded.Raise(_currentLevelIndex);
}

// Takes the level drawn last out of the list, draws from the rest, then puts it back at the end,
// so with distinct entries a draw cannot repeat while another one is left. With 4, 7, 9 in the
// list and 7 played last, the draw is between 4 and 9 and the list becomes 4, 9, 7.
void ConfigBuilderManager::PickCustomLevel() {
    if (!_customLevelList) _customLevelList = &customLevelList;
    std::vector<int32_t>& list = *_customLevelList;

    bool removed = false;
    if (auto it = std::find(list.begin(), list.end(), _prevLevelIndex); it != list.end()) {
        list.erase(it);
        removed = true;
    }
    int32_t p = 0;
    if (!list.empty()) {
        p = list[static_cast<size_t>(hop::Random::Range(0, static_cast<int>(list.size())))];
    } else {
        // The list cannot keep the game going on its own: with its one entry just played, that entry
        // is played again; with no entry, any authored level but the last one drawn.
        if (!_warnedShortList) {
            hop::Log::Warning(
                "ConfigBuilderManager: customLevelList has fewer than two entries; " +
                std::string(removed ? "its only level is played again" : "drawing from all authored levels"));
            _warnedShortList = true;
        }
        if (removed) {
            p = _prevLevelIndex;
        } else {
            int32_t amount = LevelAmount();
            // Returning from here loses no entry: this branch runs only when nothing was removed
            // from the list.
            if (amount < 1) {
                hop::Log::Error("ConfigBuilderManager: no level to draw from");
                Hub::LevelLoaded.Raise(_currentLevelIndex);
                return;
            }
            // Range excludes its upper bound, so this draws from 1 to amount. With a single level
            // the repeat is allowed, or the loop could never end.
            do p = hop::Random::Range(1, amount + 1);
            while (amount > 1 && p == _prevLevelIndex);
        }
    }
    if (removed) list.push_back(_prevLevelIndex);

    _currentLevelIndex = p;
    LoadLevelConfig();
    _prevLevelIndex = p;
    Hub::LevelLoaded.Raise(_currentLevelIndex);
}

// Fills _itemIds in step with itemList: the id at a position belongs to the template there. It
// reads again when the list of template addresses differs from the one last read, so adding,
// swapping or reordering templates is noticed, while a level of many items reads each template
// once.
void ConfigBuilderManager::ReadItemIds() {
    std::vector<const hop::Template*> now;
    now.reserve(itemList.size());
    for (const auto& t : itemList) now.push_back(t.get());
    if (now == _itemIdsFor && _itemIds.size() == now.size()) return;
    _itemIdsFor = std::move(now);
    // An id left empty marks a null slot or a template without an Item, and the lookup passes over
    // it.
    _itemIds.assign(itemList.size(), std::string());
    for (size_t i = 0; i < itemList.size(); ++i) {
        if (!itemList[i]) continue;
        Item probe;
        if (ReadItem(*itemList[i], probe)) _itemIds[i] = probe.UniqueId();
        else hop::Log::Warning("ConfigBuilderManager: " + itemList[i]->File() + " has no Item on its root object");
    }
}

bool ConfigBuilderManager::ReadItem(const hop::Template& t, Item& into) {
    return hop::ReadRootComponent(t, Item::kTypeName, into);
}

// Refreshes the ids first, then searches in list order, so the first of two templates with the
// same id wins. An empty id finds nothing.
std::shared_ptr<hop::Template> ConfigBuilderManager::GetTemplateByUniqueId(const std::string& uniqueId) {
    ReadItemIds();
    for (size_t i = 0; i < itemList.size(); ++i)
        if (itemList[i] && !_itemIds[i].empty() && _itemIds[i] == uniqueId) return itemList[i];
    return nullptr;
}

// Starts from the default group, which also takes Undefined and values outside the enum. Returns
// null when the chosen object is unset or gone; it does not fall back to defaultParent.
hop::Transform* ConfigBuilderManager::ParentFor(PrefabType type) const {
    const hop::Ref<hop::GameObject>* ref = &defaultParent;
    switch (type) {
        case PrefabType::Trampoline:
            ref = &trampolines;
            break;
        case PrefabType::InteractiveElement:
            ref = &interactiveElements;
            break;
        case PrefabType::Platform:
            ref = &platforms;
            break;
        default:
            break;
    }
    hop::GameObject* g = ref->Get();
    return g ? &g->GetTransform() : nullptr;
}

void ConfigBuilderManager::LoadLevelConfig() {
    const std::string path = LevelPath(_currentLevelIndex);
    // Parsed once and kept; read again when the file changes (the level editor saves to it).
    std::shared_ptr<LevelConfig> config = hop::Resources::LoadFresh<LevelConfig>(path);
    // Returning before BuildConfig, and so before Clear, is what keeps the old clones in place.
    if (!config) {
        // A file that is there but broken has had its error logged by the loader, with file and place.
        if (hop::Resources::LastError().empty())
            hop::Log::Info("Level = " + std::to_string(_currentLevelIndex) + " does not exist...");
        else
            hop::Log::Error("Level = " + std::to_string(_currentLevelIndex) +
                            " cannot be read; the previous level stays");
        return;
    }
    BuildConfig(*config, FileOf(path));
}

void ConfigBuilderManager::BuildConfig(const LevelConfig& config, const std::string& file) {
    if (_currentLevelIndex > LevelAmount() - 1) {
        if (!_firstLaunch) {
            Backgrounds::SetRandom.Raise();
            _firstLaunch = true;
        }
        if (_currentLevelIndex % 5 == 0) Backgrounds::SetRandom.Raise();
    } else {
        const BackgroundData* bg = config.backgroundData.get();
        // SetBackground does not record the id, so it is stored here; a later random draw can then
        // avoid this background.
        Backgrounds::CurrBackgroundId = bg ? bg->id : std::string();
        Backgrounds::Set.Raise(bg);
    }

    Clear();

    const auto& items = config.ItemDataList;
    for (size_t i = 0; i < items.size(); ++i) {
        const ItemData& d = items[i];
        PrefabType type = d.PrefabType();
        if (!IsKnownPrefabType(type)) {
            hop::Log::Error(ItemPlace(file, i, d) + ": prefabType " + std::to_string(static_cast<int32_t>(type)) +
                            " is not 0 to 3; built under the default parent");
            type = PrefabType::Undefined;
        }
        std::shared_ptr<hop::Template> t = GetTemplateByUniqueId(d.UniqueId());
        if (!t) {
            hop::Log::Error(ItemPlace(file, i, d) +
                            ": no template in the builder's itemList has this uniqueId; item skipped");
            continue;
        }
        hop::GameObject* clone = hop::Instantiate(t, d.Position(), d.Rotation(), ParentFor(type));
        if (!clone) {
            hop::Log::Error(ItemPlace(file, i, d) + ": the template could not be built; item skipped");
            continue;
        }
        clone->GetTransform().SetLocalScale(d.Scale());

        // The description's record replaces the template's settings; without one they stay.
        auto apply = [&](auto* component, const auto& data, const char* record, const char* typeName) {
            // A record for a component the template lacks is ignored without a message; only the
            // opposite case, a component without a record, is logged.
            if (!component) return;
            if (data.Present()) component->SetData(data);
            else
                hop::Log::Warning(ItemPlace(file, i, d) + ": no " + record + " for the template's " + typeName +
                                  "; the template's settings stay");
        };
        apply(clone->GetComponent<Elements::Rotator>(), d.RotatorData(), "rotatorData", "Rotator");
        apply(clone->GetComponent<Elements::Mover>(), d.MoverData(), "moverData", "Mover");
        apply(clone->GetComponent<Elements::Shaker>(), d.ShakerData(), "shakerData", "Shaker");
        // Clones are added in item order with skipped items left out; BuiltClones relies on that
        // order to pair them with their items again.
        _itemList.emplace_back(clone);
    }
    // Needs the finished clones, since starts and goals are counted on them. A problem with item
    // -1 concerns the whole level and is logged under the file alone.
    for (const LevelProblem& p : CheckLevelRules(config, *this))
        hop::Log::Warning(
            (p.item >= 0 ? ItemPlace(file, static_cast<size_t>(p.item), items[static_cast<size_t>(p.item)]) : file) +
            ": " + p.message);
}

// Clones already destroyed elsewhere come back null from their reference and are passed over.
void ConfigBuilderManager::Clear() {
    for (auto& ref : _itemList)
        if (hop::GameObject* g = ref.Get()) hop::Destroy(g);
    _itemList.clear();
}

// Builds the given level without raising LevelLoaded or consulting the player's progress.
void ConfigBuilderManager::Load(int32_t levelIndex) {
    _currentLevelIndex = levelIndex;
    LoadLevelConfig();
}

void ConfigBuilderManager::AddLevel() { _currentLevelIndex = LevelAmount(); }

void ConfigBuilderManager::Save(int32_t levelIndex) { _currentLevelIndex = levelIndex; }

void ConfigBuilderManager::ClearForEditor(hop::Transform* parent) {
    if (!parent) return;
    // Removal detaches at once, so the first child is always the next one; the bound guards against a
    // child that would not go.
    for (int guard = parent->ChildCount(); parent->ChildCount() > 0 && guard-- > 0;)
        hop::Destroy(parent->GetChild(0)->GetGameObject());
}

}  // namespace Root::Scripts::Levels
