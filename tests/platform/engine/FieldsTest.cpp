/*
 * Checks how a FieldVisitor treats references, assets and lists of bools. Reading runs a struct's
 * Fields with a JsonReader, which loads assets at once but leaves object references in a list to
 * be assigned later; writing runs the same Fields with a JsonWriter.
 */
#include "platform/engine/Fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Scene.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

class Spoke : public Component {
public:
    HOP_COMPONENT(Spoke)
};

// An asset with one field, so a file can be made unreadable simply by giving size a string.
struct Art : Asset {
    int32_t size = 0;
    void Fields(FieldVisitor& v) override { v("size", size); }
};

struct Rig {
    Ref<GameObject> anchor;
    Ref<Spoke> spoke;
    std::shared_ptr<Art> art;
    std::vector<bool> flags;
    void Fields(FieldVisitor& v) {
        v("anchor", anchor);
        v("spoke", spoke);
        v("art", art);
        v("flags", flags);
    }
};

class FieldsTest : public ::testing::Test {
protected:
    void SetUp() override { hoptest::LoadEmptyScene(dir_); }
    void TearDown() override { Engine::Reset(); }
    // Reads text into rig; returns the error, "" when it reads.
    std::string Read(const std::string& text, Rig& rig, std::vector<PendingRef>* refs = nullptr) {
        JsonDoc j;
        std::string error;
        if (!ParseJson(text, j, error)) return error;
        // The reader reports a bad value by throwing, which abandons the remaining fields; the
        // text is returned so that tests can compare it.
        try {
            JsonReader r(j.Root(), "rig.json", refs);
            rig.Fields(r);
        } catch (const DataError& e) {
            return e.what();
        }
        return "";
    }
    hoptest::TempDir dir_;
};

// A reference to a component resolves only on an object that has one; either kind reads back the
// object it points at, so writers can name it.
TEST_F(FieldsTest, ReferenceSlotsAssignByTargetKind) {
    Rig rig;
    std::vector<PendingRef> refs;
    // No objects named A or B exist, yet the read succeeds: names are only collected here, in the
    // order Fields visits them.
    ASSERT_EQ(Read(R"({"anchor": "A", "spoke": "B"})", rig, &refs), "");
    ASSERT_EQ(refs.size(), 2u);
    GameObject* bare = Engine::ActiveScene()->CreateObject("Bare");
    GameObject* withSpoke = Engine::ActiveScene()->CreateObject("WithSpoke");
    Spoke* spoke = withSpoke->AddComponent<Spoke>();

    // A slot hides the reference's type behind functions and points into rig, so rig has to
    // outlive refs.
    const RefSlot& anchor = refs[0].slot;
    const RefSlot& spokeSlot = refs[1].slot;
    EXPECT_TRUE(anchor.assign(anchor.ref, bare));
    EXPECT_EQ(rig.anchor.Get(), bare);
    EXPECT_EQ(anchor.current(anchor.ref), bare);
    // Assigning null returns false like a failed match, but it also clears the reference that was
    // set.
    EXPECT_FALSE(anchor.assign(anchor.ref, nullptr));
    EXPECT_FALSE(rig.anchor);

    EXPECT_FALSE(spokeSlot.assign(spokeSlot.ref, bare)) << "no Spoke there";
    EXPECT_FALSE(rig.spoke);
    EXPECT_TRUE(spokeSlot.assign(spokeSlot.ref, withSpoke));
    EXPECT_EQ(rig.spoke.Get(), spoke);
    EXPECT_EQ(spokeSlot.current(spokeSlot.ref), withSpoke) << "a component reads back as its object";
    // Only the component goes; withSpoke itself stays, and the slot still reads as none.
    Destroy(spoke);
    EXPECT_EQ(spokeSlot.current(spokeSlot.ref), nullptr) << "a removed target reads as none";
}

TEST_F(FieldsTest, AssetFieldsLoadByPathAndNameTheMissingOne) {
    dir_.Write("art/Coin.json", R"({"size": 3})");
    dir_.Write("art/Bad.json", R"({"size": "big"})");
    Rig rig;
    ASSERT_EQ(Read(R"({"art": "art/Coin"})", rig), "");
    ASSERT_TRUE(rig.art);
    EXPECT_EQ(rig.art->size, 3);
    // The same rig is used throughout, so the Coin loaded above is what null must leave in place.
    EXPECT_EQ(Read(R"({"art": null})", rig), "");
    EXPECT_TRUE(rig.art) << "null keeps what was there";
    EXPECT_EQ(Read(R"({"art": "art/None"})", rig), "rig.json: /art: asset \"art/None\" not found or unreadable");
    hoptest::LogCapture log;
    // A file that exists but does not parse into Art adds its own error after the asset's, so the
    // message holds both places: the field in rig.json and the field in Bad.json.
    EXPECT_EQ(Read(R"({"art": "art/Bad"})", rig), "rig.json: /art: asset \"art/Bad\" not found or unreadable: " +
                                                      dir_.File("art/Bad.json") + ": /size: expected a number");

    JsonWriter w;
    Rig saved;
    saved.art = Resources::Load<Art>("art/Coin");
    saved.flags = {true, false, true};
    saved.Fields(w);
    // Keys come out in name order, not in the order of Fields, and unset references are written as
    // null.
    EXPECT_EQ(w.Result().dump(), R"({"anchor":null,"art":"art/Coin","flags":[true,false,true],"spoke":null})");
}

TEST_F(FieldsTest, ListsOfFlagsReadWholeOrNotAtAll) {
    Rig rig;
    // Starting with one element shows that reading replaces the list: appending would give four
    // flags instead of three.
    rig.flags = {true};
    ASSERT_EQ(Read(R"({"flags": [false, true, true]})", rig), "");
    EXPECT_EQ(rig.flags, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(Read(R"({"flags": [true, 1]})", rig), "rig.json: /flags/1: expected true or false");
    EXPECT_EQ(Read(R"({"flags": []})", rig), "");
    EXPECT_TRUE(rig.flags.empty()) << "an empty list empties";
}

}  // namespace
