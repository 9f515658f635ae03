/*
 * Keeps the debug options in one process-wide list, in the order their category and name pairs
 * were first added. Each Add function builds an option of its kind, fills in just the callbacks
 * that kind uses and hands it to Put, which adds it or replaces its earlier namesake. Readers are
 * given the list itself or a pointer into it, not copies. The visible flag is separate state, so
 * options can be registered while the panel is hidden.
 */
#include "platform/services/DebugPanel.h"

namespace hop {

namespace {
// Built on first use, so options can be registered during static initialisation, whatever order
// the source files initialise in.
std::vector<DebugOption>& List() {
    static std::vector<DebugOption> options;
    return options;
}
bool g_visible = false;

void Put(DebugOption o) {
    for (auto& existing : List())
        if (existing.name == o.name && existing.category == o.category) {
            // The whole option is replaced in its old place: adding an Int and then a Float under
            // one category and name leaves a single Float, with the Int callbacks gone.
            existing = std::move(o);
            return;
        }
    // Growing the vector may move its elements, so a pointer from Find must not be held across an
    // Add.
    List().push_back(std::move(o));
}

DebugOption Make(DebugOption::Kind kind, std::string category, std::string name) {
    DebugOption o;
    o.kind = kind;
    o.category = std::move(category);
    o.name = std::move(name);
    return o;
}
}  // namespace

void DebugPanel::AddInt(std::string category, std::string name, std::function<int()> get,
                        std::function<void(int)> set) {
    DebugOption o = Make(DebugOption::Kind::Int, std::move(category), std::move(name));
    o.getInt = std::move(get);
    o.setInt = std::move(set);
    Put(std::move(o));
}

void DebugPanel::AddFloat(std::string category, std::string name, std::function<float()> get,
                          std::function<void(float)> set) {
    DebugOption o = Make(DebugOption::Kind::Float, std::move(category), std::move(name));
    o.getFloat = std::move(get);
    o.setFloat = std::move(set);
    Put(std::move(o));
}

void DebugPanel::AddBool(std::string category, std::string name, std::function<bool()> get,
                         std::function<void(bool)> set) {
    DebugOption o = Make(DebugOption::Kind::Bool, std::move(category), std::move(name));
    o.getBool = std::move(get);
    o.setBool = std::move(set);
    Put(std::move(o));
}

void DebugPanel::AddText(std::string category, std::string name, std::function<std::string()> get) {
    DebugOption o = Make(DebugOption::Kind::Text, std::move(category), std::move(name));
    o.getText = std::move(get);
    Put(std::move(o));
}

void DebugPanel::AddAction(std::string category, std::string name, std::function<void()> action) {
    DebugOption o = Make(DebugOption::Kind::Action, std::move(category), std::move(name));
    o.action = std::move(action);
    Put(std::move(o));
}

const std::vector<DebugOption>& DebugPanel::Options() { return List(); }

// The category is not compared: when two categories share a name, the option earlier in the list
// is returned.
const DebugOption* DebugPanel::Find(const std::string& name) {
    for (const auto& o : List())
        if (o.name == name) return &o;
    return nullptr;
}

void DebugPanel::Clear() { List().clear(); }
bool DebugPanel::Visible() { return g_visible; }
void DebugPanel::SetVisible(bool visible) { g_visible = visible; }

}  // namespace hop
