/*
 * Checks createFilterTree. The result is a detached idFilter node holding eight properties in a
 * fixed order: an int type, a bool enabled, and the six float arguments stored as doubles widened
 * from float. With an undo manager, only those six shape values are written through it, so a
 * single undo leaves type and enabled in place.
 */
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"

#include <gtest/gtest.h>

using namespace plvq;

TEST(FilterTree, BuildsADetachedBandWithWidenedFloats)
{
    const auto band = createFilterTree(0, nullptr, 1000.0f, 0.0f, 1.0f, 0.71f, 2.0f, 1.0f);
    EXPECT_EQ(band.getType(), idFilter);
    EXPECT_FALSE(band.getParent().isValid());

    const juce::Identifier order[] = { idType, idEnabled, idFreq, idGain, idBw, idQ, idPoles, idSlope };
    ASSERT_EQ(band.getNumProperties(), static_cast<int>(std::size(order)));
    for (int i = 0; i < band.getNumProperties(); ++i)
        EXPECT_EQ(band.getPropertyName(i), order[i]) << i;

    EXPECT_TRUE(band[idType].isInt());
    EXPECT_EQ(static_cast<int>(band[idType]), 0);
    EXPECT_TRUE(band[idEnabled].isBool());
    EXPECT_TRUE(static_cast<bool>(band[idEnabled]));
    for (const auto& key : { idFreq, idGain, idBw, idQ, idPoles, idSlope })
        EXPECT_TRUE(band[key].isDouble()) << key.toString();

    EXPECT_EQ(static_cast<double>(band[idFreq]), 1000.0);
    // 0.71 has no exact float value. Widening the stored float gives 0.7099999785423279, so a
    // comparison with the double literal 0.71 would fail.
    EXPECT_EQ(static_cast<double>(band[idQ]), 0.7099999785423279) << "the float 0.71 widened, not the double";
    EXPECT_EQ(static_cast<double>(band[idPoles]), 2.0);
    EXPECT_EQ(static_cast<double>(band[idSlope]), 1.0);
}

TEST(FilterTree, OnlyTheShapeValuesGoThroughTheUndoManager)
{
    juce::UndoManager undoManager;
    undoManager.beginNewTransaction();
    auto band = createFilterTree(3, &undoManager, 200.0f, -6.0f, 2.0f, 1.0f, 4.0f, 12.0f);
    EXPECT_EQ(static_cast<int>(band[idType]), 3);
    EXPECT_EQ(static_cast<double>(band[idGain]), -6.0);
    ASSERT_TRUE(undoManager.canUndo());

    undoManager.undo();
    // Undo removes the six shape properties added in the open transaction, which leaves 2 of the
    // 8.
    EXPECT_EQ(band.getNumProperties(), 2) << "type and enabled were written without undo";
    EXPECT_EQ(static_cast<int>(band[idType]), 3);
    EXPECT_TRUE(static_cast<bool>(band[idEnabled]));
    EXPECT_FALSE(band.hasProperty(idFreq));
}
