#pragma once
// The in-game debug options panel: options listed by category, each read through a getter and
// changed through a setter, or an action button. Game code registers options here; the window's
// panel (Dear ImGui, toggled with F1) draws them. Headless runs keep the list without drawing it.

#include <functional>
#include <string>
#include <vector>

namespace hop {

struct DebugOption {
    enum class Kind { Int, Float, Bool, Text, Action };
    Kind kind = Kind::Int;
    std::string category;
    std::string name;
    std::function<int()> getInt;
    std::function<void(int)> setInt;
    std::function<float()> getFloat;
    std::function<void(float)> setFloat;
    std::function<bool()> getBool;
    std::function<void(bool)> setBool;
    std::function<std::string()> getText;
    std::function<void()> action;
};

class DebugPanel {
public:
    static void AddInt(std::string category, std::string name, std::function<int()> get, std::function<void(int)> set);
    static void AddFloat(std::string category, std::string name, std::function<float()> get,
                         std::function<void(float)> set);
    static void AddBool(std::string category, std::string name, std::function<bool()> get,
                        std::function<void(bool)> set);
    static void AddText(std::string category, std::string name, std::function<std::string()> get);
    static void AddAction(std::string category, std::string name, std::function<void()> action);
    static const std::vector<DebugOption>& Options();
    // Option by name, or null.
    static const DebugOption* Find(const std::string& name);
    static void Clear();

    static bool Visible();
    static void SetVisible(bool visible);
    static void Toggle() { SetVisible(!Visible()); }
};

}  // namespace hop
