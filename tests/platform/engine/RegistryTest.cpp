/*
 * Checks the lookup from component names to types that data files rely on. Registration fills one
 * registry shared by the whole process, Find returns an entry by exact name, and that entry
 * carries a factory and the hooks its type overrides. A test that replaces an entry has to put the
 * old one back.
 */
#include "platform/engine/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace hop;

namespace {

class Gear : public Component {
public:
    HOP_COMPONENT(Gear)
    void OnFrame() override {}
};
HOP_REGISTER_COMPONENT(Gear);

// Claims the name "Gear" by hand and overrides no hook, so both its type and its hook mask tell it
// apart from the first Gear.
class OtherGear : public Component {
public:
    static constexpr const char* kTypeName = "Gear";
    const char* TypeName() const override { return kTypeName; }
};

// Data files name component types; each name stands for one type, the last one registered under it.
TEST(RegistryTest, ANameStandsForOneTypeTheLastRegistered) {
    const ComponentType* gear = ComponentRegistry::Find("Gear");
    ASSERT_NE(gear, nullptr);
    EXPECT_EQ(gear->hooks, kHookFrame) << "hooks found at compile time";
    EXPECT_NE(dynamic_cast<Gear*>(gear->create().get()), nullptr);
    EXPECT_EQ(ComponentRegistry::Find("gear"), nullptr) << "names are exact";
    EXPECT_EQ(ComponentRegistry::Find(""), nullptr);

    const size_t before = ComponentRegistry::All().size();
    ComponentRegistry::Registrar<OtherGear> again{"Gear"};
    EXPECT_EQ(ComponentRegistry::All().size(), before);
    EXPECT_NE(dynamic_cast<OtherGear*>(ComponentRegistry::Find("Gear")->create().get()), nullptr);
    EXPECT_EQ(ComponentRegistry::Find("Gear")->hooks, 0);
    auto named = [](const ComponentType& t) { return t.name == "Gear"; };
    EXPECT_EQ(std::count_if(ComponentRegistry::All().begin(), ComponentRegistry::All().end(), named), 1);
    // Later lookups of "Gear" in this process must find the first type again.
    ComponentRegistry::Registrar<Gear> restore{"Gear"};
}

// Every registered type is found under its name, and names near them are not.
TEST(RegistryTest, EveryTypeIsFoundByItsName) {
    const auto& all = ComponentRegistry::All();
    ASSERT_FALSE(all.empty());
    for (const ComponentType& t : all) {
        EXPECT_EQ(ComponentRegistry::Find(t.name), &t) << t.name;
        EXPECT_EQ(ComponentRegistry::Find(t.name + "x"), nullptr) << t.name;
        // Drops the first letter, so "Gear" is looked up as "ear".
        EXPECT_EQ(ComponentRegistry::Find(std::string_view(t.name).substr(1)), nullptr) << t.name;
    }
}

}  // namespace
