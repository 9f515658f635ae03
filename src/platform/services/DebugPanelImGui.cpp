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

bool IsPointerEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: return true;
        default: return false;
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
    g_ready = true;
    return true;
}

void DebugPanelView::Shutdown() {
    if (!g_ready) return;
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    g_ready = false;
}

bool DebugPanelView::ProcessEvent(const SDL_Event& e) {
    if (!g_ready || !DebugPanel::Visible()) return false;
    ImGui_ImplSDL2_ProcessEvent(&e);
    return IsPointerEvent(e) && ImGui::GetIO().WantCaptureMouse;
}

void DebugPanelView::Draw() {
    if (!g_ready || !DebugPanel::Visible()) return;
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(10, 10), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(380, 0), ImGuiCond_FirstUseEver);
    bool open = true;
    std::function<void()> pendingAction;
    if (ImGui::Begin("Debug options (F1)", &open)) {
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
