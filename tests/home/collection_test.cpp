/*
 * Checks that collected kinds live in the preferences rather than in the store object, and that
 * the collection page draws its entries from the same record. Both tests mark kinds through a
 * CollectionStore; the second does so before the home screen is opened.
 */
#include <gtest/gtest.h>

#include "home/collection_page.h"
#include "home_fixture.h"
#include "platform/fake/fake_preferences.h"
#include "player/collection_store.h"

namespace game {
namespace {

TEST(CollectionStoreTest, CollectedKindsSurviveARestartAndStrayKindsAreIgnored) {
    platform::FakePreferences prefs;
    {
        CollectionStore store(prefs);
        store.MarkCollected(0);
        store.MarkCollected(14);
        store.MarkCollected(14);
        store.MarkCollected(-1);
        // Kinds run from 0 to 14, so -1 and 15 are the nearest strays on either side. With 14
        // marked twice, the count must still end at 2.
        store.MarkCollected(15);
    }
    // A second store over the same preferences stands for the restart, since the first is gone
    // with its block.
    CollectionStore again(prefs);
    for (int kind = 0; kind < CollectionStore::kKindCount; ++kind) {
        EXPECT_EQ(again.IsCollected(kind), kind == 0 || kind == 14) << kind;
    }
    EXPECT_FALSE(again.IsCollected(15));
    EXPECT_EQ(again.CollectedCount(), 2);
    // Marking a kind that is already collected must not write again.
    const int writes = prefs.writes;
    again.MarkCollected(0);
    EXPECT_EQ(prefs.writes, writes);
}

TEST_F(HomeTest, CollectionShowsCollectedKindsInColourAndTheOthersAsSilhouettes) {
    CollectionStore store(prefs);
    store.MarkCollected(2);
    store.MarkCollected(12);
    Open();
    auto* page = game.driver.Get<CollectionPage>("Home/Screen/Pages/Content/Collection");
    ASSERT_EQ(page->entries.size(), 15u);
    for (int kind = 0; kind < 15; ++kind) {
        ItemsCollection* entry = page->entries[size_t(kind)];
        const bool collected = kind == 2 || kind == 12;
        EXPECT_EQ(entry->imgMeme->color,
                  collected ? engine::Color::White() : engine::Color::Black())
            << kind;
        EXPECT_EQ(entry->imgMeme->sprite, engine::Sprite::Emoji(CardKind(kind).emoji));
        EXPECT_EQ(entry->txtNameMeme->text, CardKind(kind).name);
    }
    EXPECT_EQ(page->entries[2]->txtNameMeme->text, "Carrot");
    EXPECT_EQ(page->entries[12]->imgMeme->sprite, engine::Sprite::Emoji("🐬"));
    EXPECT_EQ(page->progress->text, "2/15 collected");
}

}  // namespace
}  // namespace game
