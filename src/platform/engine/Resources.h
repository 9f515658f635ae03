#pragma once
// Assets and resource loading by path below the assets folder, without extension:
//   Resources::Load<LevelConfig>("Levels/Level_3")   -> assets/Levels/Level_3.json
// Loaded assets are shared and cached; UnloadUnused() releases those nobody holds.
// A missing file gives null quietly (callers decide what that means); a malformed one gives null and
// logs an error naming the file and the place in it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace hop {

class FieldVisitor;

class Asset {
public:
    virtual ~Asset() = default;
    const std::string& Path() const { return path_; }
    // Data assets declare their settings here and are read from PATH.json.
    virtual void Fields(FieldVisitor& v) {}
    // File name ending this asset type is stored with.
    virtual const char* Extension() const { return ".json"; }
    // Reads the asset from the file; on failure returns false with error "place: what".
    virtual bool LoadFile(const std::string& file, std::string& error);

private:
    friend class Resources;
    std::string path_;
};

class Resources {
public:
    static void SetRoot(std::string dir);
    static const std::string& Root();
    // Full file name for an asset path and extension.
    static std::string FilePath(std::string_view path, const char* extension);
    static bool Exists(std::string_view path, const char* extension = ".json");

    template <class T>
    static std::shared_ptr<T> Load(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(path, typeid(T), [] { return std::make_shared<T>(); }));
    }
    // Load, but a cached asset whose file has changed since it was read (a level saved by the editor,
    // a file replaced while the game runs) is read again; one stat of the file when it has not.
    template <class T>
    static std::shared_ptr<T> LoadFresh(std::string_view path) {
        return std::static_pointer_cast<T>(LoadAny(
            path, typeid(T), [] { return std::make_shared<T>(); }, true));
    }
    // Every asset of type T in a folder (not recursive), sorted by path.
    template <class T>
    static std::vector<std::shared_ptr<T>> LoadAll(std::string_view folder) {
        std::vector<std::shared_ptr<T>> out;
        T probe;
        for (const std::string& p : List(folder, probe.Extension()))
            if (auto a = Load<T>(p)) out.push_back(std::move(a));
        return out;
    }
    // Asset paths (without extension) of the files in a folder with that extension, sorted.
    static std::vector<std::string> List(std::string_view folder, const char* extension);
    static size_t UnloadUnused();
    static void Clear();
    // The error of the last failed load, "" when it was only missing.
    static const std::string& LastError();

private:
    static std::shared_ptr<Asset> LoadAny(std::string_view path, std::type_index type,
                                          const std::function<std::shared_ptr<Asset>()>& make, bool fresh = false);
};

// Every file the game reads goes through here: regular files only (a device, FIFO or folder is refused,
// never read without end or waited on), at most kMaxFileBytes, far above any real level or store.
constexpr size_t kMaxFileBytes = size_t{16} << 20;
enum class ReadResult { Ok, Missing, Failed };
// Reads a whole file. Missing: there is no such file. Failed: it exists but cannot be read; error says
// why ("not a regular file", "larger than the 16 MB limit", "Permission denied" ...).
ReadResult ReadFile(const std::string& file, std::string& out, std::string& error, size_t limit = kMaxFileBytes);
// ReadFile without the reason; false when the file is missing or cannot be read.
bool ReadTextFile(const std::string& file, std::string& out);

// Fault injection for tests: while a hook is set, each file operation asks it first and fails with the
// errno it returns (0 lets the operation through). Operations: "open", "read", "write", "fsync",
// "rename".
namespace FileFaults {
using Hook = std::function<int(std::string_view op, const std::string& file)>;
void Set(Hook hook);
// The errno the hook gives for this operation, 0 when none is set or it lets it through.
int Check(std::string_view op, const std::string& file);
}  // namespace FileFaults

}  // namespace hop
