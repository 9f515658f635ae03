#include "platform/services/DebugPanelImGui.h"

#include <SDL2/SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/services/DebugPanel.h"

namespace hop {

namespace {
bool g_ready = false;
SDL_Window* g_window = nullptr;
// The pointer as the window's events last placed it: the panel is fed this, not the backend's
// reading of the system pointer, which needs keyboard focus and lags the events (a press on the
// title bar right after moving there was the game's, and the panel never moved).
ImVec2 g_pointer;
bool g_havePointer = false;
// The panel's window as last drawn, in window coordinates.
ImVec2 g_panelMin, g_panelMax;
bool g_panelDrawn = false;

bool OverPanel(float x, float y) {
    return g_panelDrawn && x >= g_panelMin.x && x < g_panelMax.x && y >= g_panelMin.y && y < g_panelMax.y;
}

bool IsPointerEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            return true;
        default:
            return false;
    }
}

// Actions run after the panel is drawn: one may change the option list being drawn.
void DrawOption(const DebugOption& o, std::function<void()>& pendingAction) {
    const char* label = o.name.c_str();
    switch (o.kind) {
        case DebugOption::Kind::Int: {
            int v = o.getInt ? o.getInt() : 0;
            if (ImGui::InputInt(label, &v) && o.setInt) o.setInt(v);
            break;
        }
        case DebugOption::Kind::Float: {
            float v = o.getFloat ? o.getFloat() : 0;
            if (ImGui::InputFloat(label, &v, 0.1f, 1.0f, "%.3f") && o.setFloat) o.setFloat(v);
            break;
        }
        case DebugOption::Kind::Bool: {
            bool v = o.getBool ? o.getBool() : false;
            if (ImGui::Checkbox(label, &v) && o.setBool) o.setBool(v);
            break;
        }
        case DebugOption::Kind::Text: {
            std::string v = o.getText ? o.getText() : std::string();
            ImGui::LabelText(label, "%s", v.c_str());
            break;
        }
        case DebugOption::Kind::Action:
            if (ImGui::Button(label) && o.action) pendingAction = o.action;
            break;
    }
}
}  // namespace

bool DebugPanelView::Init(SDL_Window* window, SDL_Renderer* renderer) {
    if (g_ready) return true;
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // no imgui.ini beside the game
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    ImGui::GetStyle().WindowRounding = 6;
    if (!ImGui_ImplSDL2_InitForSDLRenderer(window) || !ImGui_ImplSDLRenderer_Init(renderer)) {
        ImGui::DestroyContext();
        return false;
    }
    g_window = window;
    g_ready = true;
    return true;
}

void DebugPanelView::Shutdown() {
    if (!g_ready) return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    g_ready = false;
    g_window = nullptr;
    g_panelDrawn = g_havePointer = false;
}

// A press over the panel, or any pointer event while the panel holds the pointer (ImGui's
// want-capture: a drag it took, an open popup), is the panel's. A press the game took elsewhere keeps
// its moves and its release, as ImGui leaves a mouse button it did not see go down to the app.
bool DebugPanelView::ProcessEvent(const SDL_Event& e) {
    if (!g_ready || !DebugPanel::Visible()) {
        g_panelDrawn = false;
        return false;
    }
    ImGui_ImplSDL2_ProcessEvent(&e);
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            g_pointer = ImVec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            g_havePointer = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            g_pointer = ImVec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            g_havePointer = true;
            if (e.type == SDL_MOUSEBUTTONDOWN && OverPanel(g_pointer.x, g_pointer.y)) return true;
            break;
        case SDL_FINGERDOWN: {
            int w = 0, h = 0;
            if (g_window) SDL_GetWindowSize(g_window, &w, &h);
            if (OverPanel(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h))) return true;
            break;
        }
        default:
            break;
    }
    return IsPointerEvent(e) && ImGui::GetIO().WantCaptureMouse;
}

void DebugPanelView::Draw() {
    if (!g_ready || !DebugPanel::Visible()) return;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    if (g_havePointer) ImGui::GetIO().MousePos = g_pointer;
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(380, 0), ImGuiCond_FirstUseEver);
    bool open = true;
    std::function<void()> pendingAction;
    const bool expanded = ImGui::Begin("Debug options (F1)", &open);
    g_panelMin = ImGui::GetWindowPos();
    g_panelMax = ImVec2(g_panelMin.x + ImGui::GetWindowWidth(), g_panelMin.y + ImGui::GetWindowHeight());
    g_panelDrawn = true;
    if (expanded) {
        // Categories in the order their first option was added.
        const auto& options = DebugPanel::Options();
        std::vector<std::string> categories;
        for (const auto& o : options)
            if (std::find(categories.begin(), categories.end(), o.category) == categories.end())
                categories.push_back(o.category);
        if (options.empty()) ImGui::TextDisabled("No options registered.");
        ImGui::PushItemWidth(ImGui::GetFontSize() * 9);
        for (const std::string& category : categories) {
            if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
            for (size_t i = 0; i < options.size(); ++i) {
                if (options[i].category != category) continue;
                ImGui::PushID(static_cast<int>(i));
                DrawOption(options[i], pendingAction);
                ImGui::PopID();
            }
        }
        ImGui::PopItemWidth();
    }
    ImGui::End();
    if (!open) DebugPanel::SetVisible(false);
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    if (pendingAction) pendingAction();
}

}  // namespace hop
